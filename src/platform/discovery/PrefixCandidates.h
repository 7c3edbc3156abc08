#pragma once
// The places each manager keeps its prefixes, as candidates: whether a candidate really is a
// prefix is decided afterwards, once, for all of them.

#include "platform/discovery/PrefixDiscovery.h"

#include <filesystem>
#include <string>
#include <vector>

namespace lx::platform {

struct PrefixCandidate {
    std::string name;
    PrefixManager manager = PrefixManager::Wine;
    std::filesystem::path path;
};

// The folders directly in `dir` (symlinks to folders too), in name order; none when `dir`
// cannot be listed. At most `limit` of them.
std::vector<std::filesystem::path> subfolders(const std::filesystem::path& dir,
                                              std::size_t limit = 4096);

// The files directly in `dir` whose names end with `suffix`, in name order.
std::vector<std::filesystem::path> filesEndingWith(const std::filesystem::path& dir,
                                                   std::string_view suffix,
                                                   std::size_t limit = 4096);

std::vector<PrefixCandidate> steamCandidates(const std::filesystem::path& home);
std::vector<PrefixCandidate> lutrisCandidates(const std::filesystem::path& home);

// Limits on the managers' files: far above what they write, low enough to read any at once.
inline constexpr std::size_t kManagerFileLimit = 1024 * 1024;

} // namespace lx::platform
