/*
 * Turns a registry module path into the file the loader would open, tests that a file exists and
 * is not a folder, and provides EntryFileView. EntryFileView turns off WOW64 file-system
 * redirection on the current thread for as long as it lives.
 */
#include "BHOManager/ModuleFile.h"

#include "Common/PathProbe.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/SystemApi.h"

namespace lx::bho {

namespace {

std::string folder(UINT (*get)(LPSTR, UINT)) {
    char buffer[MAX_PATH + 1] = {};
    const UINT n = get(buffer, sizeof buffer);
    // A return of 0 means failure, and a larger n means the buffer was too small; both give an
    // empty folder. n does not count the terminating null.
    return n == 0 || n > MAX_PATH ? std::string() : std::string(buffer, n);
}

} // namespace

std::string ModuleFileOf(const std::string& modulePath) {
    std::string path = common::ExpandEnvText(modulePath);
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);
    // A backslash, slash or colon marks a path that is already located, and it is returned even if
    // missing. For example, "foo.dll" is searched for, but "C:foo.dll" is not.
    if (path.empty() || path.find_first_of("\\/:") != std::string::npos)
        return path;
    for (auto get : {&GetSystemDirectoryA, &GetWindowsDirectoryA}) {
        const std::string dir = folder(get);
        if (!dir.empty() && IsExistingFile(dir + "\\" + path))
            return dir + "\\" + path;
    }
    return path;
}

std::string FileNameOf(const std::string& path) {
    const auto slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsExistingFile(const std::string& path) {
    if (path.empty())
        return false;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

EntryFileView::EntryFileView(bool wow64) {
    // active_ is set only when disabling succeeded, so the destructor restores only a change this
    // object made.
    if (wow64)
        active_ = Wow64DisableWow64FsRedirection(&old_) != 0;
}

EntryFileView::~EntryFileView() {
    if (active_)
        Wow64RevertWow64FsRedirection(old_);
}

} // namespace lx::bho
