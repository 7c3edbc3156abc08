#include "Common/scanners/other/ScanText.h"

#include "Common/NoCaseText.h"
#include "Common/PathProbe.h"
#include "platform/win32/SystemApi.h"

namespace lx::common::other {

namespace {
constexpr UINT kWindowsFolderBuffer = 261;
}

bool Contains(std::string_view text, std::string_view what) {
    return text.find(what) != std::string_view::npos;
}

std::string ExpandForScan(std::string_view text) {
    std::string p = Contains(text, "%") ? ExpandEnvText(text) : std::string(text);
    if (Contains(p, "~"))
        p = ExpandLongPath(p);
    return p;
}

std::string WindowsFolder() {
    char buf[kWindowsFolderBuffer] = {};
    const UINT n = GetWindowsDirectoryA(buf, kWindowsFolderBuffer);
    if (n == 0 || n >= kWindowsFolderBuffer)
        return {};
    return std::string(buf, n);
}

bool IsMruListName(std::string_view valueName) {
    return EqualsUpper(valueName, "MRULIST");
}

} // namespace lx::common::other
