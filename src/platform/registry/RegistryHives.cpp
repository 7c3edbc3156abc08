// Hive-level work of the registry: RegSaveKey, RegReplaceKey and its pending replacements,
// the volatile keys a running system has (hivelist, CurrentControlSet, Hardware Profiles).

#include "platform/hive/HiveText.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryHandles.h"
#include "platform/text/Encoding.h"
#include "platform/text/LineField.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace lx::platform {

namespace {

namespace fs = std::filesystem;

constexpr const char* kPendingFileName = "pending-hive-replacements";

// Link targets are stored as UTF-16LE with no terminating zero.
std::string linkData(std::string_view target) {
    return text::utf16ToBytes(text::utf8ToUtf16(target));
}

// REG_SZ data has a terminating UTF-16 zero. "C:" gives 6 bytes here, while linkData gives 4.
std::string stringData(std::string_view utf8) {
    std::u16string w = text::utf8ToUtf16(utf8);
    w.push_back(u'\0');
    return text::utf16ToBytes(w);
}

// Writes `text` to `file` through a new file renamed over it.
bool writeFileAtomically(const fs::path& file, const std::string& text) {
    fs::path tmp = file;
    tmp += ".new";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << text;
        out.flush();
        if (!out)
            return false;
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    return !ec;
}

} // namespace

fs::path Registry::hostPath(const std::string& windowsPath) const {
    // Windows paths are mapped to host paths through the resolvePath option when one is set;
    // otherwise they are used unchanged.
    if (options_.resolvePath)
        return options_.resolvePath(windowsPath);
    return fs::path(windowsPath);
}

fs::path Registry::pendingFile() const {
    return options_.stateFolder / kPendingFileName;
}

// The checks run in order: privilege, name, handle, target file, then key state. Existing files
// are refused with ERROR_ALREADY_EXISTS, and a missing parent folder gives ERROR_PATH_NOT_FOUND.
LONG Registry::saveKey(HKEY handle, const std::string& windowsFile) {
    if (!options_.backupRestorePrivilege)
        return ERROR_PRIVILEGE_NOT_HELD;
    if (windowsFile.empty())
        return ERROR_INVALID_PARAMETER;
    LONG rc;
    auto key = acquire(handle, rc);
    if (!key)
        return rc;
    const fs::path file = hostPath(windowsFile);
    std::error_code ec;
    if (fs::exists(file, ec))
        return ERROR_ALREADY_EXISTS;
    if (file.has_parent_path() && !fs::is_directory(file.parent_path(), ec))
        return ERROR_PATH_NOT_FOUND;
    // The shared lock keeps the key unchanged while it is written out; the deleted check is made
    // under it.
    std::shared_lock lock(mutex_);
    if (key->deleted())
        return ERROR_KEY_DELETED;
    const RegKey* primary = key->primary();
    if (!primary)
        return ERROR_FILE_NOT_FOUND;
    // The header records the key's path with a leading backslash and whether the registry is
    // 64-bit.
    HiveHeader header{"\\" + primary->path(), options_.win64 ? "win64" : "win32"};
    return saveHiveFile(file, *primary, header) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Nothing in the tree changes here. The replacement is only added to the pending list, which
// applyPendingReplacements applies later.
LONG Registry::replaceKey(HKEY handle, std::string_view subKey, const std::string& newWindowsFile,
                          const std::string& oldWindowsFile) {
    if (!options_.backupRestorePrivilege)
        return ERROR_PRIVILEGE_NOT_HELD;
    if (newWindowsFile.empty() || oldWindowsFile.empty())
        return ERROR_INVALID_PARAMETER;
    if (options_.stateFolder.empty())
        return ERROR_NOT_SUPPORTED;
    if (readOnly())
        return ERROR_ACCESS_DENIED;
    std::vector<std::string_view> parts;
    if (LONG rc = splitSubKey(subKey, parts); rc != ERROR_SUCCESS)
        return rc;
    LONG rc;
    auto base = acquire(handle, rc);
    if (!base)
        return rc;
    std::string keyPath;
    {
        std::shared_lock lock(mutex_);
        if (base->deleted())
            return ERROR_KEY_DELETED;
        std::shared_ptr<RegKey> key;
        // An empty path targets the handle's own key, taken from its primary side.
        if (parts.empty()) {
            if (RegKey* p = base->primary())
                key = p->shared_from_this();
        } else {
            // For a merged key the user's side is tried before the machine's, and the first side
            // that resolves wins.
            for (int i = 0; i < (base->merged ? 2 : 1) && !key; ++i) {
                KeySide side;
                if (resolveSide(base->sides[i], parts, base->view32, false, false, 0, {}, side,
                                nullptr) == ERROR_SUCCESS)
                    key = side.key;
            }
        }
        if (!key)
            return ERROR_FILE_NOT_FOUND;
        // The key's absolute path is recorded, not the handle, so the entry still makes sense
        // after the handle is closed.
        keyPath = key->path();
    }
    PendingReplacement r{keyPath, hostPath(newWindowsFile), hostPath(oldWindowsFile)};
    std::error_code ec;
    if (!fs::is_regular_file(r.newFile, ec))
        return ERROR_FILE_NOT_FOUND;
    // The new file is loaded into a throwaway key only to check that it parses; a bad file gives
    // ERROR_BADDB and is never queued.
    RegKey scratch("scratch");
    if (!loadHiveFile(r.newFile, scratch).ok)
        return ERROR_BADDB;

    return addPendingReplacements({r});
}

namespace {

// Each entry is written as key=, new= and old= lines, then "saved=1" if the old content was
// already saved. Fields are escaped, so a path cannot break a line.
std::string pendingText(const std::vector<PendingReplacement>& entries) {
    std::string text;
    for (const PendingReplacement& r : entries) {
        text += "key=" + text::escapeLineField(r.keyPath) + "\n";
        text += "new=" + text::escapeLineField(r.newFile.string()) + "\n";
        text += "old=" + text::escapeLineField(r.oldFile.string()) + "\n";
        if (r.oldSaved)
            text += "saved=1\n";
    }
    return text;
}

} // namespace

LONG Registry::addPendingReplacements(const std::vector<PendingReplacement>& entries) {
    if (options_.stateFolder.empty())
        return ERROR_NOT_SUPPORTED;
    std::lock_guard guard(replaceMutex_);
    // The read-append-write cycle runs under replaceMutex_, so concurrent adds do not lose each
    // other's entries.
    std::vector<PendingReplacement> all = readPendingLocked();
    all.insert(all.end(), entries.begin(), entries.end());
    return writePendingLocked(all);
}

LONG Registry::setPendingReplacements(const std::vector<PendingReplacement>& entries) {
    if (options_.stateFolder.empty())
        return ERROR_NOT_SUPPORTED;
    std::lock_guard guard(replaceMutex_);
    return writePendingLocked(entries);
}

std::vector<PendingReplacement> Registry::pendingReplacements() const {
    if (options_.stateFolder.empty())
        return {};
    std::lock_guard guard(replaceMutex_);
    return readPendingLocked();
}

// A missing file fails to open, getline fails at once, and an empty list comes back. A key= line
// starts a record, old= completes it, and saved=1 marks the record stored last.
std::vector<PendingReplacement> Registry::readPendingLocked() const {
    std::vector<PendingReplacement> out;
    std::ifstream in(pendingFile(), std::ios::binary);
    std::string line;
    PendingReplacement r;
    while (std::getline(in, line)) {
        if (line.starts_with("key=")) {
            r = PendingReplacement{
                text::unescapeLineField(std::string_view(line).substr(4)), {}, {}};
        } else if (line.starts_with("new=")) {
            r.newFile = text::unescapeLineField(std::string_view(line).substr(4));
        } else if (line.starts_with("old=")) {
            r.oldFile = text::unescapeLineField(std::string_view(line).substr(4));
            // A record with no key= line before its old= line is dropped.
            if (!r.keyPath.empty())
                out.push_back(r);
            r = {};
        } else if (line == "saved=1" && !out.empty()) {
            out.back().oldSaved = true;
        }
    }
    return out;
}

LONG Registry::writePendingLocked(const std::vector<PendingReplacement>& entries) {
    std::error_code ec;
    // An empty list removes the file. Removing a file that does not exist sets no error, so that
    // also counts as success.
    if (entries.empty()) {
        fs::remove(pendingFile(), ec);
        return ec ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
    }
    fs::create_directories(options_.stateFolder, ec);
    return writeFileAtomically(pendingFile(), pendingText(entries)) ? ERROR_SUCCESS
                                                                    : ERROR_ACCESS_DENIED;
}

// The old content is saved first unless an earlier attempt already did so; if saving fails the new
// file is not loaded.
std::string Registry::applyReplacement(const PendingReplacement& r) {
    if (!r.oldSaved)
        if (std::string e = saveReplacedContent(r); !e.empty())
            return e;
    return loadReplacement(r);
}

namespace {

std::string keyPathParts(const std::string& keyPath, std::vector<std::string_view>& parts) {
    // A stored path must begin with a "Registry" component, matched case-insensitively, which is
    // then removed. "Registry\Machine\Software" becomes {"Machine", "Software"}, walked from
    // root_.
    if (splitSubKey(keyPath, parts) != ERROR_SUCCESS || parts.empty() ||
        !text::equalsNoCase(parts.front(), "Registry"))
        return "not a registry key path";
    parts.erase(parts.begin());
    return {};
}

} // namespace

// The walk does not create keys, so a key deleted since the request was queued fails here.
std::string Registry::saveReplacedContent(const PendingReplacement& r) {
    std::vector<std::string_view> parts;
    if (std::string e = keyPathParts(r.keyPath, parts); !e.empty())
        return e;
    // The write lock: no change may slip in between the old file and the new content.
    auto lock = lockForWriting();
    std::shared_ptr<RegKey> key;
    if (walk(root_, parts, false, true, 0, {}, key, nullptr, 0) != ERROR_SUCCESS)
        return "the key does not exist";
    std::string error;
    const HiveHeader header{"\\" + r.keyPath, options_.win64 ? "win64" : "win32"};
    // The current content goes to the old file first; without it nothing is replaced.
    if (!saveHiveFile(r.oldFile, *key, header, &error))
        return "cannot write " + r.oldFile.string() + ": " + error;
    return {};
}

std::string Registry::loadReplacement(const PendingReplacement& r) {
    std::vector<std::string_view> parts;
    if (std::string e = keyPathParts(r.keyPath, parts); !e.empty())
        return e;
    auto lock = lockForWriting();
    std::shared_ptr<RegKey> key;
    if (walk(root_, parts, false, true, 0, {}, key, nullptr, 0) != ERROR_SUCCESS)
        return "the key does not exist";
    // The new file's content is loaded into the existing key under the write lock taken just
    // above.
    HiveLoadResult loaded = loadHiveFile(r.newFile, *key);
    if (!loaded.ok)
        return "cannot load " + r.newFile.string() + ": " + loaded.error;
    key->lastWrite = fileTimeNow();
    // After the load the generation count goes up, the notifier is told keys were deleted, and
    // watchers of the key are notified of name and value changes.
    ++generation_;
    notifier_.keysDeleted();
    changed(*key, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET);
    return {};
}

std::vector<std::string> Registry::applyPendingReplacements() {
    std::vector<std::string> errors;
    // Every entry is tried even when an earlier one fails. Errors come back as "<keyPath>:
    // <message>".
    const auto pending = pendingReplacements();
    for (const auto& r : pending)
        if (std::string e = applyReplacement(r); !e.empty())
            errors.push_back(r.keyPath + ": " + e);
    // The pending file is removed whenever there were entries, including failed ones, so a failed
    // replacement is not tried again.
    if (!pending.empty()) {
        std::lock_guard guard(replaceMutex_);
        std::error_code ec;
        fs::remove(pendingFile(), ec);
    }
    return errors;
}

std::shared_ptr<RegKey> Registry::controlSetLocked() {
    const std::vector<std::string_view> system{"System"};
    std::shared_ptr<RegKey> sys;
    if (walk(machine_->shared_from_this(), system, true, false, 0, {}, sys, nullptr, 0) !=
        ERROR_SUCCESS)
        return nullptr;
    // When CurrentControlSet is absent and ControlSet001 exists, a volatile link to it is made.
    // Otherwise a plain key of that name is made.
    if (!sys->findSubKey("CurrentControlSet")) {
        // Windows links it to the control set in use; Wine keeps a plain key of that name.
        std::shared_ptr<RegKey> made;
        if (sys->findSubKey("ControlSet001")) {
            if (walk(sys, {"CurrentControlSet"}, true, true,
                     REG_OPTION_VOLATILE | REG_OPTION_CREATE_LINK, {}, made, nullptr,
                     0) == ERROR_SUCCESS)
                made->setValue("SymbolicLinkValue", REG_LINK,
                               linkData("\\Registry\\Machine\\System\\ControlSet001"));
        } else {
            walk(sys, {"CurrentControlSet"}, true, false, 0, {}, made, nullptr, 0);
        }
    }
    std::shared_ptr<RegKey> set;
    // The final walk fetches CurrentControlSet whichever way it was made above. nullptr means it
    // could not be reached.
    if (walk(sys, {"CurrentControlSet"}, false, false, 0, {}, set, nullptr, 0) != ERROR_SUCCESS)
        return nullptr;
    return set;
}

void Registry::addRuntimeKeys() {
    auto lock = lockForWriting();
    if (auto set = controlSetLocked()) {
        std::shared_ptr<RegKey> current;
        // Makes sure "Hardware Profiles\Current" exists under the control set; the result is not
        // checked.
        walk(set, {"Hardware Profiles", "Current"}, true, false, 0, {}, current, nullptr, 0);
    }
}

void Registry::setHiveList(const std::vector<std::pair<std::string, std::string>>& entries) {
    auto lock = lockForWriting();
    std::shared_ptr<RegKey> set = controlSetLocked();
    std::shared_ptr<RegKey> control, hivelist;
    if (!set || walk(set, {"Control"}, true, false, 0, {}, control, nullptr, 0) != ERROR_SUCCESS)
        return;
    // hivelist is made volatile when it is created here. A stored hivelist keeps its stored state,
    // and only its values are marked volatile.
    if (walk(control, {"hivelist"}, true, false, REG_OPTION_VOLATILE, {}, hivelist, nullptr, 0) !=
        ERROR_SUCCESS)
        return;
    // A Wine prefix stores the key; the values are still this run's own and never saved, and
    // the stored key keeps its time.
    if (!hivelist->isVolatile)
        hivelist->valuesVolatile = true;
    // The old values are cleared first, so names missing from `entries` disappear. Each device
    // string is stored as REG_SZ with its terminating zero.
    hivelist->clearValues();
    for (const auto& [name, device] : entries)
        hivelist->setValue(name, REG_SZ, stringData(device));
    // Only a volatile hivelist gets a new write time; a stored one keeps its time, as the comment
    // above says.
    if (hivelist->isVolatile)
        hivelist->lastWrite = fileTimeNow();
    changed(*hivelist, REG_NOTIFY_CHANGE_LAST_SET, false);
}

} // namespace lx::platform
