#pragma once
// The three exclusion lists the scanners honour ("ExcludeDrive", "ExcludeKeys",
// "ExcludeFolder"): reading them whatever is stored, and the checks an entry passes before it
// is added. The lists are written as comma lists (CommaList.h), so an entry holding blanks,
// commas or quotes is quoted and comes back as one entry.

#include "shell/LXSettings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx::shell {

enum class ExclusionKind { Drive, Key, Folder };

// "ExcludeDrive", "ExcludeKeys", "ExcludeFolder".
std::string_view ExclusionValueName(ExclusionKind kind);
// "drive", "key", "folder" (any case).
std::optional<ExclusionKind> ExclusionKindFromName(std::string_view name);

// The list as stored; empty when the value cannot be read.
std::vector<std::string> ReadExclusions(const TNVLXSettings& settings, ExclusionKind kind);
void WriteExclusions(TNVLXSettings& settings, ExclusionKind kind,
                     const std::vector<std::string>& items);

// The entry as it is kept: blanks and control characters around it dropped; a drive written
// as its root ("c", "c:" and "C:\" all give "C:\").
std::string CleanExclusionEntry(ExclusionKind kind, std::string_view entry);

enum class EntryCheck { Ok, Empty, Duplicate, NotADrive };
// Whether a cleaned entry may join the list: not empty, a drive root for drives, and not in the
// list already (letter case ignored, as entries are compared).
EntryCheck CheckNewEntry(ExclusionKind kind, const std::vector<std::string>& list,
                         std::string_view cleaned);
// The message for a refused entry; empty for Ok.
std::string EntryCheckText(EntryCheck check, std::string_view entry);

// The index of the entry in the list (letter case ignored), or nothing.
std::optional<std::size_t> FindEntry(const std::vector<std::string>& list, std::string_view entry);

} // namespace lx::shell
