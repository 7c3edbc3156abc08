#pragma once
// Generated 8.3 short names, the way the machine answers to "C:\PROGRA~1": a name that is already
// a valid 8.3 name is its own short name; any other gets the first six valid characters of its
// base upper-cased, "~N" and the first three valid characters of its extension, N counting from 1
// among the names of the folder that share that stem, in name order.

#include <string>
#include <string_view>
#include <vector>

namespace lx::platform {

// True when `name` fits 8.3 as written (up to eight characters, an optional dot and up to three
// more, no spaces, no second dot, only characters a FAT short name may hold). Case is ignored.
bool isShortNameValid(std::string_view name);

// The short name of every entry of `names` (all names of one folder, any order), in the same
// order. Names that are valid 8.3 names map to themselves, upper-cased.
std::vector<std::string> makeShortNames(const std::vector<std::string>& names);

} // namespace lx::platform
