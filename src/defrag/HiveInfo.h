#pragma once
// One loaded registry hive as the compaction engine sees it.

#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lx::defrag {

struct THiveInfo {
    // The hive's key below its root, lower-cased ("software", "s-1-5-21-0-0-0-1000").
    std::string name;
    // The hive file's full path with a drive letter.
    std::string file;
    // HKEY_LOCAL_MACHINE or HKEY_USERS.
    HKEY root = nullptr;
    // The key the last save opened (closed again unless a replacement still needed it).
    HKEY key = nullptr;
    // Bytes; -1 when the file could not be found. Set by each analysis or compaction.
    std::int64_t sizeNow = -1;
    std::int64_t sizeAfter = -1;
};

using TArrayOfHiveInfo = std::vector<THiveInfo>;

// A hive-list entry left out of the list although it names a hive file, and why.
struct TSkippedHive {
    std::string entry; // the hive-list value name, "\REGISTRY\USER\S-1-5-..."
    std::string reason;
};

} // namespace lx::defrag
