#include "backup/WinFileStream.h"

#include "platform/win32/KernelApi.h"

#include <algorithm>

namespace lx::backup {

namespace {
// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t kMaxTransfer = 1u << 30;
} // namespace

WinFileStream::WinFileStream(const std::string& windowsPath, Mode mode) : path_(windowsPath) {
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    if (mode == Mode::Create) {
        access |= GENERIC_WRITE;
        disposition = CREATE_ALWAYS;
        share = FILE_SHARE_READ;
    } else if (mode == Mode::ReadWrite) {
        access |= GENERIC_WRITE;
        share = FILE_SHARE_READ;
    }
    handle_ = CreateFileA(windowsPath.c_str(), access, share, nullptr, disposition, 0, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE)
        openError_ = GetLastError() ? GetLastError() : ERROR_FILE_NOT_FOUND;
}

WinFileStream::~WinFileStream() {
    Close();
}

void WinFileStream::Close() {
    if (handle_ != INVALID_HANDLE_VALUE)
        CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
}

std::int64_t WinFileStream::Size() const {
    LARGE_INTEGER size{};
    if (!IsOpen() || !GetFileSizeEx(handle_, &size))
        return 0;
    return size.QuadPart;
}

bool WinFileStream::Seek(std::int64_t position) {
    if (!IsOpen() || position < 0)
        return false;
    LARGE_INTEGER to{};
    to.QuadPart = position;
    if (!SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN))
        return false;
    position_ = position;
    return true;
}

bool WinFileStream::SetSize(std::int64_t size) {
    if (!IsOpen() || size < 0)
        return false;
    const std::int64_t keep = std::min(position_, size);
    if (!Seek(size) || !SetEndOfFile(handle_))
        return false;
    return Seek(keep);
}

std::size_t WinFileStream::Read(void* buffer, std::size_t count) {
    if (!IsOpen())
        return 0;
    std::size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < count) {
        const DWORD want = static_cast<DWORD>(std::min(count - done, kMaxTransfer));
        DWORD got = 0;
        if (!ReadFile(handle_, out + done, want, &got, nullptr) || got == 0)
            break;
        done += got;
    }
    position_ += static_cast<std::int64_t>(done);
    return done;
}

bool WinFileStream::Write(const void* buffer, std::size_t count) {
    if (!IsOpen())
        return false;
    std::size_t done = 0;
    const auto* in = static_cast<const char*>(buffer);
    while (done < count) {
        const DWORD want = static_cast<DWORD>(std::min(count - done, kMaxTransfer));
        DWORD put = 0;
        const BOOL ok = WriteFile(handle_, in + done, want, &put, nullptr);
        done += put;
        if (!ok || put == 0)
            break;
    }
    position_ += static_cast<std::int64_t>(done);
    return done == count;
}

} // namespace lx::backup
