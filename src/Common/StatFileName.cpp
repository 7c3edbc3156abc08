#include "Common/StatFileName.h"

#include "platform/text/Encoding.h"

namespace lx::common {

std::string StatFileNameFromModulePath(std::string_view modulePath) {
    std::string path = text::asciiUpper(modulePath);
    const auto slash = path.find_last_of("\\/");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    bool replaced = false;
    for (auto pos = path.find(".EXE", nameStart); pos != std::string::npos;
         pos = path.find(".EXE", pos + 4)) {
        path.replace(pos, 4, ".INI");
        replaced = true;
    }
    if (!replaced)
        path += ".INI";
    return path;
}

} // namespace lx::common
