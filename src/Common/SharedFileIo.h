#pragma once
// Whole-file reads and crash-safe whole-file replacement for the small text files the
// application keeps (statistics, result tables, the monitor log).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lx::common {

// The file's bytes, or nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

enum class FileFlush { ToDisk, None };

// Writes a new file beside the old one and renames it over the old one, so readers see either the
// old or the new contents, never a torn file. ToDisk also waits until the new file is on the disk
// before the rename (slow: files written many times a second use None). False when any step
// fails; the old file is then left as it was.
bool ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes,
                         FileFlush flush = FileFlush::ToDisk);

} // namespace lx::common
