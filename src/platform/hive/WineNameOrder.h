#pragma once
// The order in which Wine keeps (and writes) sub-keys: names compared unit by unit in UTF-16
// after lower-casing, a shorter name first when one is a prefix of the other. It differs from
// the registry's enumeration order (upper-case, as Windows sorts) for "_" and its neighbours.

#include <string_view>

namespace lx::platform::hive {

char16_t wineLower(char16_t c);

// <0, 0, >0 as a sorts before, with or after b (names in UTF-8).
int compareWineNames(std::string_view a, std::string_view b);

} // namespace lx::platform::hive
