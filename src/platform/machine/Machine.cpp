#include "platform/machine/Machine.h"

#include "platform/machine/HiveFileHeader.h"
#include "platform/machine/HiveFileWatch.h"
#include "platform/machine/LeftoverFiles.h"
#include "platform/machine/MachineLock.h"
#include "platform/machine/WineServer.h"
#include "platform/system/MachineFacts.h"
#include "platform/system/ShutdownState.h"
#include "platform/text/Encoding.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace lx::platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultSid = "S-1-5-21-0-0-0-1000";
constexpr const char* kWineRunning =
    " is in use by a running Wine server; changes are off. Stop the server (wineserver -k) to "
    "make changes.";
constexpr const char* kBothChanged =
    " changed on disk while changes to it were not yet written; it "
    "was not overwritten, and the machine is now read-only.";

// The device path a hive file has for the hivelist: "\Device\HarddiskVolumeN\..." when a drive
// reaches it; a file outside every drive gets the machine's own pseudo volume.
std::string devicePathOf(const FileSystem& files, const fs::path& file) {
    if (auto windows = files.toWindows(file); windows && windows->size() >= 2) {
        if (auto device = files.deviceName((*windows)[0]))
            return *device + windows->substr(2);
    }
    return "\\Device\\LumivexMachine\\" + file.filename().string();
}

} // namespace

Machine::Machine(fs::path dir, MachineArch arch) : dir_(std::move(dir)), arch_(arch) {}

bool Machine::isMachine(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "system.reg", ec);
}

std::unique_ptr<Machine> Machine::open(const fs::path& dir, const MachineOptions& options,
                                       std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        error = dir.string() + ": no such folder";
        return nullptr;
    }
    if (!isMachine(dir)) {
        error = dir.string() + ": not a machine (no system.reg hive file in it)";
        return nullptr;
    }
    std::optional<HiveHeader> system = readHiveFileHeader(dir / "system.reg", error);
    if (!system)
        return nullptr;
    MachineArch arch = system->arch == "win64" ? MachineArch::Win64 : MachineArch::Win32;
    std::unique_ptr<Machine> machine(new Machine(fs::absolute(dir, ec), arch));
    if (!machine->load(options, error))
        return nullptr;
    return machine;
}

bool Machine::load(const MachineOptions& options, std::string& error) {
    flushDelay_ = options.flushDelay;
    reloadCheck_ = options.reloadCheck;
    lockWait_ = options.lockWait;
    lock_ = std::make_unique<MachineLock>(stateDir());
    // Held before anything is read: what this run writes rests on what no one else changes.
    if (options.holdWriteLock && !options.readOnly && !lock_->acquire(lockWait_, error))
        return false;
    files_ = std::make_shared<FileSystem>(dir_, arch_);

    std::string sid = kDefaultSid;
    if (fs::exists(dir_ / "user.reg")) {
        std::optional<HiveHeader> user = readHiveFileHeader(dir_ / "user.reg", error);
        if (!user)
            return false;
        size_t cut = user->relativeTo.find_last_of('\\');
        if (cut != std::string::npos && cut + 1 < user->relativeTo.size())
            sid = user->relativeTo.substr(cut + 1);
    }

    RegistryOptions ro;
    ro.win64 = isWin64();
    ro.userSid = sid;
    ro.stateFolder = stateDir();
    ro.backupRestorePrivilege = MachineFacts::load(dir_).administrator();
    std::weak_ptr<FileSystem> weakFiles = files_;
    ro.resolvePath = [weakFiles](const std::string& windowsPath) -> fs::path {
        auto files = weakFiles.lock();
        DWORD err = 0;
        if (files)
            if (auto r = files->resolve(windowsPath, err))
                return r->hostPath;
        return {};
    };
    registry_ = std::make_shared<Registry>(ro);

    const std::string arch = isWin64() ? "win64" : "win32";
    const std::pair<const char*, RegKey*> mounts[] = {
        {"system.reg", &registry_->machineKey()},
        {"user.reg", &registry_->currentUserKey()},
        {"userdef.reg", &registry_->defaultUserKey()},
    };
    const std::string relativeTo[] = {"REGISTRY\\Machine", "REGISTRY\\User\\" + sid,
                                      "REGISTRY\\User\\.Default"};
    hives_.resize(std::size(mounts));
    for (std::size_t i = 0; i < hives_.size(); ++i) {
        hives_[i].file = dir_ / mounts[i].first;
        hives_[i].mount = mounts[i].second;
        hives_[i].header = {relativeTo[i], arch};
    }
    // Watching before the stamps are taken: a change made while loading is noticed.
    std::vector<fs::path> files;
    for (const Hive& hive : hives_)
        files.push_back(hive.file);
    watch_ = std::make_unique<HiveFileWatch>(std::move(files));
    suspect_.assign(hives_.size(), false);
    {
        auto lock = registry_->lockForWriting();
        for (Hive& hive : hives_) {
            hive.stamp = fileStampOf(hive.file);
            if (!fs::exists(hive.file))
                continue; // an absent user hive is empty until something is written to it
            HiveLoadResult r = loadHiveFile(hive.file, *hive.mount);
            if (!r.ok) {
                error = r.error;
                return false;
            }
            hive.header = r.header;
        }
    }

    otherHold_ = options.readOnly;
    if (wineServerRunning(dir_)) {
        wineHold_ = true;
        addMessage("The Wine prefix " + dir_.string() + kWineRunning);
    }
    if (::access(dir_.c_str(), W_OK) != 0) {
        // A hive is replaced by renaming a new file in its folder.
        otherHold_ = true;
        addMessage(dir_.string() + " is not writable; the machine is opened read-only.");
    }
    for (const Hive& hive : hives_) {
        std::error_code ec;
        if (fs::exists(hive.file, ec) &&
            (fs::status(hive.file, ec).permissions() & fs::perms::owner_write) == fs::perms::none) {
            otherHold_ = true;
            addMessage(hive.file.string() + " is not writable; the machine is opened read-only.");
        }
    }
    const bool readOnly = wineHold_ || otherHold_;

    if (!readOnly)
        removeLeftoverFiles(dir_);

    // Hive replacements wait for a restart (ExitWindowsEx), as on Windows.
    std::error_code markerError;
    if (!readOnly && fs::exists(ShutdownState::markerFile(dir_), markerError))
        applyReplacementsAfterRestart(options);
    // After the replacements: replacing all of HKLM would drop the runtime keys.
    registry_->addRuntimeKeys();
    registry_->setHiveList({
        {"\\REGISTRY\\USER\\" + sid, devicePathOf(*files_, hives_[1].file)},
        {"\\REGISTRY\\USER\\.DEFAULT", devicePathOf(*files_, hives_[2].file)},
    });
    registry_->setReadOnly(readOnly);

    registry_->setChangeListener([this](const RegKey& changed) { onChange(changed); });
    registry_->setFlushHandler([this] { return flush(); });
    registry_->setWriteGate([this] { refreshHives(true); });
    flusher_ = std::thread([this] { flusherLoop(); });

    if (options.makeCurrent) {
        Registry::setCurrent(registry_);
        FileSystem::setCurrent(files_);
        text::setAnsiCodePage(MachineFacts::load(dir_).ansiCodePage());
        current_ = true;
    }
    return true;
}

Machine::~Machine() {
    if (registry_)
        registry_->setWriteGate(nullptr);
    {
        std::lock_guard g(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (flusher_.joinable())
        flusher_.join();
    if (registry_) {
        flush();
        registry_->setChangeListener(nullptr);
        registry_->setFlushHandler(nullptr);
    }
    if (current_) {
        if (Registry::current() == registry_)
            Registry::setCurrent(nullptr);
        if (FileSystem::current() == files_) {
            FileSystem::setCurrent(nullptr);
            text::setAnsiCodePage(text::kCodePageUtf8);
        }
    }
}

void Machine::onChange(const RegKey& changed) {
    std::lock_guard g(mutex_);
    for (const RegKey* k = &changed; k; k = k->parent()) {
        for (Hive& hive : hives_) {
            if (hive.mount == k) {
                hive.dirty = true;
                wake_.notify_all();
                return;
            }
        }
    }
}

void Machine::flusherLoop() {
    std::unique_lock lk(mutex_);
    auto anyDirty = [this] {
        for (const Hive& h : hives_)
            if (h.dirty)
                return true;
        return false;
    };
    auto wakeUp = [&] { return stopping_ || anyDirty(); };
    while (!stopping_) {
        bool woken = true;
        if (reloadCheck_.count() > 0)
            woken = wake_.wait_for(lk, reloadCheck_, wakeUp);
        else
            wake_.wait(lk, wakeUp);
        if (stopping_)
            break;
        if (!woken) {
            // Nothing to write: see whether another program wrote a hive.
            lk.unlock();
            refreshHives(false);
            lk.lock();
            continue;
        }
        // Let a burst of changes settle into one write.
        wake_.wait_for(lk, flushDelay_, [&] { return stopping_; });
        lk.unlock();
        flush();
        lk.lock();
    }
}

bool Machine::flush() {
    {
        std::lock_guard g(mutex_);
        if (std::none_of(hives_.begin(), hives_.end(), [](const Hive& h) { return h.dirty; }))
            return true;
    }
    // Our other processes write only while they hold the lock, so a file they wrote since we
    // read it is a conflict writeHive finds. Waited for outside writeMutex_: changes go on.
    std::lock_guard l(lockMutex_);
    std::string error;
    MachineLockScope machineLock(*lock_, lockWait_, error);
    if (!machineLock.ok()) {
        std::lock_guard g(mutex_);
        messages_.push_back("The registry files were not written: " + error);
        return false;
    }
    bool ok = true;
    for (Hive& hive : hives_)
        ok = writeHive(hive) && ok;
    return ok;
}

void Machine::refuse(Hive& hive, const std::string& why) {
    registry_->setReadOnly(true);
    otherHold_ = true;
    hive.dirty = false;
    hive.refused = true;
    messages_.push_back(hive.file.string() + why);
}

bool Machine::writeHive(Hive& hive) {
    std::lock_guard w(writeMutex_);
    auto lock = registry_->lockForReading();
    FileStamp stamp;
    {
        std::lock_guard g(mutex_);
        if (!hive.dirty)
            return true;
        stamp = hive.stamp;
    }
    constexpr const char* kChanged = " changed on disk since it was read; it was not overwritten, "
                                     "and the machine is now read-only.";
    if (fileStampOf(hive.file) != stamp) {
        std::lock_guard g(mutex_);
        refuse(hive, kChanged);
        return false;
    }
    std::string error;
    if (!saveHiveFile(hive.file, *hive.mount, hive.header, &error, &stamp)) {
        std::lock_guard g(mutex_);
        if (fileStampOf(hive.file) != stamp)
            refuse(hive, kChanged);
        else
            messages_.push_back(hive.file.string() + ": " + error);
        return false;
    }
    std::lock_guard g(mutex_);
    hive.stamp = fileStampOf(hive.file);
    hive.dirty = false;
    return true;
}

bool Machine::checkWineServer() {
    if (!wineServerRunning(dir_))
        return false;
    std::lock_guard g(mutex_);
    if (!wineHold_) {
        wineHold_ = true;
        registry_->setReadOnly(true);
        messages_.push_back("The Wine prefix " + dir_.string() + kWineRunning);
    }
    return true;
}

bool Machine::heldByWine() const {
    std::lock_guard g(mutex_);
    return wineHold_;
}

bool Machine::resumeAfterWine() {
    if (wineServerRunning(dir_))
        return false;
    // Wine's server wrote the hives it changed when it ended: read them first.
    refreshHives(false);
    std::lock_guard g(mutex_);
    wineHold_ = false;
    if (!otherHold_)
        registry_->setReadOnly(false);
    return !otherHold_;
}

void Machine::refreshHives(bool beforeChange) {
    // A read-only machine makes no change: only the background check keeps its view current.
    if (beforeChange && registry_->readOnly())
        return;
    // Wine may have started since the machine opened; its server writes the hives on its own.
    if (beforeChange && checkWineServer())
        return;
    std::lock_guard w(writeMutex_);
    if (watch_)
        watch_->collect(suspect_);
    else
        suspect_.assign(hives_.size(), true);
    for (std::size_t i = 0; i < hives_.size(); ++i) {
        // Before a change only the files the watch names are looked at; in the background all.
        if (beforeChange && !suspect_[i])
            continue;
        suspect_[i] = !refreshHive(hives_[i], beforeChange);
    }
}

bool Machine::refreshHive(Hive& hive, bool beforeChange) {
    const FileStamp now = fileStampOf(hive.file);
    {
        std::lock_guard g(mutex_);
        if (hive.refused || now == hive.stamp)
            return true;
        if (hive.dirty) {
            // Both sides changed: the flush would refuse; refuse before adding to it.
            if (!beforeChange)
                return false;
            refuse(hive, kBothChanged);
            return true;
        }
        if (!beforeChange && now == hive.unreadable)
            return false;
    }
    std::string error;
    const Reload result = reloadHive(hive, error);
    std::lock_guard g(mutex_);
    switch (result) {
    case Reload::Done:
        return true;
    case Reload::Dirty:
        if (!beforeChange)
            return false;
        refuse(hive, kBothChanged);
        return true;
    case Reload::Failed:
        hive.unreadable = now;
        if (!beforeChange)
            return false;
        refuse(hive, " changed on disk and cannot be read again (" + error +
                         "); it was not overwritten, and the machine is now read-only.");
        return true;
    }
    return false;
}

Machine::Reload Machine::reloadHive(Hive& hive, std::string& error) {
    // Read outside the registry lock; a file replaced while it was read is read again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const FileStamp before = fileStampOf(hive.file);
        auto fresh = std::make_shared<RegKey>(hive.mount->name());
        HiveLoadResult loaded = loadHiveFile(hive.file, *fresh);
        if (fileStampOf(hive.file) != before)
            continue;
        if (!loaded.ok) {
            error = loaded.error;
            return Reload::Failed;
        }
        auto lock = registry_->lockForWriting();
        {
            // A change that passed its gate before this reload began is in the tree now.
            std::lock_guard g(mutex_);
            if (hive.dirty)
                return Reload::Dirty;
        }
        registry_->reloadSubtree(*hive.mount, *fresh);
        std::lock_guard g(mutex_);
        hive.stamp = before;
        hive.header = loaded.header;
        return Reload::Done;
    }
    error = "it kept changing while it was read";
    return Reload::Failed;
}

void Machine::addMessage(std::string message) {
    std::lock_guard g(mutex_);
    messages_.push_back(std::move(message));
}

std::vector<std::string> Machine::messages() const {
    std::lock_guard g(mutex_);
    return messages_;
}

bool Machine::create(const fs::path& dir, MachineArch arch, std::string& error) {
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_empty(dir, ec)) {
        error = dir.string() + ": the folder exists and is not empty";
        return false;
    }
    const bool win64 = arch == MachineArch::Win64;
    std::vector<fs::path> folders = {dir / "dosdevices",
                                     dir / ".lumivex",
                                     dir / "drive_c/windows/system32",
                                     dir / "drive_c/Program Files",
                                     dir / "drive_c/ProgramData",
                                     dir / "drive_c/users/Public"};
    if (win64) {
        folders.push_back(dir / "drive_c/windows/syswow64");
        folders.push_back(dir / "drive_c/Program Files (x86)");
    }
    for (const auto& f : folders) {
        fs::create_directories(f, ec);
        if (ec) {
            error = f.string() + ": " + ec.message();
            return false;
        }
    }
    fs::create_directory_symlink("../drive_c", dir / "dosdevices/c:", ec);
    if (ec) {
        error = (dir / "dosdevices/c:").string() + ": " + ec.message();
        return false;
    }
    const std::string archName = win64 ? "win64" : "win32";
    const std::pair<const char*, std::string> hives[] = {
        {"system.reg", "REGISTRY\\Machine"},
        {"user.reg", std::string("REGISTRY\\User\\") + kDefaultSid},
        {"userdef.reg", "REGISTRY\\User\\.Default"},
    };
    for (const auto& [file, relativeTo] : hives) {
        RegKey empty("");
        if (!saveHiveFile(dir / file, empty, HiveHeader{relativeTo, archName}, &error))
            return false;
    }
    return true;
}

} // namespace lx::platform
