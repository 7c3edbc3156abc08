#pragma once
// Host programs started for the machine: always with an argument vector (posix_spawn), never
// through a shell. A started program is a waitable process object that becomes signalled, with
// its exit code, when the program ends; it is reaped by a watcher thread.

#include "platform/registry/KernelObjects.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace lx::platform {

class ProcessObject final : public Waitable {
public:
    explicit ProcessObject(pid_t pid) : pid_(pid) {}

    pid_t pid() const { return pid_; }
    bool exited() const { return exited_.load(); }
    DWORD exitCode() const { return exitCode_.load(); }
    // Ends the program (TerminateProcess); its exit code becomes `code`.
    bool terminate(DWORD code);

    bool isSignalled(std::thread::id) const override { return exited_.load(); }

    // Reaps the program on a watcher thread and signals the object when it ends.
    static void watch(const std::shared_ptr<ProcessObject>& process);

private:
    void markExited(DWORD code);

    pid_t pid_;
    std::atomic<bool> exited_{false};
    std::atomic<DWORD> exitCode_{259}; // STILL_ACTIVE
    std::atomic<bool> terminated_{false};
    std::atomic<DWORD> terminateCode_{0};
};

struct SpawnRequest {
    std::vector<std::string> argv;                           // argv[0] is the program's path
    std::vector<std::pair<std::string, std::string>> setEnv; // added to our environment
    std::optional<std::filesystem::path> workingDirectory;
};

// Starts the program; null with `error` (errno) when it cannot be started.
std::shared_ptr<ProcessObject> spawnHost(const SpawnRequest& request, int& error);

// A program on the host PATH (or a path with '/'), when it exists and may be executed.
std::optional<std::filesystem::path> findHostProgram(std::string_view name);

// Where lumivex-regedit lives: beside our own executable unless set (tests set it).
std::filesystem::path companionProgramFolder();
void setCompanionProgramFolder(std::optional<std::filesystem::path> folder);

} // namespace lx::platform
