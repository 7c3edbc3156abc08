#pragma once
// Wine's registry text format ("WINE REGISTRY Version 2"): reading a hive file into a sub-tree
// and writing a sub-tree out as a hive file.

#include "platform/hive/RegTree.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace lx::platform {

struct HiveHeader {
    std::string relativeTo; // ";; All keys relative to \\Registry\\Machine" -> "\Registry\Machine"
    std::string arch;       // "win32", "win64" or empty when the file has no "#arch" line
};

struct HiveLoadResult {
    bool ok = false;
    HiveHeader header;
    std::string error; // "<file>:<line>: <what>" when !ok
    std::size_t line = 0;
};

// What identifies the file as it was on disk, to notice another writer.
struct FileStamp {
    std::int64_t mtimeNs = 0;
    std::uintmax_t size = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp fileStampOf(const std::filesystem::path& file); // all zero when missing

// Loads the file's keys below `mount` (whose own values and sub-keys are replaced). On any
// error nothing below `mount` changes.
HiveLoadResult loadHiveFile(const std::filesystem::path& file, RegKey& mount);
HiveLoadResult loadHiveText(std::string_view text, RegKey& mount, const std::string& fileName);

// Writes the sub-tree below `mount` as Wine writes a hive; the file is replaced atomically
// (new file in the same folder, flushed, renamed over the old one). Returns false with `error`.
// With `expected`, the file is looked at again right before the rename and not replaced when
// it is no longer that version (another program wrote it meanwhile).
std::string saveHiveText(const RegKey& mount, const HiveHeader& header);
bool saveHiveFile(const std::filesystem::path& file, const RegKey& mount, const HiveHeader& header,
                  std::string* error = nullptr, const FileStamp* expected = nullptr);

} // namespace lx::platform
