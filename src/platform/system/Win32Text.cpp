#include "platform/system/Win32Text.h"

#include "platform/text/Encoding.h"

#include <algorithm>
#include <cstring>

namespace lx::platform {

std::string fromAnsi(LPCSTR text) {
    return text ? text::ansiToUtf8(text) : std::string();
}

std::string toAnsi(std::string_view utf8) {
    return text::utf8ToAnsi(utf8);
}

DWORD copyOutOrSize(std::string_view ansi, LPSTR buffer, DWORD size) {
    const auto needed = static_cast<DWORD>(ansi.size() + 1);
    if (!buffer || size < needed)
        return needed;
    std::memcpy(buffer, ansi.data(), ansi.size());
    buffer[ansi.size()] = '\0';
    return needed - 1;
}

void copyTruncated(std::string_view ansi, char* buffer, std::size_t size) {
    if (!buffer || size == 0)
        return;
    const std::size_t n = std::min(ansi.size(), size - 1);
    std::memcpy(buffer, ansi.data(), n);
    buffer[n] = '\0';
}

} // namespace lx::platform
