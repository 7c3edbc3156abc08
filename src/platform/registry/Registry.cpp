// The registry's tree, handles and path resolution (roots, views, links).

#include "platform/registry/Registry.h"

#include "platform/registry/KernelObjects.h"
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

bool isPredefined(HKEY key) {
    auto v = reinterpret_cast<std::uintptr_t>(key);
    return v >= 0x80000000u && v <= 0x800000FFu;
}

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

// The last handle this thread looked up, valid while no handle of that registry was closed.
struct HandleCache {
    std::uint64_t registry = 0;
    std::uint64_t epoch = 0;
    HKEY key = nullptr;
    std::shared_ptr<void> object;
};
thread_local HandleCache handleCache;

views::Path append(const views::Path& base, const std::vector<std::string_view>& parts) {
    views::Path out;
    out.reserve(base.size() + parts.size());
    out = base;
    for (auto p : parts)
        out.emplace_back(p);
    return out;
}

std::vector<std::string_view> asViews(const views::Path& p) {
    return {p.begin(), p.end()};
}

bool isMachineSoftware(const views::Path& p) {
    return p.size() == 2 && equalsNoCase(p[0], "Machine") && equalsNoCase(p[1], "Software");
}

} // namespace

LONG splitSubKey(std::string_view subKey, std::vector<std::string_view>& parts) {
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

DWORD ansiLength(std::string_view utf8) {
    DWORD n = 0;
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80;
    return n;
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

std::unique_lock<std::shared_mutex> Registry::lockForWriting() {
    std::unique_lock lock(mutex_);
    ++generation_;
    ++writes_;
    return lock;
}

std::shared_lock<std::shared_mutex> Registry::lockForReading() const {
    return std::shared_lock(mutex_);
}

void Registry::setChangeListener(ChangeListener listener) {
    std::unique_lock lock(mutex_);
    listener_ = std::move(listener);
}

void Registry::setFlushHandler(std::function<void()> handler) {
    std::unique_lock lock(mutex_);
    flushHandler_ = std::move(handler);
}

size_t Registry::openHandleCount() const {
    std::shared_lock lock(handlesMutex_);
    return handles_.size();
}

LONG Registry::checkHandle(HKEY key) const {
    if (isPredefined(key)) {
        switch (static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(key))) {
        case 0x80000000u:
        case 0x80000001u:
        case 0x80000002u:
        case 0x80000003u:
        case 0x80000005u:
            return ERROR_SUCCESS;
        default:
            return ERROR_INVALID_HANDLE;
        }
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
    handles_.emplace(value, std::move(key));
    return reinterpret_cast<HKEY>(value);
}

std::shared_ptr<Registry::OpenKey> Registry::lookup(HKEY key, LONG& error) const {
    error = ERROR_SUCCESS;
    // Walks call on one handle many times in a row; handle values are never reused, so the
    // cached object stays right until some handle of this registry is closed.
    const auto epoch = closeEpoch_.load(std::memory_order_acquire);
    HandleCache& cache = handleCache;
    if (cache.registry == id_ && cache.key == key && cache.epoch == epoch && cache.object)
        return std::static_pointer_cast<OpenKey>(cache.object);
    std::shared_lock lock(handlesMutex_);
    auto it = handles_.find(reinterpret_cast<std::uintptr_t>(key));
    if (it == handles_.end()) {
        error = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    cache = HandleCache{id_, epoch, key, it->second};
    return it->second;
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

LONG Registry::walk(std::shared_ptr<RegKey> start, const std::vector<std::string_view>& parts,
                    bool create, bool openLink, DWORD createOptions, std::string_view className,
                    std::shared_ptr<RegKey>& out, bool* created, int depth) {
    std::shared_ptr<RegKey> cur = std::move(start);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (cur->deleted())
            return ERROR_KEY_DELETED;
        const bool last = i + 1 == parts.size();
        RegKey* child = cur->findSubKey(parts[i]);
        if (!child) {
            if (!create)
                return ERROR_FILE_NOT_FOUND;
            if (cur == root_ || cur.get() == users_)
                return ERROR_ACCESS_DENIED; // hives are mounted here, not created
            if (parts[i].size() > kMaxKeyNameChars && ansiLength(parts[i]) > kMaxKeyNameChars)
                return ERROR_INVALID_PARAMETER;
            if (!(cur->grantedAccess & KEY_CREATE_SUB_KEY))
                return ERROR_ACCESS_DENIED;
            const bool isVolatile = createOptions & REG_OPTION_VOLATILE;
            if (cur->isVolatile && !isVolatile)
                return ERROR_CHILD_MUST_BE_VOLATILE;
            child = &cur->addSubKey(parts[i]);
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
        if (child->isLink && !(last && openLink)) {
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

LONG Registry::resolveSide(const KeySide& base, const std::vector<std::string_view>& parts,
                           bool view32, bool create, bool openLink, DWORD createOptions,
                           std::string_view className, KeySide& out, bool* created) {
    out.view32 = view32;
    out.logical = append(base.logical, parts);
    // Below a stable key everything is stable: only the first steps need the rules.
    out.stable = !options_.win64 || base.stable || views::stableBelow(out.logical);
    out.key.reset();
    if (base.key && (!options_.win64 || (base.stable && base.view32 == view32)))
        return walk(base.key, parts, create, openLink, createOptions, className, out.key, created,
                    0);
    const views::Path real = view32 ? views::redirect32(out.logical) : out.logical;
    LONG rc =
        walk(root_, asViews(real), create, openLink, createOptions, className, out.key, created, 0);
    // A machine without a 32-bit branch yet: the 32-bit HKLM\Software is the native one.
    if (rc == ERROR_FILE_NOT_FOUND && view32 && isMachineSoftware(out.logical))
        rc = walk(root_, asViews(out.logical), false, openLink, 0, {}, out.key, nullptr, 0);
    return rc;
}

LONG Registry::rootHandle(HKEY key, bool view32, OpenKey& out) const {
    views::Path paths[2];
    switch (static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(key))) {
    case 0x80000002u:
        paths[0] = {"Machine"};
        break;
    case 0x80000003u:
        paths[0] = {"User"};
        break;
    case 0x80000001u:
        paths[0] = {"User", options_.userSid};
        break;
    case 0x80000005u:
        paths[0] = {"Machine", "System", "CurrentControlSet", "Hardware Profiles", "Current"};
        break;
    case 0x80000000u:
        out.merged = true;
        paths[0] = {"User", options_.userSid, "Software", "Classes"};
        paths[1] = {"Machine", "Software", "Classes"};
        break;
    default:
        return ERROR_INVALID_HANDLE;
    }
    out.access = KEY_ALL_ACCESS;
    out.view32 = view32;
    out.protectedRoot = true;
    auto* self = const_cast<Registry*>(this); // resolving without creating changes nothing
    const KeySide top{root_, {}, false, view32};
    LONG first = ERROR_SUCCESS;
    for (int i = 0; i < (out.merged ? 2 : 1); ++i) {
        LONG rc = self->resolveSide(top, asViews(paths[i]), view32, false, false, 0, {},
                                    out.sides[i], nullptr);
        if (rc != ERROR_SUCCESS && first == ERROR_SUCCESS)
            first = rc;
    }
    // The classes root exists even when neither classes key does.
    if (out.merged)
        return ERROR_SUCCESS;
    return first;
}

std::shared_ptr<Registry::OpenKey> Registry::cachedRoot(HKEY key, bool view32, LONG& error) const {
    const auto number = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(key));
    if (number < 0x80000000u || number > 0x80000005u) {
        error = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    const auto writes = writes_.load();
    std::lock_guard guard(rootCacheMutex_);
    RootSlot& slot = rootCache_[(number - 0x80000000u) * 2 + (view32 ? 1 : 0)];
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
    std::vector<std::string_view> parts;
    if (LONG rc = splitSubKey(subKey, parts); rc != ERROR_SUCCESS)
        return rc;
    const bool view32 = view32For(sam);
    const bool openLink = options & REG_OPTION_OPEN_LINK;

    std::shared_ptr<OpenKey> base;
    if (isPredefined(parent)) {
        std::shared_lock lock(mutex_);
        LONG rc;
        base = cachedRoot(parent, view32, rc);
        if (!base)
            return rc;
    } else {
        LONG rc;
        base = lookup(parent, rc);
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
            LONG rc =
                resolveSide(b, parts, view32, false, openLink, 0, {}, made->sides[i], nullptr);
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
        if (readOnly())
            return ERROR_ACCESS_DENIED;
        if (!(base->access & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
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
        return ERROR_ACCESS_DENIED;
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
        auto it = handles_.find(reinterpret_cast<std::uintptr_t>(key));
        if (it == handles_.end())
            return ERROR_INVALID_HANDLE;
        closed = std::move(it->second);
        handles_.erase(it);
        ++closeEpoch_;
    }
    if (handleCache.key == key)
        handleCache.object.reset(); // let the object go with its handle on this thread
    notifier_.ownerClosed(closed.get());
    return ERROR_SUCCESS;
}

} // namespace lx::platform
