#pragma once
// The machine's registry: one key tree rooted at "\Registry" with the mount keys the machine
// loads its hives into ("Machine", "User\<SID>", "User\.Default"), the handles of the Win32
// calls, the five predefined roots, WOW64 views, links, per-handle access rights, change
// notification, and hive saving and replacement.
//
// Thread safety: every operation takes the registry's shared mutex, readers in parallel,
// writers alone. Names are UTF-8 here; the ANSI calls convert at their boundary.

#include "platform/hive/RegTree.h"
#include "platform/registry/ChangeNotifier.h"
#include "platform/registry/FunctionRef.h"
#include "platform/registry/HandleTable.h"
#include "platform/registry/RegistryLock.h"
#include "platform/registry/RegistryViews.h"
#include "platform/win32/WinTypes.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lx::platform {

class Event;
struct ViewChild;

struct RegistryOptions {
    // A 64-bit machine: our 32-bit process sees two registry views.
    bool win64 = false;
    std::string userSid = "S-1-5-21-0-0-0-1000";
    // Every write then fails with ERROR_ACCESS_DENIED.
    bool readOnly = false;
    // The user holds the backup and restore privileges (RegSaveKey, RegReplaceKey).
    bool backupRestorePrivilege = true;
    // Where pending hive replacements are recorded (the machine's ".lumivex" folder).
    // Empty: RegReplaceKey fails with ERROR_NOT_SUPPORTED.
    std::filesystem::path stateFolder;
    // Maps a Windows file path (UTF-8) to a host path. Empty: the text is used as it stands.
    std::function<std::filesystem::path(const std::string& windowsPath)> resolvePath;
};

// Numbers RegQueryInfoKey reports; lengths in characters without the terminating zero.
struct RegKeyInfo {
    std::string className;
    DWORD subKeys = 0;
    DWORD maxSubKeyLen = 0;
    DWORD maxClassLen = 0;
    DWORD values = 0;
    DWORD maxValueNameLen = 0;
    DWORD maxValueLen = 0; // bytes, as stored
    FileTime lastWrite = 0;
};

// One pending RegReplaceKey: at the next open the key's sub-tree is written to `oldFile` and
// replaced by the content of `newFile`. `keyPath` is native, from the tree's root
// ("Registry\User\S-1-5-21-0-0-0-1000"); the files are host paths. `oldSaved`: an interrupted
// application already wrote the old file (it holds the content from before; keep it).
struct PendingReplacement {
    std::string keyPath;
    std::filesystem::path newFile;
    std::filesystem::path oldFile;
    bool oldSaved = false;
};

class Registry {
public:
    explicit Registry(RegistryOptions options = {});
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The registry the Win32 calls answer from. Never null: an empty registry is made on first
    // use when none was installed. Install a machine's registry before its first call.
    static std::shared_ptr<Registry> current();
    static void setCurrent(std::shared_ptr<Registry> registry);
    // current() for the Win32 calls: cheap, the registry held per thread until another is
    // installed. A registry thus lives on in each thread that used it until that thread's
    // next call.
    static Registry& forCall();

    const RegistryOptions& options() const { return options_; }
    bool isWin64() const { return options_.win64; }
    bool readOnly() const { return readOnly_.load(); }
    // The machine turns the registry read-only when a hive changed on disk behind its back.
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // ---- for the machine: the tree, its mount keys and its lock ----
    // Touch the tree only while holding the matching lock; taking the write lock also
    // invalidates the enumeration caches of open handles.
    RegKey& rootKey() { return *root_; }
    RegKey& machineKey() { return *machine_; }         // \Registry\Machine (HKLM)
    RegKey& usersKey() { return *users_; }             // \Registry\User (HKU)
    RegKey& currentUserKey() { return *currentUser_; } // \Registry\User\<SID> (HKCU)
    RegKey& defaultUserKey() { return *defaultUser_; } // \Registry\User\.Default
    std::unique_lock<RegistryLock> lockForWriting();
    std::shared_lock<RegistryLock> lockForReading() const;

    // Called, with the write lock held, after every modification made through the registry's
    // calls, with the key whose values or sub-key list changed (for a deletion: the parent).
    // Changes inside volatile keys are not reported (they are never saved). The listener must
    // not call back into the registry.
    using ChangeListener = std::function<void(const RegKey& changed)>;
    void setChangeListener(ChangeListener listener);
    // Called by RegFlushKey, without any registry lock (the machine writes its dirty hives);
    // false, when a hive could not be written, fails the call with ERROR_REGISTRY_IO_FAILED.
    void setFlushHandler(std::function<bool()> handler);
    // Called before each change is made, without any registry lock: the machine brings hives
    // another program rewrote up to date first, or turns the registry read-only (the change is
    // then refused).
    void setWriteGate(std::function<void()> gate);

    // Brings the sub-tree below `mount` in line with `fresh` (the hive file read again), in
    // place: keys in both keep their objects, so open handles stay valid; keys gone from the file
    // are deleted (their handles fail with ERROR_KEY_DELETED); volatile keys stay, as they never
    // reach a file. Notifications fire as for any change; the change listener is not told (the
    // tree now matches its file). `fresh` is used up. The caller holds lockForWriting().
    void reloadSubtree(RegKey& mount, RegKey& fresh);

    // Fills the volatile key HKLM\SYSTEM\CurrentControlSet\Control\hivelist with REG_SZ values
    // (name: hive key path such as "\REGISTRY\USER\S-1-5-...", data: the file's device path).
    // Missing keys on the way are made (CurrentControlSet as addRuntimeKeys makes it); the
    // hivelist key itself is made volatile.
    void setHiveList(const std::vector<std::pair<std::string, std::string>>& entries);

    // Makes, where missing, the keys every running system has: HKLM\System\CurrentControlSet
    // (a volatile link to ControlSet001 when that exists, as on Windows, else a plain key, as
    // Wine keeps it) and HKEY_CURRENT_CONFIG's key "Hardware Profiles\Current" below it.
    void addRuntimeKeys();

    // Appends replacements with host paths (RegReplaceKey's own entries, and whole-hive restores
    // whose files lie outside every drive). ERROR_NOT_SUPPORTED without a state folder.
    LONG addPendingReplacements(const std::vector<PendingReplacement>& entries);
    // Pending replacements recorded in the state folder, oldest first.
    std::vector<PendingReplacement> pendingReplacements() const;
    // Applies and forgets every pending replacement (the machine calls it once its hives are
    // loaded, before anything else uses the registry). Each is tried once; returns one line per
    // replacement that failed ("<key path>: <reason>").
    std::vector<std::string> applyPendingReplacements();
    // The two steps of one replacement, for a caller that makes each durable before the next:
    // the key's current content to the old file, then the new file's content into the key (in
    // memory, whole or not at all). An empty text, else why it failed.
    std::string saveReplacedContent(const PendingReplacement& r);
    std::string loadReplacement(const PendingReplacement& r);
    // Rewrites the list of pending replacements as a whole, atomically; empty removes it.
    LONG setPendingReplacements(const std::vector<PendingReplacement>& entries);

    // ---- the operations behind the Win32 calls; results are Win32 error codes ----
    LONG openKey(HKEY parent, std::string_view subKey, DWORD options, REGSAM sam, HKEY* result);
    LONG createKey(HKEY parent, std::string_view subKey, std::string_view className, DWORD options,
                   REGSAM sam, HKEY* result, DWORD* disposition);
    LONG closeKey(HKEY key);
    LONG flushKey(HKEY key);
    // Without `measure` only the counts, class and time are filled (no pass over the names);
    // without `withClass` the class is left empty.
    LONG queryInfo(HKEY key, RegKeyInfo& info, bool measure = true, bool withClass = true);
    // Both handles lead to the same stored key (what their native names would show).
    bool sameKey(HKEY a, HKEY b) const;
    // The callbacks run with the registry's read lock held and return the call's result.
    // `name` is the sub-key's name as the handle's view shows it; `key` the sub-key itself.
    LONG enumKey(HKEY key, DWORD index,
                 FunctionRef<LONG(std::string_view name, const RegKey& key)> visit);
    LONG enumValue(HKEY key, DWORD index, FunctionRef<LONG(const RegValue&)> visit);
    LONG queryValue(HKEY key, std::string_view name, FunctionRef<LONG(const RegValue&)> visit);
    LONG setValue(HKEY key, std::string_view name, DWORD type, std::string data);
    LONG deleteValue(HKEY key, std::string_view name);
    // `sam` carries only the view flags (RegDeleteKeyEx).
    LONG deleteKey(HKEY key, std::string_view subKey, REGSAM sam);
    // Deletes the key with its whole sub-tree, sub-keys first (RegDeleteTree; TRegistry's
    // DeleteKey). Keys whose grant lacks DELETE stay, with their parents.
    LONG deleteTree(HKEY key, std::string_view subKey, REGSAM sam);
    LONG saveKey(HKEY key, const std::string& windowsFile);
    LONG replaceKey(HKEY key, std::string_view subKey, const std::string& newWindowsFile,
                    const std::string& oldWindowsFile);
    LONG notifyChange(HKEY key, bool watchSubtree, DWORD filter, std::shared_ptr<Event> event);
    // Copies the source key's values and sub-keys (with their classes, losing nothing of their
    // names) into the target key, adding to what it holds (TRegistry::MoveKey). The source is
    // read as it was before the copy began.
    LONG copyTree(HKEY source, HKEY target);

    // ERROR_SUCCESS for an open handle or one of the five predefined roots, else
    // ERROR_INVALID_HANDLE.
    LONG checkHandle(HKEY key) const;

    // Number of open handles (leak checks in tests and at machine close).
    size_t openHandleCount() const;

private:
    struct KeySide;
    struct OpenKey;
    struct Resolved;

    // A handle's object for the length of one call on this thread, without taking a reference
    // where this thread's handle cache holds one; for calls that look up no other handle.
    struct KeyRef {
        OpenKey* key = nullptr;
        std::shared_ptr<OpenKey> hold;
        explicit operator bool() const { return key != nullptr; }
        OpenKey* operator->() const { return key; }
        OpenKey& operator*() const { return *key; }
    };
    KeyRef readRef(HKEY key, LONG& error) const;
    // The opening steps the key operations share, in this order: the handle's object, the
    // rights the call needs, the write gate (for a change), the registry's lock, the key not
    // deleted. A refused step leaves `rc` set (and traced) and holds nothing.
    template <class Ref, class Lock> struct KeyAccess {
        Ref key;
        Lock lock;
        LONG rc = ERROR_SUCCESS;
        explicit operator bool() const { return rc == ERROR_SUCCESS; }
    };
    using ReadAccess = KeyAccess<KeyRef, std::shared_lock<RegistryLock>>;
    using WatchAccess = KeyAccess<std::shared_ptr<OpenKey>, std::shared_lock<RegistryLock>>;
    using WriteAccess = KeyAccess<std::shared_ptr<OpenKey>, std::unique_lock<RegistryLock>>;
    ReadAccess beginRead(HKEY handle, REGSAM rights, const char* call);
    // A reference the call keeps beyond its return (a watch), under the shared lock.
    WatchAccess beginWatch(HKEY handle, REGSAM rights, const char* call);
    // `argumentError`: the call's own check of its arguments, reported after the rights.
    WriteAccess beginWrite(HKEY handle, REGSAM rights, const char* call,
                           LONG argumentError = ERROR_SUCCESS);
    template <class Access>
    Access beginAccess(Access access, REGSAM rights, bool write, const char* call,
                       LONG argumentError);
    std::shared_ptr<OpenKey> lookup(HKEY key, LONG& error) const;
    // A handle's object, predefined roots included (resolved in the default view).
    std::shared_ptr<OpenKey> acquire(HKEY key, LONG& error) const;
    LONG rootHandle(HKEY key, bool view32, OpenKey& out) const;
    // A predefined root's object, reused until the registry changes; the caller holds the
    // registry's lock (opening from a root walked its whole path anew on every call).
    std::shared_ptr<OpenKey> cachedRoot(HKEY key, bool view32, LONG& error) const;
    bool view32For(REGSAM sam) const;
    // `hint`: where the first component is likely to sit in the base key's sub-key list.
    LONG resolveSide(const KeySide& base, std::span<const std::string_view> parts, bool view32,
                     bool create, bool openLink, DWORD createOptions, std::string_view className,
                     KeySide& out, bool* created, std::atomic<std::uint32_t>* hint = nullptr);
    // The read-only walk: follows `parts` from `start` without creating anything.
    LONG find(const RegKey& start, std::span<const std::string_view> parts, bool openLink,
              std::shared_ptr<RegKey>& out, std::atomic<std::uint32_t>* hint) const;
    LONG walk(std::shared_ptr<RegKey> start, const std::vector<std::string_view>& parts,
              bool create, bool openLink, DWORD createOptions, std::string_view className,
              std::shared_ptr<RegKey>& out, bool* created, int depth);
    LONG followLink(const RegKey& link, std::shared_ptr<RegKey>& out, int depth) const;
    // How many keys lie between the key and its hive's mount key, the key included.
    std::size_t levelsBelowHive(const RegKey& key) const;
    LONG deleteKeys(HKEY key, std::string_view subKey, REGSAM sam, bool tree);
    LONG removeKey(RegKey& victim, bool tree);
    LONG openOrCreate(HKEY parent, std::string_view subKey, DWORD options, REGSAM sam, bool create,
                      std::string_view className, HKEY* result, DWORD* disposition);
    HKEY issue(std::shared_ptr<OpenKey> key);
    std::shared_ptr<const std::vector<ViewChild>> viewChildren(OpenKey& key) const;
    void addView32Children(const KeySide& side, std::vector<ViewChild>& out) const;
    std::vector<RegValue> mergedValues(const OpenKey& key) const;
    // The merged classes key's values without copying them: how many, and the one at `index`.
    std::size_t mergedValueCount(const OpenKey& key) const;
    std::optional<RegValue> mergedValueAt(const OpenKey& key, std::size_t index) const;
    // True when the handle shows its primary key's own sub-key list (no view list needed).
    bool showsOwnSubKeys(const OpenKey& key) const;
    // A change to `key`: wakes notifications and, when `saved` and the key is not volatile,
    // tells the listener.
    void changed(const RegKey& key, DWORD what, bool saved = true);
    std::string applyReplacement(const PendingReplacement& r);
    // HKLM\\System\\CurrentControlSet, made as addRuntimeKeys says when missing.
    std::shared_ptr<RegKey> controlSetLocked();
    std::filesystem::path pendingFile() const;
    // With replaceMutex_ held.
    std::vector<PendingReplacement> readPendingLocked() const;
    LONG writePendingLocked(const std::vector<PendingReplacement>& entries);
    // Runs the write gate; false when the registry is (now) read-only.
    bool mayWrite();
    // One key of reloadSubtree; true when a key below was deleted.
    bool reloadKey(RegKey& into, RegKey& from);
    std::filesystem::path hostPath(const std::string& windowsPath) const;

    RegistryOptions options_;
    std::atomic<bool> readOnly_;
    mutable RegistryLock mutex_;
    std::shared_ptr<RegKey> root_;
    RegKey* machine_;
    RegKey* users_;
    RegKey* currentUser_;
    RegKey* defaultUser_;
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<std::uint64_t> writes_{0}; // any change at all: the root objects' validity
    struct RootSlot {
        std::uint64_t writes = UINT64_MAX;
        std::shared_ptr<OpenKey> key;
        LONG error = ERROR_SUCCESS;
    };
    struct SharedViewList; // a view list with the handle sides it was made for
    mutable std::mutex viewListsMutex_;
    mutable std::vector<SharedViewList> viewLists_;
    mutable size_t nextViewList_ = 0;
    mutable std::mutex rootCacheMutex_;
    mutable RootSlot rootCache_[12]; // predefined root number x view
    ChangeListener listener_;
    std::function<bool()> flushHandler_;
    std::function<void()> writeGate_;
    ChangeNotifier notifier_;

    const std::uint64_t id_; // tells registries apart in the per-thread handle cache
    mutable RegistryLock handlesMutex_;
    HandleTable<OpenKey> handles_;
    std::uintptr_t nextHandle_ = 0x1000;
    mutable std::mutex replaceMutex_;
};

} // namespace lx::platform
