#include "Common/RegTypeNames.h"

#include "platform/text/Encoding.h"

#include <array>

namespace lx::common {

namespace {

// Indexed by the type's number: REG_NONE is 0, REG_QWORD 11.
constexpr std::array<std::string_view, 12> kTypeNames = {"REG_NONE",
                                                         "REG_SZ",
                                                         "REG_EXPAND_SZ",
                                                         "REG_BINARY",
                                                         "REG_DWORD",
                                                         "REG_DWORD_BIG_ENDIAN",
                                                         "REG_LINK",
                                                         "REG_MULTI_SZ",
                                                         "REG_RESOURCE_LIST",
                                                         "REG_FULL_RESOURCE_DESCRIPTOR",
                                                         "REG_RESOURCE_REQUIREMENTS_LIST",
                                                         "REG_QWORD"};

} // namespace

std::string_view RegTypeName(DWORD type) {
    return type < kTypeNames.size() ? kTypeNames[type] : std::string_view{};
}

std::optional<DWORD> RegTypeFromName(std::string_view name) {
    for (DWORD t = 0; t < kTypeNames.size(); ++t)
        if (text::equalsNoCase(name, kTypeNames[t]))
            return t;
    return std::nullopt;
}

} // namespace lx::common
