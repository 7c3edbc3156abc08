#pragma once
// The steps the file-path scanners share: small text tests, the full key path of a value, the
// key a whole registration lives under, and the path check that decides whether a prepared
// text names something missing.

#include "Common/PathPattern.h"
#include "platform/win32/WinTypes.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace lx::common::filepath {

// The value names every scanner but the services one ignores, in any letter case.
bool IsMruListName(std::string_view valueName);
// Whether the text, upper-cased, contains ".NET" (framework entries are never examined).
bool MentionsDotNet(std::string_view text);
bool ContainsAnyOf(std::string_view text, std::string_view chars);

// Root name, a backslash and the key path.
std::string FullKeyPath(HKEY root, const std::string& key);
// The full path of the key up to the last "}" of `key` (the class or type-library key a
// sub-key belongs to), or empty when `key` has no braces.
std::string RegistrationKey(HKEY root, const std::string& key);

// The drive path (C: to Z:) a prepared text begins with: the whole text, or nothing.
std::optional<std::string> LeadingDrivePath(std::string_view prepared);

// CleanPath of the match of the first pattern of `chain` found in `text`.
std::optional<std::string> FirstCleanMatch(std::string_view text,
                                           std::initializer_list<const PathPattern*> chain);

// A drive path is missing when it names nothing that exists and neither does the file-like
// part P2, P3 or P4 (the first found) extracts from it, a list or wildcard part counting as
// present.
bool DrivePathMissing(const std::string& drivePath);

} // namespace lx::common::filepath
