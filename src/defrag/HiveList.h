#pragma once
// The loaded hives, read from the volatile hive list
// HKLM\SYSTEM\CurrentControlSet\Control\hivelist, whose values map a hive's key path to its
// file's device path ("\Device\HarddiskVolume1\...").

#include "defrag/HiveInfo.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace lx::defrag {

inline constexpr const char* kHiveListUnreadableText = "Could not read registry hive list";

class EHiveListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The device path with its volume replaced by the drive that reaches it ("C:\..."), the first
// drive in QueryDosDevice's order; empty when no drive does. A volume matches whole: the target
// "\Device\HarddiskVolume1" does not claim "\Device\HarddiskVolume12\...".
std::string DevicePathToDosPath(const std::string& devicePath);

// The hives in hive-list order. BCD and HARDWARE entries, entries under neither
// "\registry\machine" nor "\registry\user", and entries whose file cannot be found are left
// out; the last kind, with entries whose device maps to no drive, are listed in `skipped`.
// Under WOW64 a path under "\System32\" is used through "\Sysnative\". Throws EHiveListError
// when the hive list key cannot be opened.
TArrayOfHiveInfo BuildHiveList(std::vector<TSkippedHive>* skipped = nullptr);

} // namespace lx::defrag
