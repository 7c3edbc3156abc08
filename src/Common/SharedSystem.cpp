#include "Common/SharedSystem.h"

#include "platform/win32/KernelApi.h"
#include "platform/win32/SystemApi.h"

#include <string>

namespace lx::common {

bool RebootWindows(unsigned flags) {
    return ExitWindowsEx(flags, 0) != FALSE;
}

bool TrimWorkingSet() {
    return SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<std::size_t>(-1),
                                    static_cast<std::size_t>(-1)) != FALSE;
}

bool FileInUse(std::string_view path) {
    const std::string file(path);
    HANDLE h = CreateFileA(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return true;
    CloseHandle(h);
    return false;
}

} // namespace lx::common
