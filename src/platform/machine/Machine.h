#pragma once
// A machine: a Wine-layout folder opened as the Windows system the program works on. It loads
// the hive files into a registry, maps the drives, and writes changed hives back within about a
// second, at RegFlushKey, and when it closes, never over a file that changed on disk since.

#include "platform/files/FileSystem.h"
#include "platform/hive/HiveText.h"
#include "platform/registry/Registry.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lx::platform {

struct MachineOptions {
    bool readOnly = false;
    // Installs the machine's registry and drives as the ones the Win32 calls answer from.
    bool makeCurrent = true;
    // How long a change may wait before its hive is written.
    std::chrono::milliseconds flushDelay{1000};
};

class Machine {
public:
    // Opens a machine folder; null with `error` naming the folder or the hive file and line.
    static std::unique_ptr<Machine> open(const std::filesystem::path& dir,
                                         const MachineOptions& options, std::string& error);
    // Makes an empty machine: hive files with their headers, drive C: and the state folder.
    static bool create(const std::filesystem::path& dir, MachineArch arch, std::string& error);
    // True when the folder holds a machine (a "system.reg" hive file).
    static bool isMachine(const std::filesystem::path& dir);

    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path stateDir() const { return dir_ / ".lumivex"; }
    MachineArch arch() const { return arch_; }
    bool isWin64() const { return arch_ == MachineArch::Win64; }
    Registry& registry() { return *registry_; }
    std::shared_ptr<Registry> sharedRegistry() { return registry_; }
    FileSystem& files() { return *files_; }
    std::shared_ptr<FileSystem> sharedFiles() { return files_; }

    bool readOnly() const { return registry_->readOnly(); }
    // Why the machine is read-only, or why a hive could not be written (one line each).
    std::vector<std::string> messages() const;

    // Writes every changed hive now. False when one could not be written.
    bool flush();

private:
    struct Hive {
        std::filesystem::path file;
        RegKey* mount = nullptr;
        HiveHeader header;
        FileStamp stamp;
        bool dirty = false;
    };

    Machine(std::filesystem::path dir, MachineArch arch);
    bool load(const MachineOptions& options, std::string& error);
    void onChange(const RegKey& changed);
    void flusherLoop();
    bool writeHive(Hive& hive);
    void addMessage(std::string message);

    std::filesystem::path dir_;
    MachineArch arch_;
    std::shared_ptr<Registry> registry_;
    std::shared_ptr<FileSystem> files_;
    std::vector<Hive> hives_;
    bool current_ = false;

    mutable std::mutex mutex_; // guards hives_' dirty flags, stamps and messages_
    std::mutex writeMutex_;    // one hive writer at a time
    std::condition_variable wake_;
    std::vector<std::string> messages_;
    std::chrono::milliseconds flushDelay_{1000};
    bool stopping_ = false;
    std::thread flusher_;
};

} // namespace lx::platform
