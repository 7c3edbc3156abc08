#pragma once
// Windows path texts taken apart as the archive and the stored-form rewrite need them.

#include <string>
#include <string_view>

namespace lx::backup {

// Up to and including the last '\', '/' or ':' ("" when there is none).
std::string ExtractFilePath(std::string_view path);
// After the last '\', '/' or ':'.
std::string ExtractFileName(std::string_view path);
// The path with the last component's extension (from its last '.') replaced by `ext`, which
// includes its dot; a name without an extension gets `ext` appended.
std::string ChangeFileExt(std::string_view path, std::string_view ext);
// True for "X:\..." whose components are none of "..", "...", ". ." and the like: a path an
// archive entry may be restored to.
bool IsSafeAbsoluteDrivePath(std::string_view path);

} // namespace lx::backup
