#pragma once
// Reading small files other programs own (their configuration, a hive's first lines) without
// trusting them: only regular files, never more than a limit, never blocking on a pipe.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace lx::platform {

// The first `limit` bytes of a regular file. Nothing when it is not a regular file or cannot
// be read; `truncated` tells whether the file was longer.
std::optional<std::string> readSmallFile(const std::filesystem::path& file, std::size_t limit,
                                         bool* truncated = nullptr);

} // namespace lx::platform
