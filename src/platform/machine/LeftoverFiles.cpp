#include "platform/machine/LeftoverFiles.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace lx::platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kHiveFiles[] = {"system.reg", "user.reg", "userdef.reg"};

// The process id at the start of `text`, up to `end`.
bool leadingPid(std::string_view text, char end, pid_t& pid) {
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), pid);
    return ec == std::errc() && pid > 0 && p < text.data() + text.size() && *p == end;
}

bool processEnded(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// ".system.reg.<pid>.<n>.tmp" -> the pid.
bool hiveTempPid(std::string_view name, pid_t& pid) {
    if (!name.ends_with(".tmp"))
        return false;
    for (const char* hive : kHiveFiles) {
        const std::string prefix = std::string(".") + hive + ".";
        if (name.starts_with(prefix))
            return leadingPid(name.substr(prefix.size()), '.', pid);
    }
    return false;
}

} // namespace

int removeLeftoverFiles(const fs::path& machineDir) {
    int removed = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(machineDir, ec)) {
        pid_t pid = 0;
        if (hiveTempPid(entry.path().filename().string(), pid) && processEnded(pid) &&
            entry.is_regular_file(ec) && fs::remove(entry.path(), ec))
            ++removed;
    }
    const std::string_view prefix = kPartialRestorePointPrefix;
    for (const auto& entry : fs::directory_iterator(machineDir / ".lumivex" / "restore", ec)) {
        const std::string name = entry.path().filename().string();
        pid_t pid = 0;
        if (name.starts_with(prefix) &&
            leadingPid(std::string_view(name).substr(prefix.size()), '-', pid) &&
            processEnded(pid) && fs::remove_all(entry.path(), ec) > 0)
            ++removed;
    }
    return removed;
}

} // namespace lx::platform
