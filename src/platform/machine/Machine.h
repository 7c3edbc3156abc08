#pragma once
// A machine: a Wine-layout folder opened as the Windows system the program works on. It loads
// the hive files into a registry, maps the drives, and writes changed hives back within about a
// second, at RegFlushKey, and when it closes, never over a file that changed on disk since.
//
// Another program (a second machine on the same folder, Wine) may write the hive files too. A
// hive whose file changed while our copy of it holds no unsaved change is read again, in place:
// before each change to the registry, and in the background at least once per `reloadCheck`.
// When our copy has unsaved changes as well, nothing is merged: the hive is not written and the
// machine turns read-only with a message naming the file.

#include "platform/files/FileSystem.h"
#include "platform/hive/HiveText.h"
#include "platform/registry/Registry.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace lx::platform {

class HiveFileWatch;
class MachineLock;

struct MachineOptions {
    bool readOnly = false;
    // Installs the machine's registry and drives as the ones the Win32 calls answer from.
    bool makeCurrent = true;
    // How long a change may wait before its hive is written.
    std::chrono::milliseconds flushDelay{1000};
    // How often, while nothing waits to be written, the hive files are checked for another
    // program's writes (each change checks them first anyway). Zero: only before changes.
    std::chrono::milliseconds reloadCheck{1000};
    // Called between the steps of applying a pending hive replacement after a restart, with the
    // step's name ("old saved", "hive written", "entry done"); tests stop the process there.
    std::function<void(std::string_view step)> replacementStep;
    // Takes the machine's write lock before the hives are read and keeps it until the machine
    // closes (a command that changes the machine). Otherwise each write takes it.
    bool holdWriteLock = false;
    // How long to wait for the write lock another of our processes holds.
    std::chrono::milliseconds lockWait{60000};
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

    // Turns the machine read-only, with the reason among messages(), when a Wine server now
    // uses the folder. True when a server uses it.
    bool checkWineServer();
    // True while the machine is read-only because a Wine server uses (or used) the folder.
    bool heldByWine() const;
    // Once the server has ended: reads again what Wine wrote and turns the machine writable,
    // unless something else keeps it read-only. True when it is writable now.
    bool resumeAfterWine();

private:
    struct Hive {
        std::filesystem::path file;
        RegKey* mount = nullptr;
        HiveHeader header;
        FileStamp stamp;
        bool dirty = false;
        bool refused = false; // never written or read again: the file and our copy disagree
        FileStamp unreadable; // a version of the file that could not be read (not tried again)
    };
    enum class Reload { Done, Dirty, Failed };

    Machine(std::filesystem::path dir, MachineArch arch);
    bool load(const MachineOptions& options, std::string& error);
    void onChange(const RegKey& changed);
    // After a restart: applies the pending hive replacements one at a time, each made durable
    // step by step (old file, hive file, list) so that a crash at any moment leaves each hive
    // file whole, old or new; an interrupted run goes on at the next open.
    void applyReplacementsAfterRestart(const MachineOptions& options);
    void flusherLoop();
    // With lockMutex_ and the machine lock held.
    bool writeHive(Hive& hive);
    // Reads again the hives whose files another program rewrote. `beforeChange`: a change is
    // about to be made, so a hive that cannot be brought up to date turns the machine read-only.
    void refreshHives(bool beforeChange);
    // With writeMutex_ held: true when the hive is settled (its file is as we last read or wrote
    // it, it was read again, or it was refused); false to look again later.
    bool refreshHive(Hive& hive, bool beforeChange);
    // With writeMutex_ held and no registry lock.
    Reload reloadHive(Hive& hive, std::string& error);
    // With mutex_ held: the hive's file and our copy disagree; stop writing.
    void refuse(Hive& hive, const std::string& why);
    void addMessage(std::string message);

    std::filesystem::path dir_;
    MachineArch arch_;
    std::shared_ptr<Registry> registry_;
    std::shared_ptr<FileSystem> files_;
    std::vector<Hive> hives_;
    bool current_ = false;

    mutable std::mutex mutex_; // guards hives_' flags, stamps and headers, and messages_
    // One hive writer or reloader at a time; taken before any registry lock.
    std::mutex writeMutex_;
    std::mutex lockMutex_;              // one user of lock_ at a time; taken first
    std::unique_ptr<MachineLock> lock_; // guarded by lockMutex_
    std::chrono::milliseconds lockWait_{60000};
    std::unique_ptr<HiveFileWatch> watch_; // guarded by writeMutex_, as is suspect_
    std::vector<bool> suspect_;            // per hive: its file may have changed
    std::condition_variable wake_;
    std::vector<std::string> messages_;
    std::chrono::milliseconds flushDelay_{1000};
    std::chrono::milliseconds reloadCheck_{1000};
    bool stopping_ = false;
    bool wineHold_ = false;  // read-only because of a Wine server
    bool otherHold_ = false; // read-only for another reason (asked, files, a conflict)
    std::thread flusher_;
};

} // namespace lx::platform
