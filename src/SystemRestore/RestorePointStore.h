#pragma once
// The machine's System Restore service: restore points in "<machine>/.lumivex/restore/<seq>/",
// each a description file ("point") and a copy of the three hive files taken right after the
// registry was flushed. Restoring records the copies as pending whole-hive replacements that
// the machine applies when it next opens after a restart. Results are the status codes the
// System Restore client reports (0 on success).

#include "SystemRestore/RestorePointFile.h"
#include "platform/registry/Registry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace lx::systemrestore {

// Restore point types and event types as the System Restore client numbers them.
inline constexpr int kApplicationInstall = 0;
inline constexpr int kRestoreOperation = 6;
inline constexpr int kCheckpoint = 7;
inline constexpr int kCancelledOperation = 13;
inline constexpr int kManual = 16;
inline constexpr int kBeginSystemChange = 100;
inline constexpr int kEndSystemChange = 101;

// The three hive files of a machine, as the restore point keeps them.
inline constexpr const char* kHiveFiles[] = {"system.reg", "user.reg", "userdef.reg"};

class RestorePointStore {
public:
    // `enabled` false: every call answers ERROR_SERVICE_DISABLED (the machine's facts turned
    // System Restore off).
    RestorePointStore(std::filesystem::path machineDir,
                      std::shared_ptr<platform::Registry> registry, bool enabled);

    std::filesystem::path folder() const;
    std::filesystem::path pointFolder(std::int64_t sequence) const;

    // Takes the snapshot and records the point as begun; `sequence` receives its number.
    LONG begin(const std::string& description, int type, std::int64_t& sequence);
    // Marks a begun point as ended. ERROR_INVALID_DATA for an unknown sequence number.
    LONG end(std::int64_t sequence);
    // Points with a readable description file, by sequence number.
    LONG list(std::vector<RestorePointRecord>& points) const;
    // ERROR_INVALID_DATA for an unknown number; ERROR_SHARING_VIOLATION while a scheduled
    // restore still needs the point's files.
    LONG remove(std::int64_t sequence);
    // Takes a "Restore Operation" point of the present state (so the restore can be undone),
    // then schedules the point's hives to replace the live ones at the next restart.
    LONG scheduleRestore(std::int64_t sequence);

private:
    LONG checkUsable() const;
    std::int64_t nextSequence();
    bool referencedByPending(const std::filesystem::path& pointDir) const;

    std::filesystem::path machineDir_;
    std::shared_ptr<platform::Registry> registry_;
    bool enabled_;
};

} // namespace lx::systemrestore
