#include "platform/system/ShellLink.h"

#include "platform/text/Encoding.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/KernelApi.h"

#include <cstring>
#include <memory>
#include <vector>

namespace lx::platform {

namespace {

using text::utf8ToAnsi;

// A link file is small; a larger one is not a link.
constexpr DWORD kLargestLink = 1 << 20;

bool readWhole(LPCSTR fileName, std::string& bytes) {
    HANDLE h = CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const DWORD size = GetFileSize(h, nullptr);
    bool ok = size != INVALID_FILE_SIZE && size <= kLargestLink;
    if (ok) {
        bytes.resize(size);
        DWORD got = 0;
        ok = size == 0 || (ReadFile(h, bytes.data(), size, &got, nullptr) && got == size);
    }
    CloseHandle(h);
    return ok;
}

HRESULT copyOut(const std::string& text, LPSTR out, int cch) {
    if (!out || cch <= 0)
        return E_INVALIDARG;
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(cch - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return S_OK;
}

std::string toUtf8(LPCSTR ansi) {
    return ansi ? text::ansiToUtf8(ansi) : std::string();
}

std::string folderOf(const std::string& path) {
    const auto cut = path.find_last_of('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string fullPath(const std::string& ansi) {
    char buffer[1024];
    const DWORD n = GetFullPathNameA(ansi.c_str(), sizeof buffer, buffer, nullptr);
    return n > 0 && n < sizeof buffer ? std::string(buffer, n) : ansi;
}

} // namespace

HRESULT ShellLink::Load(LPCSTR fileName, DWORD) {
    if (!fileName)
        return E_INVALIDARG;
    std::string bytes;
    if (!readWhole(fileName, bytes))
        return E_FAIL;
    auto data = ParseShellLink(bytes);
    if (!data)
        return E_FAIL;
    data_ = std::move(*data);
    linkFile_ = fileName;
    resolveTarget();
    return S_OK;
}

void ShellLink::resolveTarget() {
    target_.clear();
    if (!data_.EnvironmentTarget.empty()) {
        const std::string raw = utf8ToAnsi(data_.EnvironmentTarget);
        char buffer[1024];
        const DWORD n = ExpandEnvironmentStringsA(raw.c_str(), buffer, sizeof buffer);
        target_ = n > 0 && n <= sizeof buffer ? std::string(buffer) : raw;
        return;
    }
    if (!data_.TargetPath.empty()) {
        target_ = utf8ToAnsi(data_.TargetPath);
        return;
    }
    if (data_.RelativePath.empty())
        return;
    const std::string relative = utf8ToAnsi(data_.RelativePath);
    std::string base = folderOf(linkFile_);
    if (base.empty())
        base = utf8ToAnsi(data_.WorkingDirectory);
    target_ = base.empty() ? relative : fullPath(base + "\\" + relative);
}

HRESULT ShellLink::Save(LPCSTR fileName, BOOL remember) {
    if (!fileName)
        return E_INVALIDARG;
    const std::string bytes = ShellLinkFileBytes(data_);
    HANDLE h = CreateFileA(fileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return E_FAIL;
    DWORD written = 0;
    const BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    if (!ok || written != bytes.size())
        return E_FAIL;
    if (remember) {
        linkFile_ = fileName;
        resolveTarget();
    }
    return S_OK;
}

HRESULT ShellLink::GetPath(LPSTR file, int cch, void*, DWORD flags) const {
    const std::string& path = (flags & SLGP_RAWPATH) && !data_.EnvironmentTarget.empty()
                                  ? utf8ToAnsi(data_.EnvironmentTarget)
                                  : target_;
    const HRESULT hr = copyOut(path, file, cch);
    return hr == S_OK && path.empty() ? S_FALSE : hr;
}

HRESULT ShellLink::SetPath(LPCSTR file) {
    if (!file)
        return E_INVALIDARG;
    const std::string ansi = file;
    if (ansi.find('%') != std::string::npos) {
        data_.EnvironmentTarget = toUtf8(file);
        char buffer[1024];
        const DWORD n = ExpandEnvironmentStringsA(file, buffer, sizeof buffer);
        data_.TargetPath = toUtf8(n > 0 && n <= sizeof buffer ? buffer : file);
    } else {
        data_.EnvironmentTarget.clear();
        data_.TargetPath = toUtf8(file);
    }
    data_.WriteIdList = data_.WriteLinkInfo = !data_.TargetPath.empty();
    resolveTarget();
    return S_OK;
}

HRESULT ShellLink::GetArguments(LPSTR args, int cch) const {
    return copyOut(utf8ToAnsi(data_.Arguments), args, cch);
}

HRESULT ShellLink::SetArguments(LPCSTR args) {
    data_.Arguments = toUtf8(args);
    return S_OK;
}

HRESULT ShellLink::GetWorkingDirectory(LPSTR dir, int cch) const {
    return copyOut(utf8ToAnsi(data_.WorkingDirectory), dir, cch);
}

HRESULT ShellLink::SetWorkingDirectory(LPCSTR dir) {
    data_.WorkingDirectory = toUtf8(dir);
    resolveTarget();
    return S_OK;
}

HRESULT ShellLink::GetDescription(LPSTR name, int cch) const {
    return copyOut(utf8ToAnsi(data_.Description), name, cch);
}

HRESULT ShellLink::SetDescription(LPCSTR name) {
    data_.Description = toUtf8(name);
    return S_OK;
}

HRESULT ShellLink::SetRelativePath(LPCSTR pathRel, DWORD) {
    data_.RelativePath = toUtf8(pathRel);
    resolveTarget();
    return S_OK;
}

HRESULT ShellLink::GetIconLocation(LPSTR iconPath, int cch, int* icon) const {
    if (icon)
        *icon = data_.IconIndex;
    return copyOut(utf8ToAnsi(data_.IconLocation), iconPath, cch);
}

HRESULT ShellLink::SetIconLocation(LPCSTR iconPath, int icon) {
    data_.IconLocation = toUtf8(iconPath);
    data_.IconIndex = icon;
    return S_OK;
}

} // namespace lx::platform
