#include "platform/system/HostProcess.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace lx::platform {

namespace {

std::mutex companionMutex;
std::optional<std::filesystem::path> companionOverride;

struct FileActions {
    posix_spawn_file_actions_t actions;
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
};

} // namespace

bool ProcessObject::terminate(DWORD code) {
    if (exited_.load())
        return false;
    terminateCode_ = code;
    terminated_ = true;
    return kill(pid_, SIGKILL) == 0;
}

void ProcessObject::markExited(DWORD code) {
    update([&] {
        exitCode_ = code;
        exited_ = true;
    });
}

void ProcessObject::watch(const std::shared_ptr<ProcessObject>& process) {
    std::thread([process] {
        int status = 0;
        pid_t r;
        do {
            r = waitpid(process->pid_, &status, 0);
        } while (r < 0 && errno == EINTR);
        DWORD code = 1;
        if (process->terminated_.load())
            code = process->terminateCode_.load();
        else if (r == process->pid_ && WIFEXITED(status))
            code = static_cast<DWORD>(WEXITSTATUS(status));
        else if (r == process->pid_ && WIFSIGNALED(status))
            code = 0xC000013A; // STATUS_CONTROL_C_EXIT, the nearest Windows code
        process->markExited(code);
    }).detach();
}

std::shared_ptr<ProcessObject> spawnHost(const SpawnRequest& request, int& error) {
    if (request.argv.empty()) {
        error = EINVAL;
        return nullptr;
    }
    std::vector<std::string> envStrings;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        bool replaced = false;
        for (const auto& [name, value] : request.setEnv)
            if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
                replaced = true;
        if (!replaced)
            envStrings.emplace_back(entry);
    }
    for (const auto& [name, value] : request.setEnv)
        envStrings.push_back(name + "=" + value);

    std::vector<char*> argv;
    for (const auto& a : request.argv)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    FileActions fa;
    if (request.workingDirectory)
        posix_spawn_file_actions_addchdir_np(&fa.actions, request.workingDirectory->c_str());
    pid_t pid = 0;
    error = posix_spawn(&pid, argv[0], &fa.actions, nullptr, argv.data(), envp.data());
    if (error != 0)
        return nullptr;
    auto process = std::make_shared<ProcessObject>(pid);
    ProcessObject::watch(process);
    return process;
}

std::optional<std::filesystem::path> findHostProgram(std::string_view name) {
    if (name.empty())
        return std::nullopt;
    auto runnable = [](const std::filesystem::path& p) {
        std::error_code ec;
        return std::filesystem::is_regular_file(p, ec) && access(p.c_str(), X_OK) == 0;
    };
    if (name.find('/') != std::string_view::npos) {
        const std::filesystem::path p(name);
        return runnable(p) ? std::optional(p) : std::nullopt;
    }
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const auto dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
        if (dir.empty())
            continue;
        const auto candidate = std::filesystem::path(dir) / name;
        if (runnable(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::filesystem::path companionProgramFolder() {
    {
        std::lock_guard lock(companionMutex);
        if (companionOverride)
            return *companionOverride;
    }
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path(ec) : self.parent_path();
}

void setCompanionProgramFolder(std::optional<std::filesystem::path> folder) {
    std::lock_guard lock(companionMutex);
    companionOverride = std::move(folder);
}

} // namespace lx::platform
