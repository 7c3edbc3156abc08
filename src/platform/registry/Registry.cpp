// The registry's tree, handles and path resolution (roots, views, links).

#include "platform/registry/Registry.h"

#include "platform/registry/KernelObjects.h"
#include "platform/registry/RefusalTrace.h"
#include "platform/registry/RegistryHandles.h"
#include "platform/text/Encoding.h"

#include <algorithm>

namespace lx::platform {

namespace {

using text::equalsNoCase;

constexpr int kMaxLinkDepth = 16;
constexpr size_t kMaxKeyNameChars = 255;
constexpr REGSAM kViewFlags = KEY_WOW64_64KEY | KEY_WOW64_32KEY;
constexpr REGSAM kGenericRead = 0x80000000;
constexpr REGSAM kGenericWrite = 0x40000000;
constexpr REGSAM kGenericExecute = 0x20000000;
constexpr REGSAM kGenericAll = 0x10000000;

// The rights a request asks for, generic rights mapped and the view flags removed.
REGSAM requestedRights(REGSAM sam, REGSAM granted) {
    REGSAM r = sam & ~kViewFlags;
    if (r & kGenericRead)
        r = (r & ~kGenericRead) | KEY_READ;
    if (r & kGenericWrite)
        r = (r & ~kGenericWrite) | KEY_WRITE;
    if (r & kGenericExecute)
        r = (r & ~kGenericExecute) | KEY_EXECUTE;
    if (r & kGenericAll)
        r = (r & ~kGenericAll) | KEY_ALL_ACCESS;
    if (r & MAXIMUM_ALLOWED)
        r = (r & ~MAXIMUM_ALLOWED) | granted;
    return r;
}

std::atomic<std::shared_ptr<Registry>>& currentSlot() {
    static std::atomic<std::shared_ptr<Registry>> slot;
    return slot;
}

// Counts installations, so that each thread's cached registry notices a new one.
std::atomic<std::uint64_t> installations{1};
std::atomic<std::uint64_t> registryIds{1};

// The handles this thread looked up last, by handle value. Handle values are never reused and
// a closed handle's object says so, so an entry stays right for as long as it is kept.
struct HandleCache {
    struct Entry {
        std::uint64_t registry = 0;
        HKEY key = nullptr;
        std::shared_ptr<void> object;
    };
    // A walk uses its handle and those of the keys above it, in turn.
    static constexpr std::size_t kEntries = 16;
    Entry entries[kEntries];
    Entry& slot(HKEY key) {
        return entries[(reinterpret_cast<std::uintptr_t>(key) >> 2) % kEntries];
    }
};
thread_local HandleCache handleCache;

constexpr size_t kNotOnPath = static_cast<size_t>(-1);

// How many components of `path` lead from `root` to `key` when walking them ends at `key` (no
// link or deleted key on the way), else kNotOnPath.
size_t depthOnPath(const RegKey& key, views::Parts path, const RegKey* root) {
    size_t depth = 0;
    const RegKey* k = &key;
    for (; k && k != root; k = k->parent())
        ++depth;
    if (!k || depth > path.size())
        return kNotOnPath;
    k = &key;
    for (size_t i = depth; i-- > 0;) {
        if (k->isLink || k->deleted() || !equalsNoCase(k->name(), path[i]))
            return kNotOnPath;
        k = k->parent();
    }
    return depth;
}

bool isMachineSoftware(views::Parts p) {
    return p.size() == 2 && equalsNoCase(p[0], "Machine") && equalsNoCase(p[1], "Software");
}

// The sub-key of that name, looked for first where `hint` says and then by its name order;
// `hint` then points after it.
RegKey* findChild(const RegKey& key, std::string_view name, std::atomic<std::uint32_t>& hint) {
    const SubKeyList& subs = key.subKeys();
    const std::uint32_t h = hint.load(std::memory_order_relaxed);
    if (h < subs.size() && equalsNoCase(subs[h]->name(), name)) {
        hint.store(h + 1, std::memory_order_relaxed);
        return subs[h].get();
    }
    std::size_t lo = 0, hi = subs.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (text::compareNoCase(subs[mid]->name(), name) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < subs.size() && equalsNoCase(subs[lo]->name(), name)) {
        hint.store(static_cast<std::uint32_t>(lo + 1), std::memory_order_relaxed);
        return subs[lo].get();
    }
    return nullptr;
}

} // namespace

namespace {

// Any list of name views: the caller's vector or the views' fixed-size list.
template <class Parts> LONG splitInto(std::string_view subKey, Parts& parts) {
    parts.clear();
    if (subKey.empty())
        return ERROR_SUCCESS;
    if (subKey.front() == '\\')
        return ERROR_BAD_PATHNAME;
    if (subKey.back() == '\\')
        subKey.remove_suffix(1);
    while (true) {
        auto cut = subKey.find('\\');
        auto part = subKey.substr(0, cut);
        if (part.empty())
            return ERROR_BAD_PATHNAME;
        parts.push_back(part);
        if (cut == std::string_view::npos)
            break;
        subKey.remove_prefix(cut + 1);
    }
    return ERROR_SUCCESS;
}

} // namespace

LONG splitSubKey(std::string_view subKey, std::vector<std::string_view>& parts) {
    return splitInto(subKey, parts);
}

LONG splitSubKey(std::string_view subKey, views::PartList& parts) {
    return splitInto(subKey, parts);
}

DWORD ansiLength(std::string_view utf8) {
    DWORD n = 0;
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80;
    return n;
}

DWORD ansiSize(std::string_view utf8) {
    return text::ansiIsUtf8() ? static_cast<DWORD>(utf8.size()) : ansiLength(utf8);
}

Registry::Registry(RegistryOptions options)
    : options_(std::move(options)), readOnly_(options_.readOnly), id_(registryIds++) {
    if (options_.userSid.empty())
        options_.userSid = "S-1-5-21-0-0-0-1000";
    root_ = std::make_shared<RegKey>("Registry");
    machine_ = &root_->addSubKey("Machine");
    users_ = &root_->addSubKey("User");
    currentUser_ = &users_->addSubKey(options_.userSid);
    defaultUser_ = &users_->addSubKey(".Default");
    const FileTime now = fileTimeNow();
    for (RegKey* k : {root_.get(), machine_, users_, currentUser_, defaultUser_})
        k->lastWrite = now;
}

Registry::~Registry() = default;

std::shared_ptr<Registry> Registry::current() {
    auto r = currentSlot().load();
    if (r)
        return r;
    auto fresh = std::make_shared<Registry>();
    std::shared_ptr<Registry> expected;
    if (currentSlot().compare_exchange_strong(expected, fresh))
        return fresh;
    return expected;
}

void Registry::setCurrent(std::shared_ptr<Registry> registry) {
    currentSlot().store(std::move(registry));
    ++installations;
}

Registry& Registry::forCall() {
    thread_local std::uint64_t seen = 0;
    thread_local std::shared_ptr<Registry> held;
    const auto now = installations.load(std::memory_order_acquire);
    if (seen != now || !held) {
        held = current();
        seen = now;
    }
    return *held;
}

std::unique_lock<RegistryLock> Registry::lockForWriting() {
    std::unique_lock lock(mutex_);
    ++generation_;
    ++writes_;
    return lock;
}

std::shared_lock<RegistryLock> Registry::lockForReading() const {
    return std::shared_lock(mutex_);
}

void Registry::setChangeListener(ChangeListener listener) {
    std::unique_lock lock(mutex_);
    listener_ = std::move(listener);
}

void Registry::setFlushHandler(std::function<bool()> handler) {
    std::unique_lock lock(mutex_);
    flushHandler_ = std::move(handler);
}

size_t Registry::openHandleCount() const {
    std::shared_lock lock(handlesMutex_);
    return handles_.size();
}

LONG Registry::checkHandle(HKEY key) const {
    if (isPredefined(key)) {
        // HKEY_PERFORMANCE_DATA and HKEY_DYN_DATA are not served.
        const bool served = key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER ||
                            key == HKEY_LOCAL_MACHINE || key == HKEY_USERS ||
                            key == HKEY_CURRENT_CONFIG;
        return served ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    }
    LONG rc;
    return lookup(key, rc) ? ERROR_SUCCESS : rc;
}

bool Registry::view32For(REGSAM sam) const {
    return options_.win64 && !(sam & KEY_WOW64_64KEY);
}

void Registry::changed(const RegKey& key, DWORD what, bool saved) {
    ++writes_;
    if (what & REG_NOTIFY_CHANGE_NAME)
        ++generation_;
    notifier_.changed(key, what);
    if (!saved)
        return;
    for (const RegKey* k = &key; k; k = k->parent())
        if (k->isVolatile)
            return;
    if (listener_)
        listener_(key);
}

HKEY Registry::issue(std::shared_ptr<OpenKey> key) {
    std::unique_lock lock(handlesMutex_);
    const auto value = nextHandle_;
    nextHandle_ += 4;
    const HKEY handle = reinterpret_cast<HKEY>(value);
    // The opening thread is the one that uses a handle next.
    handleCache.slot(handle) = HandleCache::Entry{id_, handle, key};
    handles_.insert(value, std::move(key));
    return handle;
}

Registry::KeyRef Registry::readRef(HKEY key, LONG& error) const {
    KeyRef ref;
    if (isPredefined(key)) {
        std::shared_lock lock(mutex_);
        ref.hold = cachedRoot(key, view32For(0), error);
        ref.key = ref.hold.get();
        return ref;
    }
    error = ERROR_SUCCESS;
    HandleCache::Entry& cached = handleCache.slot(key);
    if (!(cached.registry == id_ && cached.key == key && cached.object)) {
        // Fills the entry, which then holds the object for the call.
        if (!lookup(key, error))
            return ref;
    }
    auto* object = static_cast<OpenKey*>(cached.object.get());
    if (object->closed.load(std::memory_order_acquire)) {
        cached = HandleCache::Entry{};
        error = ERROR_INVALID_HANDLE;
        return ref;
    }
    ref.key = object;
    return ref;
}

bool Registry::sameKey(HKEY a, HKEY b) const {
    LONG error = ERROR_SUCCESS;
    const auto x = lookup(a, error);
    const auto y = x ? lookup(b, error) : nullptr;
    if (!x || !y || x->merged != y->merged)
        return false;
    for (int i = 0; i < (x->merged ? 2 : 1); ++i)
        if (x->sides[i].key != y->sides[i].key)
            return false;
    return x->primary() != nullptr;
}

std::shared_ptr<Registry::OpenKey> Registry::lookup(HKEY key, LONG& error) const {
    error = ERROR_SUCCESS;
    // Walks call on a few handles many times over: the table and its lock only on a miss.
    HandleCache::Entry& cached = handleCache.slot(key);
    if (cached.registry == id_ && cached.key == key && cached.object) {
        auto object = std::static_pointer_cast<OpenKey>(cached.object);
        if (!object->closed.load(std::memory_order_acquire))
            return object;
        cached = HandleCache::Entry{};
        error = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    std::shared_lock lock(handlesMutex_);
    const std::shared_ptr<OpenKey>* found = handles_.find(reinterpret_cast<std::uintptr_t>(key));
    if (!found) {
        error = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    cached = HandleCache::Entry{id_, key, *found};
    return *found;
}

LONG Registry::followLink(const RegKey& link, std::shared_ptr<RegKey>& out, int depth) const {
    if (depth > kMaxLinkDepth)
        return ERROR_BADKEY;
    const auto v = link.findValue("SymbolicLinkValue");
    if (!v || v->type() != REG_LINK)
        return ERROR_FILE_NOT_FOUND;
    std::string target = text::utf16ToUtf8(text::bytesToUtf16(v->data()));
    while (!target.empty() && target.back() == '\0')
        target.pop_back();
    constexpr std::string_view prefix = "\\Registry\\";
    if (target.size() <= prefix.size() || !equalsNoCase(target.substr(0, prefix.size()), prefix))
        return ERROR_FILE_NOT_FOUND;
    std::vector<std::string_view> parts;
    if (splitSubKey(std::string_view(target).substr(prefix.size()), parts) != ERROR_SUCCESS)
        return ERROR_FILE_NOT_FOUND;
    // Links are only followed, never created through, so the walk is read-only.
    return const_cast<Registry*>(this)->walk(root_, parts, false, false, 0, {}, out, nullptr,
                                             depth + 1);
}

std::size_t Registry::levelsBelowHive(const RegKey& key) const {
    std::size_t levels = 0;
    for (const RegKey* k = &key;
         k->parent() && k->parent() != root_.get() && k->parent() != users_ && k != users_;
         k = k->parent())
        ++levels;
    return levels;
}

LONG Registry::walk(std::shared_ptr<RegKey> start, const std::vector<std::string_view>& parts,
                    bool create, bool openLink, DWORD createOptions, std::string_view className,
                    std::shared_ptr<RegKey>& out, bool* created, int depth) {
    std::shared_ptr<RegKey> cur = std::move(start);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (cur->deleted())
            return ERROR_KEY_DELETED;
        const bool last = i + 1 == parts.size();
        RegKey* child = cur->findSubKey(parts[i]);
        bool madeHere = false;
        if (!child) {
            if (!create)
                return ERROR_FILE_NOT_FOUND;
            if (cur == root_ || cur.get() == users_)
                return ERROR_ACCESS_DENIED; // hives are mounted here, not created
            if (parts[i].size() > kMaxKeyNameChars && ansiLength(parts[i]) > kMaxKeyNameChars)
                return ERROR_INVALID_PARAMETER;
            if (!(cur->grantedAccess & KEY_CREATE_SUB_KEY))
                return ERROR_ACCESS_DENIED;
            if (levelsBelowHive(*cur) >= kMaxKeyDepth)
                return ERROR_INVALID_PARAMETER;
            const bool isVolatile = createOptions & REG_OPTION_VOLATILE;
            if (cur->isVolatile && !isVolatile)
                return ERROR_CHILD_MUST_BE_VOLATILE;
            child = &cur->addSubKey(parts[i]);
            madeHere = true;
            const FileTime now = fileTimeNow();
            child->lastWrite = now;
            child->isVolatile = isVolatile;
            if (last) {
                child->setClassName(std::string(className));
                child->isLink = createOptions & REG_OPTION_CREATE_LINK;
                if (created)
                    *created = true;
            }
            cur->lastWrite = now;
            changed(*cur, REG_NOTIFY_CHANGE_NAME, !isVolatile);
        }
        // A link made by this very call has no target yet: the caller gets the link itself.
        if (child->isLink && !(last && (openLink || madeHere))) {
            std::shared_ptr<RegKey> target;
            if (LONG rc = followLink(*child, target, depth); rc != ERROR_SUCCESS)
                return rc;
            cur = std::move(target);
        } else {
            cur = child->shared_from_this();
        }
    }
    if (cur->deleted())
        return ERROR_KEY_DELETED;
    out = std::move(cur);
    return ERROR_SUCCESS;
}

LONG Registry::find(const RegKey& start, std::span<const std::string_view> parts, bool openLink,
                    std::shared_ptr<RegKey>& out, std::atomic<std::uint32_t>* hint) const {
    // As walk() without creating, holding a reference only where a link leads elsewhere.
    const RegKey* cur = &start;
    std::shared_ptr<RegKey> held;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (cur->deleted())
            return ERROR_KEY_DELETED;
        const bool last = i + 1 == parts.size();
        RegKey* child =
            i == 0 && hint ? findChild(*cur, parts[i], *hint) : cur->findSubKey(parts[i]);
        if (!child)
            return ERROR_FILE_NOT_FOUND;
        if (child->isLink && !(last && openLink)) {
            std::shared_ptr<RegKey> target;
            if (LONG rc = followLink(*child, target, 0); rc != ERROR_SUCCESS)
                return rc;
            held = std::move(target);
            cur = held.get();
        } else {
            cur = child;
        }
    }
    if (cur->deleted())
        return ERROR_KEY_DELETED;
    out =
        held && held.get() == cur ? std::move(held) : const_cast<RegKey*>(cur)->shared_from_this();
    return ERROR_SUCCESS;
}

LONG Registry::resolveSide(const KeySide& base, std::span<const std::string_view> parts,
                           bool view32, bool create, bool openLink, DWORD createOptions,
                           std::string_view className, KeySide& out, bool* created,
                           std::atomic<std::uint32_t>* hint) {
    out.view32 = view32;
    views::joinInto(out.logical, base.logical, parts);
    out.key.reset();
    out.missingAt = UINT64_MAX;
    out.classesAtKey = false;
    auto walkFrom = [&](const std::shared_ptr<RegKey>& start, views::Parts path,
                        std::atomic<std::uint32_t>* startHint) -> LONG {
        if (!create)
            return find(*start, path, openLink, out.key, startHint);
        const std::vector<std::string_view> steps(path.begin(), path.end());
        return walk(start, steps, create, openLink, createOptions, className, out.key, created, 0);
    };
    const bool sameRules = !options_.win64 || (base.stable && base.view32 == view32);
    const std::uint64_t writes = writes_.load();
    if (base.key && sameRules) {
        // Below a stable key everything is stable: only the first steps need the rules.
        out.stable = true;
        const LONG rc = walkFrom(base.key, parts, hint);
        if (rc == ERROR_FILE_NOT_FOUND)
            out.missingAt = writes;
        return rc;
    }
    if (!base.key && sameRules && !create && base.missingAt == writes) {
        // Below a path found missing since the last change: missing too.
        out.stable = true;
        out.missingAt = writes;
        return ERROR_FILE_NOT_FOUND;
    }
    if (base.classesAtKey && base.view32 == view32 && !create && !parts.empty() &&
        !base.key->deleted() && (!view32 || !views::isRedirectedClass(parts[0]))) {
        // Below a Classes key the path only extends the key's own place.
        out.stable = true;
        const LONG rc = find(*base.key, parts, openLink, out.key, hint);
        if (rc == ERROR_FILE_NOT_FOUND)
            out.missingAt = writes;
        return rc;
    }
    views::PartList logical;
    views::splitJoined(out.logical, logical);
    out.stable = !options_.win64 || base.stable || views::stableBelow(logical);
    views::PartList real;
    if (view32)
        views::redirect32(logical, real);
    const views::Parts path = view32 ? real.parts() : logical.parts();
    // Where the path leads through the base key itself, go on from there rather than from the
    // tree's root.
    const size_t through = base.key ? depthOnPath(*base.key, path, root_.get()) : kNotOnPath;
    LONG rc = through != kNotOnPath ? walkFrom(base.key, path.subspan(through), hint)
                                    : walkFrom(root_, path, nullptr);
    // A machine without a 32-bit branch yet: the 32-bit HKLM\Software is the native one.
    if (rc == ERROR_FILE_NOT_FOUND && view32 && isMachineSoftware(logical))
        rc = find(*root_, logical, openLink, out.key, nullptr);
    if (rc == ERROR_FILE_NOT_FOUND)
        out.missingAt = writes;
    out.classesAtKey = rc == ERROR_SUCCESS && views::isClassesKey(logical) &&
                       depthOnPath(*out.key, path, root_.get()) == path.size();
    return rc;
}

LONG Registry::rootHandle(HKEY key, bool view32, OpenKey& out) const {
    std::vector<std::string_view> paths[2];
    if (key == HKEY_LOCAL_MACHINE) {
        paths[0] = {"Machine"};
    } else if (key == HKEY_USERS) {
        paths[0] = {"User"};
    } else if (key == HKEY_CURRENT_USER) {
        paths[0] = {"User", options_.userSid};
    } else if (key == HKEY_CURRENT_CONFIG) {
        paths[0] = {"Machine", "System", "CurrentControlSet", "Hardware Profiles", "Current"};
    } else if (key == HKEY_CLASSES_ROOT) {
        out.merged = true;
        paths[0] = {"User", options_.userSid, "Software", "Classes"};
        paths[1] = {"Machine", "Software", "Classes"};
    } else {
        return ERROR_INVALID_HANDLE;
    }
    out.access = KEY_ALL_ACCESS;
    out.view32 = view32;
    out.protectedRoot = true;
    auto* self = const_cast<Registry*>(this); // resolving without creating changes nothing
    const KeySide top{root_, {}, false, view32};
    LONG first = ERROR_SUCCESS;
    for (int i = 0; i < (out.merged ? 2 : 1); ++i) {
        LONG rc =
            self->resolveSide(top, paths[i], view32, false, false, 0, {}, out.sides[i], nullptr);
        if (rc != ERROR_SUCCESS && first == ERROR_SUCCESS)
            first = rc;
    }
    // The classes root exists even when neither classes key does.
    if (out.merged)
        return ERROR_SUCCESS;
    return first;
}

std::shared_ptr<Registry::OpenKey> Registry::cachedRoot(HKEY key, bool view32, LONG& error) const {
    const std::size_t index = predefinedIndex(key);
    if (!isPredefined(key) || index > predefinedIndex(HKEY_CURRENT_CONFIG)) {
        error = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    const auto writes = writes_.load();
    std::lock_guard guard(rootCacheMutex_);
    RootSlot& slot = rootCache_[index * 2 + (view32 ? 1 : 0)];
    if (slot.writes != writes) {
        auto root = std::make_shared<OpenKey>();
        slot.error = rootHandle(key, view32, *root);
        root->viewChildren =
            root->merged || (options_.win64 && root->view32 && !root->sides[0].stable);
        slot.key = slot.error == ERROR_SUCCESS ? std::move(root) : nullptr;
        slot.writes = writes;
    }
    error = slot.error;
    return slot.key;
}

LONG Registry::openOrCreate(HKEY parent, std::string_view subKey, DWORD options, REGSAM sam,
                            bool create, std::string_view className, HKEY* result,
                            DWORD* disposition) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    if ((sam & KEY_WOW64_64KEY) && (sam & KEY_WOW64_32KEY))
        return ERROR_INVALID_PARAMETER;
    views::PartList parts;
    if (LONG rc = splitSubKey(subKey, parts); rc != ERROR_SUCCESS)
        return rc;
    const bool view32 = view32For(sam);
    const bool openLink = options & REG_OPTION_OPEN_LINK;

    // Not used once the new handle is issued (which may take the base's place in this thread's
    // handle cache).
    KeyRef base;
    if (isPredefined(parent)) {
        std::shared_lock lock(mutex_);
        LONG rc;
        base.hold = cachedRoot(parent, view32, rc);
        base.key = base.hold.get();
        if (!base)
            return rc;
    } else {
        LONG rc;
        base = readRef(parent, rc);
        if (!base)
            return rc;
    }

    auto made = std::make_shared<OpenKey>();
    made->merged = base->merged;
    made->view32 = view32;
    made->protectedRoot = parts.empty() && base->protectedRoot;
    const int sideCount = base->merged ? 2 : 1;

    // First look without creating, under the shared lock: the usual case finds the key.
    auto resolveAll = [&](bool mayCreate, bool* created) -> LONG {
        LONG first = ERROR_SUCCESS;
        bool found = false;
        for (int i = 0; i < sideCount; ++i) {
            const KeySide& b = base->sides[i];
            LONG rc = resolveSide(b, parts, view32, false, openLink, 0, {}, made->sides[i], nullptr,
                                  &base->childHint[i]);
            if (rc == ERROR_SUCCESS)
                found = true;
            else if (first == ERROR_SUCCESS || first == ERROR_FILE_NOT_FOUND)
                first = rc;
        }
        // The classes root itself exists even while neither classes key does.
        if (found || (parts.empty() && base->merged))
            return ERROR_SUCCESS;
        if (!mayCreate || first != ERROR_FILE_NOT_FOUND)
            return first;
        // Create where the key would exist: a merged classes key goes to the machine's side.
        const int side = sideCount - 1;
        return resolveSide(base->sides[side], parts, view32, true, openLink, options, className,
                           made->sides[side], created);
    };

    LONG rc;
    bool created = false;
    {
        std::shared_lock lock(mutex_);
        if (base->deleted())
            return ERROR_KEY_DELETED;
        rc = resolveAll(false, nullptr);
    }
    if (rc == ERROR_FILE_NOT_FOUND && create) {
        if (!(base->access & KEY_CREATE_SUB_KEY))
            return refusedRights(ERROR_ACCESS_DENIED, "RegCreateKeyEx", KEY_CREATE_SUB_KEY,
                                 base->access);
        if (!mayWrite())
            return refused(ERROR_ACCESS_DENIED, "RegCreateKeyEx", "the registry is open read-only");
        std::unique_lock lock(mutex_);
        if (base->deleted())
            return ERROR_KEY_DELETED;
        rc = resolveAll(true, &created);
    }
    if (rc != ERROR_SUCCESS)
        return rc;

    RegKey* primary = made->primary();
    if (!primary && !made->merged)
        return ERROR_FILE_NOT_FOUND;
    const REGSAM granted = primary ? primary->grantedAccess : KEY_ALL_ACCESS;
    const REGSAM rights = requestedRights(sam, granted);
    if (rights & ~granted)
        return refusedRights(ERROR_ACCESS_DENIED, create ? "RegCreateKeyEx" : "RegOpenKeyEx",
                             rights, granted);
    made->access = rights;
    for (RegKey* mount : {root_.get(), machine_, users_, currentUser_, defaultUser_})
        made->protectedRoot = made->protectedRoot || primary == mount;
    made->viewChildren = made->merged;
    if (options_.win64 && view32)
        made->viewChildren = made->viewChildren || !made->sides[0].stable;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = issue(std::move(made));
    return ERROR_SUCCESS;
}

LONG Registry::openKey(HKEY parent, std::string_view subKey, DWORD options, REGSAM sam,
                       HKEY* result) {
    return openOrCreate(parent, subKey, options, sam, false, {}, result, nullptr);
}

LONG Registry::createKey(HKEY parent, std::string_view subKey, std::string_view className,
                         DWORD options, REGSAM sam, HKEY* result, DWORD* disposition) {
    return openOrCreate(parent, subKey, options, sam, true, className, result, disposition);
}

LONG Registry::closeKey(HKEY key) {
    if (isPredefined(key))
        return ERROR_SUCCESS;
    std::shared_ptr<OpenKey> closed;
    {
        std::unique_lock lock(handlesMutex_);
        closed = handles_.erase(reinterpret_cast<std::uintptr_t>(key));
        if (!closed)
            return ERROR_INVALID_HANDLE;
        closed->closed.store(true, std::memory_order_release);
    }
    if (HandleCache::Entry& cached = handleCache.slot(key); cached.key == key)
        cached = HandleCache::Entry{}; // let the object go with its handle on this thread
    notifier_.ownerClosed(closed.get());
    return ERROR_SUCCESS;
}

} // namespace lx::platform
