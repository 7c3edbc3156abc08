#include "SystemRestore/RestorePointStore.h"

#include "platform/hive/HiveText.h"
#include "platform/machine/LeftoverFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace lx::systemrestore {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPointFile = "point";
constexpr const char* kLastSequenceFile = "last-sequence";

// One process may hold several stores over the same machine; their folders are changed one at
// a time.
std::mutex& storeMutex() {
    static std::mutex m;
    return m;
}

std::optional<std::int64_t> sequenceOf(const std::string& text) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || v <= 0)
        return std::nullopt;
    return v;
}

bool validType(int type) {
    switch (type) {
    case 0:
    case 1:
    case 6:
    case 7:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
        return true;
    default:
        return false;
    }
}

} // namespace

RestorePointStore::RestorePointStore(fs::path machineDir,
                                     std::shared_ptr<platform::Registry> registry, bool enabled)
    : machineDir_(std::move(machineDir)), registry_(std::move(registry)), enabled_(enabled) {}

fs::path RestorePointStore::folder() const {
    return machineDir_ / ".lumivex" / "restore";
}

fs::path RestorePointStore::pointFolder(std::int64_t sequence) const {
    return folder() / std::to_string(sequence);
}

LONG RestorePointStore::checkUsable() const {
    if (!enabled_)
        return ERROR_SERVICE_DISABLED;
    if (!registry_)
        return ERROR_NOT_READY;
    return ERROR_SUCCESS;
}

std::int64_t RestorePointStore::nextSequence() {
    // Numbers are never given twice, also after the newest point was removed.
    std::int64_t last = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder(), ec))
        if (auto n = sequenceOf(entry.path().filename().string()))
            last = std::max(last, *n);
    {
        std::ifstream in(folder() / kLastSequenceFile);
        std::string text;
        std::getline(in, text);
        if (auto n = sequenceOf(text))
            last = std::max(last, *n);
    }
    const std::int64_t next = last + 1;
    // Replaced whole, so a reader in another process never sees it empty.
    fs::path temp = folder() / (std::string(platform::kPartialRestorePointPrefix) +
                                std::to_string(::getpid()) + "-" + kLastSequenceFile);
    {
        std::ofstream out(temp, std::ios::trunc);
        out << next << "\n";
    }
    fs::rename(temp, folder() / kLastSequenceFile, ec);
    return next;
}

LONG RestorePointStore::begin(const std::string& description, int type, std::int64_t& sequence) {
    sequence = 0;
    if (LONG rc = checkUsable(); rc != ERROR_SUCCESS)
        return rc;
    if (!validType(type) || type == kCancelledOperation)
        return ERROR_INVALID_DATA;

    // The copies must hold everything written so far.
    registry_->flushKey(HKEY_LOCAL_MACHINE);
    registry_->flushKey(HKEY_USERS);

    std::lock_guard guard(storeMutex());
    std::error_code ec;
    fs::create_directories(folder(), ec);
    if (ec)
        return ERROR_ACCESS_DENIED;
    // The point is made in a folder of this process's own and gets its number only when whole:
    // another process making a point at the same time never shares a folder with this one.
    static std::atomic<unsigned> counter{0};
    fs::path dir;
    for (;;) {
        dir = folder() / (std::string(platform::kPartialRestorePointPrefix) +
                          std::to_string(::getpid()) + "-" + std::to_string(counter++));
        if (::mkdir(dir.c_str(), 0755) == 0)
            break;
        if (errno != EEXIST)
            return ERROR_ACCESS_DENIED;
    }
    auto fail = [&dir] {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        return ERROR_ACCESS_DENIED;
    };

    const std::string arch = registry_->isWin64() ? "win64" : "win32";
    const platform::HiveHeader headers[] = {
        {"REGISTRY\\Machine", arch},
        {"REGISTRY\\User\\" + registry_->options().userSid, arch},
        {"REGISTRY\\User\\.Default", arch},
    };
    for (std::size_t i = 0; i < std::size(kHiveFiles); ++i) {
        const fs::path live = machineDir_ / kHiveFiles[i];
        if (fs::exists(live, ec)) {
            fs::copy_file(live, dir / kHiveFiles[i], fs::copy_options::overwrite_existing, ec);
            if (ec)
                return fail();
        } else {
            // A hive without a file is empty; restoring must empty it again.
            platform::RegKey empty("");
            if (!platform::saveHiveFile(dir / kHiveFiles[i], empty, headers[i]))
                return fail();
        }
    }

    RestorePointRecord record;
    record.description = description;
    record.type = type;
    record.eventType = kBeginSystemChange;
    record.creationTime = wmiTimeNow();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::int64_t seq = nextSequence();
        record.sequence = seq;
        if (!writeRestorePointRecord(dir / kPointFile, record))
            return fail();
        // Making the numbered folder claims the number; the whole point then replaces it.
        const fs::path claimed = pointFolder(seq);
        if (::mkdir(claimed.c_str(), 0755) != 0) {
            if (errno == EEXIST)
                continue;
            return fail();
        }
        if (::rename(dir.c_str(), claimed.c_str()) != 0) {
            ::rmdir(claimed.c_str());
            return fail();
        }
        sequence = seq;
        return ERROR_SUCCESS;
    }
    return fail();
}

LONG RestorePointStore::end(std::int64_t sequence) {
    if (LONG rc = checkUsable(); rc != ERROR_SUCCESS)
        return rc;
    std::lock_guard guard(storeMutex());
    const fs::path file = pointFolder(sequence) / kPointFile;
    auto record = sequence > 0 ? readRestorePointRecord(file) : std::nullopt;
    if (!record)
        return ERROR_INVALID_DATA;
    record->eventType = kEndSystemChange;
    return writeRestorePointRecord(file, *record) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RestorePointStore::list(std::vector<RestorePointRecord>& points) const {
    points.clear();
    if (LONG rc = checkUsable(); rc != ERROR_SUCCESS)
        return rc;
    std::lock_guard guard(storeMutex());
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder(), ec)) {
        auto seq = sequenceOf(entry.path().filename().string());
        if (!seq)
            continue;
        // A point whose description was never written (a crash while copying) is no point;
        // nor is one whose file disagrees with its folder.
        auto record = readRestorePointRecord(entry.path() / kPointFile);
        if (record && record->sequence == *seq)
            points.push_back(std::move(*record));
    }
    std::sort(points.begin(), points.end(),
              [](const auto& a, const auto& b) { return a.sequence < b.sequence; });
    return ERROR_SUCCESS;
}

bool RestorePointStore::referencedByPending(const fs::path& pointDir) const {
    for (const auto& p : registry_->pendingReplacements())
        if (p.newFile.parent_path() == pointDir || p.oldFile.parent_path() == pointDir)
            return true;
    return false;
}

LONG RestorePointStore::remove(std::int64_t sequence) {
    if (LONG rc = checkUsable(); rc != ERROR_SUCCESS)
        return rc;
    std::lock_guard guard(storeMutex());
    const fs::path dir = pointFolder(sequence);
    std::error_code ec;
    if (sequence <= 0 || !fs::is_directory(dir, ec))
        return ERROR_INVALID_DATA;
    if (referencedByPending(dir))
        return ERROR_SHARING_VIOLATION;
    fs::remove_all(dir, ec);
    return ec ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

LONG RestorePointStore::scheduleRestore(std::int64_t sequence) {
    if (LONG rc = checkUsable(); rc != ERROR_SUCCESS)
        return rc;
    if (registry_->readOnly())
        return ERROR_ACCESS_DENIED;
    const fs::path source = pointFolder(sequence);
    {
        std::lock_guard guard(storeMutex());
        if (sequence <= 0 || !readRestorePointRecord(source / kPointFile))
            return ERROR_INVALID_DATA;
        // A damaged copy would fail at the restart, after the machine went down for it.
        for (const char* hive : kHiveFiles) {
            platform::RegKey scratch("scratch");
            if (!platform::loadHiveFile(source / hive, scratch).ok)
                return ERROR_BADDB;
        }
    }

    std::int64_t undo = 0;
    if (LONG rc = begin("Restore Operation", kRestoreOperation, undo); rc != ERROR_SUCCESS)
        return rc;
    if (LONG rc = end(undo); rc != ERROR_SUCCESS)
        return rc;
    const fs::path undoDir = pointFolder(undo);

    std::vector<platform::PendingReplacement> entries;
    {
        auto lock = registry_->lockForReading();
        platform::RegKey* mounts[] = {&registry_->machineKey(), &registry_->currentUserKey(),
                                      &registry_->defaultUserKey()};
        for (std::size_t i = 0; i < std::size(kHiveFiles); ++i)
            // At the restart the state being replaced goes over the undo point's copy.
            entries.push_back({mounts[i]->path(), source / kHiveFiles[i], undoDir / kHiveFiles[i]});
    }
    std::lock_guard guard(storeMutex());
    return registry_->addPendingReplacements(entries);
}

} // namespace lx::systemrestore
