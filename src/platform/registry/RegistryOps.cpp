// The registry's key and value operations behind the Win32 calls.

#include "platform/registry/KernelObjects.h"
#include "platform/registry/RefusalTrace.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryHandles.h"
#include "platform/text/Encoding.h"

#include <algorithm>

namespace lx::platform {

namespace {

using text::equalsNoCase;

// Longest value name setValue accepts; a longer name is refused with ERROR_INVALID_PARAMETER
// before any lock is taken.
constexpr size_t kMaxValueNameChars = 16383;
// The change kinds a notification may watch. notifyChange requires at least one of them and stores
// only these bits in a registration.
constexpr DWORD kNotifyFilters = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_ATTRIBUTES |
                                 REG_NOTIFY_CHANGE_LAST_SET | REG_NOTIFY_CHANGE_SECURITY;
// Accepted in a notification filter alongside the change kinds, but masked off before the
// registration is stored.
constexpr DWORD kNotifyThreadAgnostic = 0x10000000;

// Each side's list is in name order with distinct names: the two are merged, and of equal
// names the first (the user's side) wins.
void mergeByName(std::vector<ViewChild>& list, std::size_t firstSideEnd) {
    // Compares names case-insensitively, the order each side's list already uses, which
    // inplace_merge needs.
    auto less = [](const ViewChild& a, const ViewChild& b) {
        return text::compareNoCase(a.name, b.name) < 0;
    };
    const auto mid = list.begin() + static_cast<std::ptrdiff_t>(firstSideEnd);
    // With either side empty there is nothing to merge, and one side alone already has distinct
    // names.
    if (mid == list.begin() || mid == list.end())
        return;
    // inplace_merge is stable, so of equal names the first side's entry lands first. E.g. user
    // [Alpha, beta] and machine [BETA, Gamma] become [Alpha, beta, BETA, Gamma].
    std::inplace_merge(list.begin(), mid, list.end(), less);
    // unique keeps the first of each run of equal names, so the example ends as [Alpha, beta,
    // Gamma] with the user's spelling and key.
    list.erase(std::unique(list.begin(), list.end(),
                           [](const ViewChild& a, const ViewChild& b) {
                               return equalsNoCase(a.name, b.name);
                           }),
               list.end());
}

// The larger of the stored size and the size the A calls hand out: under a UTF-8 code page
// text data may grow (a CJK character is two bytes stored, three at the call).
DWORD dataSizeAtAnsiCalls(const RegValue& v) {
    const auto stored = static_cast<DWORD>(v.dataSize());
    // Non-text types, and any code page other than UTF-8, hand out the stored bytes unchanged.
    if (!isStringType(v.type()) || !text::ansiIsUtf8())
        return stored;
    std::size_t ansi = 0;
    // A narrow value's bytes below 0x80 count one each and every other byte counts two. E.g. three
    // stored bytes, one of them 0xE9, give 4.
    if (v.narrow()) {
        for (unsigned char c : v.stored())
            ansi += c < 0x80 ? 1 : 2;
    } else {
        // A wide value's bytes are read as UTF-16 and measured in the A calls' encoding.
        ansi = text::ansiSizeOfUtf16(text::bytesToUtf16(v.stored()));
    }
    // The result never falls below the stored size.
    return std::max(stored, static_cast<DWORD>(ansi));
}

} // namespace

std::shared_ptr<Registry::OpenKey> Registry::acquire(HKEY key, LONG& error) const {
    // Handles outside the predefined set go through lookup. A predefined root is resolved by
    // cachedRoot under a read lock, in the view that view32For(0) picks for a call passing no
    // WOW64 flags.
    if (!isPredefined(key))
        return lookup(key, error);
    std::shared_lock lock(mutex_);
    return cachedRoot(key, view32For(0), error);
}

// The checks run in order: handle, rights, argument error, writability. Only then is the lock
// taken, so a refused call never touches mutex_. mayWrite must come before the lock because it
// takes mutex_ for reading and may run the write gate; a thread already holding the writer bit
// would wait forever for that read.
template <class Access>
Access Registry::beginAccess(Access access, REGSAM rights, bool write, const char* call,
                             LONG argumentError) {
    // A failed lookup already set rc. Only ERROR_INVALID_HANDLE is traced; other errors are
    // returned as they are.
    if (!access.key) {
        if (access.rc == ERROR_INVALID_HANDLE)
            refused(access.rc, call, "no such handle (closed, or never issued)");
        return access;
    }
    // Every requested bit must be held. Rights of 0, as flushKey passes, always pass.
    if ((access.key->access & rights) != rights) {
        access.rc = refusedRights(ERROR_ACCESS_DENIED, call, rights, access.key->access);
        return access;
    }
    if (argumentError != ERROR_SUCCESS) {
        access.rc = refused(argumentError, call, "the name is too long");
        return access;
    }
    if (write && !mayWrite()) {
        access.rc = refused(ERROR_ACCESS_DENIED, call, "the registry is open read-only");
        return access;
    }
    // The Access type decides the kind of lock, and the returned object holds it for the rest of
    // the caller's work.
    access.lock = decltype(access.lock)(mutex_);
    // Deletion is tested under the lock, so it cannot change before the caller uses the key. The
    // lock is dropped so that a refused access holds nothing.
    if (access.key->deleted()) {
        access.lock = {};
        access.rc = refused(ERROR_KEY_DELETED, call, "the key was deleted");
    }
    return access;
}

Registry::ReadAccess Registry::beginRead(HKEY handle, REGSAM rights, const char* call) {
    ReadAccess access;
    access.key = readRef(handle, access.rc);
    return beginAccess(std::move(access), rights, false, call, ERROR_SUCCESS);
}

Registry::WatchAccess Registry::beginWatch(HKEY handle, REGSAM rights, const char* call) {
    WatchAccess access;
    access.key = acquire(handle, access.rc);
    return beginAccess(std::move(access), rights, false, call, ERROR_SUCCESS);
}

Registry::WriteAccess Registry::beginWrite(HKEY handle, REGSAM rights, const char* call,
                                           LONG argumentError) {
    WriteAccess access;
    access.key = acquire(handle, access.rc);
    // argumentError is reported only after the handle and its rights have passed.
    return beginAccess(std::move(access), rights, true, call, argumentError);
}

void Registry::addView32Children(const KeySide& side, std::vector<ViewChild>& out) const {
    // The names any place the view draws from holds: the key itself, its native key and, for a
    // classes key, its Wow6432Node. Each list is in name order, so they merge in one pass; of
    // equal names the first place's spelling stands.
    views::PartList logical;
    views::splitJoined(side.logical, logical);
    // owners[0] is the side's own key. The native key and the Wow6432Node join only when found, so
    // listCount is 1 to 3.
    const RegKey* owners[3] = {side.key.get(), nullptr, nullptr};
    int listCount = 1;
    std::shared_ptr<RegKey> native, wow;
    // Looking up the logical path without redirection gives the native key. When that is the
    // side's own key it is skipped, so its names are not walked twice.
    if (find(*root_, logical, false, native, nullptr) == ERROR_SUCCESS &&
        native.get() != side.key.get())
        owners[listCount++] = native.get();
    if (views::isClassesKey(logical)) {
        views::PartList wowPath;
        wowPath.append(logical);
        wowPath.push_back(views::kWow6432Node);
        if (find(*root_, wowPath, false, wow, nullptr) == ERROR_SUCCESS)
            owners[listCount++] = wow.get();
    }

    // Each name resolves in the 32-bit view as from the tree's root. The key it resolves below
    // is nearly always the same one, and usually one of the lists' owners, whose entry of that
    // name is then the sub-key itself.
    views::PartList path, real, cachedParent;
    std::shared_ptr<RegKey> parentKey;
    LONG parentRc = ERROR_FILE_NOT_FOUND;
    bool haveParent = false;
    // at[i] is list i's cursor. The loop below is a k-way merge that advances every list holding
    // the current name together, so each name is handled once.
    std::size_t at[3] = {0, 0, 0};
    bool holds[3] = {false, false, false}; // list i's entry at[i] has the current name
    // Valid only while at[i] is inside owners[i]'s list, which every caller checks first.
    auto entry = [&](int i) -> const std::shared_ptr<RegKey>& {
        return owners[i]->subKeys()[at[i]];
    };
    // Appends the name to the logical path, redirects that path for the 32-bit view into real, and
    // looks the key up there.
    auto resolve = [&](std::string_view name) -> std::shared_ptr<RegKey> {
        path.clear();
        path.append(logical);
        path.push_back(name);
        views::redirect32(path, real);
        std::shared_ptr<RegKey> found;
        LONG rc = ERROR_FILE_NOT_FOUND;
        const views::Parts parent = real.parts().first(real.size() - 1);
        // Consecutive names usually redirect below the same parent, so the parent is looked up
        // only when its path changes. parentRc keeps a failed lookup's result too.
        if (!haveParent || !std::equal(parent.begin(), parent.end(), cachedParent.data(),
                                       cachedParent.data() + cachedParent.size())) {
            cachedParent.clear();
            cachedParent.append(parent);
            parentRc = find(*root_, parent, false, parentKey, nullptr);
            haveParent = true;
        }
        if (parentRc == ERROR_SUCCESS) {
            const std::string_view last = real[real.size() - 1];
            // Fast path: when an owner's list holds the current name, that owner is the redirected
            // parent, and the last part kept its name, the list's entry is the key itself, so no
            // search is needed.
            for (int i = 0; i < listCount && !found; ++i)
                if (holds[i] && owners[i] == parentKey.get() && equalsNoCase(last, name))
                    found = entry(i);
            if (!found)
                if (RegKey* child = parentKey->findSubKey(last))
                    found = child->shared_from_this();
            if (found)
                rc = ERROR_SUCCESS;
        } else {
            rc = parentRc;
        }
        // A machine without a 32-bit branch yet: the 32-bit HKLM\Software is the native one.
        if (rc == ERROR_FILE_NOT_FOUND && path.size() == 2 && equalsNoCase(path[0], "Machine") &&
            equalsNoCase(path[1], "Software"))
            find(*root_, path, true, found, nullptr);
        return found;
    };

    // Each pass takes the smallest current name over all lists. Once every cursor is at its end,
    // pick stays -1.
    for (;;) {
        int pick = -1;
        for (int i = 0; i < listCount; ++i) {
            if (at[i] >= owners[i]->subKeys().size())
                continue;
            // Ties keep the lower index, so the side's own list wins over the native one, and the
            // native over Wow6432Node.
            if (pick < 0 || text::compareNoCase(entry(i)->name(), entry(pick)->name()) < 0)
                pick = i;
        }
        if (pick < 0)
            break;
        const std::shared_ptr<RegKey> named = entry(pick);
        const std::string_view name = named->name();
        // holds is set before resolve runs, because resolve's fast path reads it.
        for (int i = 0; i < listCount; ++i)
            holds[i] = at[i] < owners[i]->subKeys().size() && equalsNoCase(entry(i)->name(), name);
        if (!equalsNoCase(name, views::kWow6432Node)) { // the 32-bit view does not show it
            if (auto child = resolve(name))
                out.push_back({name, child, child == named ? nullptr : named});
        }
        // Every list holding the name advances, even for a skipped Wow6432Node, so a name shared
        // by several lists is never emitted twice.
        for (int i = 0; i < listCount; ++i)
            if (holds[i])
                ++at[i];
    }
}

std::shared_ptr<const std::vector<ViewChild>> Registry::viewChildren(OpenKey& key) const {
    // cacheMutex guards the handle's children and cacheGeneration. Here viewListsMutex_ is always
    // taken inside it.
    std::lock_guard guard(key.cacheMutex);
    const auto generation = generation_.load();
    // A list built at the current generation_ is reused. One built at any other generation is
    // rebuilt.
    if (key.children && key.cacheGeneration == generation)
        return key.children;
    // Walks open the same few view keys (the classes root, HKLM\Software) again and again:
    // their lists are shared between handles until the tree's shape changes.
    const int sideCount = key.merged ? 2 : 1;
    // An entry matches only with the same generation, view and side count, and for each compared
    // side the same key object, stable flag, view flag and logical path.
    auto sameSides = [&](const SharedViewList& e) {
        if (e.generation != generation || e.view32 != key.view32 || e.sideCount != sideCount)
            return false;
        for (int i = 0; i < sideCount; ++i) {
            const KeySide& a = e.sides[i];
            const KeySide& b = key.sides[i];
            // Paths are compared as the tree names keys, ignoring case.
            if (a.key != b.key || a.stable != b.stable || a.view32 != b.view32 ||
                !equalsNoCase(a.logical, b.logical))
                return false;
        }
        return true;
    };
    std::lock_guard shared(viewListsMutex_);
    // Lists are shared by shared_ptr, so a handle keeps its list alive after the list's slot is
    // reused.
    for (const SharedViewList& e : viewLists_) {
        if (sameSides(e)) {
            key.children = e.list;
            key.cacheGeneration = generation;
            return key.children;
        }
    }
    auto list = std::make_shared<std::vector<ViewChild>>();
    std::size_t firstSideEnd = 0;
    // firstSideEnd marks where the second side's names begin. If the user side is absent or
    // deleted it stays 0, and mergeByName leaves the machine list as it is.
    for (int i = 0; i < sideCount; ++i) {
        if (i == 1)
            firstSideEnd = list->size();
        const KeySide& side = key.sides[i];
        if (!side.key || side.key->deleted())
            continue;
        // Only the 32-bit view of a non-stable side in a 64-bit registry is redirected. Every
        // other side lists its own sub-keys, already in name order.
        if (options_.win64 && key.view32 && !side.stable) {
            addView32Children(side, *list);
        } else {
            for (const auto& c : side.key->subKeys())
                list->push_back({c->name(), c, nullptr});
        }
    }
    mergeByName(*list, firstSideEnd);
    key.children = std::move(list);
    key.cacheGeneration = generation;
    // sides[1] is copied even for a one-sided key, but sameSides compares only the first sideCount
    // sides.
    SharedViewList entry{
        generation, key.view32, sideCount, {key.sides[0], key.sides[1]}, key.children};
    // Enough for every such key a scan meets (the classes roots of both views, HKLM\Software
    // and the keys above its shared ones), so that no section builds a list another built.
    // Lists of an older shape of the tree go first.
    constexpr size_t kSharedLists = 32;
    // Slot choice: a stale entry first, then a new slot up to kSharedLists, then round-robin. E.g.
    // with 32 current entries and nextViewList_ at 33, the entry goes to slot 1.
    const auto stale =
        std::find_if(viewLists_.begin(), viewLists_.end(),
                     [&](const SharedViewList& e) { return e.generation != generation; });
    if (stale != viewLists_.end())
        *stale = std::move(entry);
    else if (viewLists_.size() < kSharedLists)
        viewLists_.push_back(std::move(entry));
    else
        viewLists_[nextViewList_++ % kSharedLists] = std::move(entry);
    return key.children;
}

bool Registry::showsOwnSubKeys(const OpenKey& key) const {
    // A handle without viewChildren set always uses its own list.
    if (!key.viewChildren)
        return true;
    // A merged key with one side present shows that side's list as it stands (sorted, names
    // distinct), unless the 32-bit view reshapes it.
    int live = 0;
    for (int i = 0; i < (key.merged ? 2 : 1); ++i) {
        const KeySide& side = key.sides[i];
        if (!side.key || side.key->deleted())
            continue;
        if (options_.win64 && key.view32 && !side.stable)
            return false;
        ++live;
    }
    // Zero live sides also give false, and viewChildren then yields an empty list. Two live sides
    // need the merged list.
    return live == 1;
}

// Values are copied out, and a user value hides the machine value of the same name. E.g. user {A,
// B} and machine {B, C} give A, B (the user's), C.
std::vector<RegValue> Registry::mergedValues(const OpenKey& key) const {
    std::vector<RegValue> out;
    const RegKey* user =
        key.sides[0].key && !key.sides[0].key->deleted() ? key.sides[0].key.get() : nullptr;
    if (user)
        for (const RegValue v : user->values())
            out.push_back(v);
    const RegKey* machine = key.sides[1].key.get();
    if (machine && !machine->deleted())
        for (const RegValue v : machine->values())
            if (!user || !user->findValue(v.name()))
                out.push_back(v);
    return out;
}

// Counts what mergedValues would return without copying it; the example there gives 3.
std::size_t Registry::mergedValueCount(const OpenKey& key) const {
    const RegKey* user =
        key.sides[0].key && !key.sides[0].key->deleted() ? key.sides[0].key.get() : nullptr;
    std::size_t n = user ? user->values().size() : 0;
    const RegKey* machine = key.sides[1].key.get();
    if (machine && !machine->deleted()) {
        // With no user values nothing is hidden, so the machine's count is added without a lookup
        // per value.
        if (!user || user->values().empty())
            return n + machine->values().size();
        for (const RegValue v : machine->values())
            if (!user->findValue(v.name()))
                ++n;
    }
    return n;
}

std::optional<RegValue> Registry::mergedValueAt(const OpenKey& key, std::size_t index) const {
    // The order mergedValues() gives: the user's values, then the machine's the user lacks.
    const RegKey* user =
        key.sides[0].key && !key.sides[0].key->deleted() ? key.sides[0].key.get() : nullptr;
    if (user) {
        if (index < user->values().size())
            return user->values()[index];
        // In the example under mergedValues, index 2 drops to 0 here, B is skipped as hidden, and
        // C is returned.
        index -= user->values().size();
    }
    const RegKey* machine = key.sides[1].key.get();
    if (!machine || machine->deleted())
        return std::nullopt;
    if (!user || user->values().empty())
        return index < machine->values().size() ? std::optional(machine->values()[index])
                                                : std::nullopt;
    for (const RegValue v : machine->values()) {
        if (user->findValue(v.name()))
            continue;
        // The test sees the index before the decrement, so index 0 returns the first machine value
        // the user lacks.
        if (index-- == 0)
            return v;
    }
    return std::nullopt;
}

// Without measure, only the counts are filled. With measure, every sub-key and value is walked for
// the largest name, class and data sizes.
LONG Registry::queryInfo(HKEY handle, RegKeyInfo& info, bool measure, bool withClass) {
    const auto access = beginRead(handle, KEY_QUERY_VALUE, "RegQueryInfoKey");
    if (!access)
        return access.rc;
    const KeyRef& key = access.key;
    // Reset so that the measuring lambdas' counts and maxima start at zero.
    info = RegKeyInfo{};
    const RegKey* primary = key->primary();
    if (primary) {
        if (withClass)
            info.className = primary->className();
        // The key's own class seeds maxClassLen, so its sub-keys' classes can only raise it.
        info.maxClassLen = ansiSize(primary->className());
        info.lastWrite = primary->lastWrite;
    }
    // This is the same choice enumKey makes, so the counts match the indexes enumKey and enumValue
    // accept.
    const bool ownList = showsOwnSubKeys(*key);
    if (!measure) {
        if (!ownList)
            info.subKeys = static_cast<DWORD>(viewChildren(*key)->size());
        else if (primary)
            info.subKeys = static_cast<DWORD>(primary->subKeys().size());
        if (key->merged)
            info.values = static_cast<DWORD>(mergedValueCount(*key));
        else if (primary)
            info.values = static_cast<DWORD>(primary->values().size());
        return ERROR_SUCCESS;
    }
    auto measureKey = [&](std::string_view name, const RegKey& k) {
        ++info.subKeys;
        info.maxSubKeyLen = std::max(info.maxSubKeyLen, ansiSize(name));
        info.maxClassLen = std::max(info.maxClassLen, ansiSize(k.className()));
    };
    if (!ownList) {
        for (const auto& c : *viewChildren(*key))
            measureKey(c.name, *c.key);
    } else if (primary) {
        for (const auto& c : primary->subKeys())
            measureKey(c->name(), *c);
    }
    auto measureValue = [&](const RegValue& v) {
        ++info.values;
        info.maxValueNameLen = std::max(info.maxValueNameLen, ansiSize(v.name()));
        // dataSizeAtAnsiCalls keeps maxValueLen large enough for a string that the A calls widen.
        info.maxValueLen = std::max(info.maxValueLen, dataSizeAtAnsiCalls(v));
    };
    if (key->merged) {
        for (const RegValue& v : mergedValues(*key))
            measureValue(v);
    } else if (primary) {
        for (const RegValue v : primary->values())
            measureValue(v);
    }
    return ERROR_SUCCESS;
}

LONG Registry::enumKey(HKEY handle, DWORD index,
                       FunctionRef<LONG(std::string_view, const RegKey&)> visit) {
    const auto access = beginRead(handle, KEY_ENUMERATE_SUB_KEYS, "RegEnumKeyEx");
    if (!access)
        return access.rc;
    const KeyRef& key = access.key;
    if (!showsOwnSubKeys(*key)) {
        // The shared_ptr keeps this list alive through visit, even if the handle's cache is
        // replaced.
        auto list = viewChildren(*key);
        if (index >= list->size())
            return ERROR_NO_MORE_ITEMS;
        // visit runs before access goes out of scope, so the read lock is held throughout.
        return visit((*list)[index].name, *(*list)[index].key);
    }
    const RegKey* primary = key->primary();
    if (!primary || index >= primary->subKeys().size())
        return ERROR_NO_MORE_ITEMS;
    const RegKey& sub = *primary->subKeys()[index];
    return visit(sub.name(), sub);
}

LONG Registry::enumValue(HKEY handle, DWORD index, FunctionRef<LONG(const RegValue&)> visit) {
    const auto access = beginRead(handle, KEY_QUERY_VALUE, "RegEnumValue");
    if (!access)
        return access.rc;
    const KeyRef& key = access.key;
    // For merged keys the index counts in mergedValueAt's order; a one-sided key indexes its own
    // values.
    if (key->merged) {
        const auto v = mergedValueAt(*key, index);
        if (!v)
            return ERROR_NO_MORE_ITEMS;
        return visit(*v);
    }
    const RegKey* primary = key->primary();
    if (!primary || index >= primary->values().size())
        return ERROR_NO_MORE_ITEMS;
    return visit(primary->values()[index]);
}

LONG Registry::queryValue(HKEY handle, std::string_view name,
                          FunctionRef<LONG(const RegValue&)> visit) {
    const auto access = beginRead(handle, KEY_QUERY_VALUE, "RegQueryValueEx");
    if (!access)
        return access.rc;
    const KeyRef& key = access.key;
    // The user side is searched first, so its value hides the machine's value of the same name.
    for (int i = 0; i < (key->merged ? 2 : 1); ++i) {
        const RegKey* k = key->sides[i].key.get();
        if (!k || k->deleted())
            continue;
        if (const auto v = k->findValue(name))
            return visit(*v);
    }
    return ERROR_FILE_NOT_FOUND;
}

LONG Registry::setValue(HKEY handle, std::string_view name, DWORD type, std::string data) {
    // The byte count is tested first, and ansiLength is computed only for names over the limit in
    // bytes. E.g. a 16384-byte name whose ansiLength is 16383 passes.
    const bool nameTooLong =
        name.size() > kMaxValueNameChars && ansiLength(name) > kMaxValueNameChars;
    const auto access = beginWrite(handle, KEY_SET_VALUE, "RegSetValueEx",
                                   nameTooLong ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS);
    if (!access)
        return access.rc;
    const auto& key = access.key;
    // Merged classes keys: the user's key when it exists, else the machine's.
    RegKey* target = key->primary();
    if (!target)
        return ERROR_FILE_NOT_FOUND;
    // HKEY_USERS itself belongs to no hive: a value there could never be saved.
    if (target == root_.get() || target == users_)
        return refused(ERROR_ACCESS_DENIED, "RegSetValueEx", "the key belongs to no hive");
    target->setValue(name, type, std::move(data));
    // lastWrite and the change notice follow only a stored value.
    target->lastWrite = fileTimeNow();
    changed(*target, REG_NOTIFY_CHANGE_LAST_SET);
    return ERROR_SUCCESS;
}

LONG Registry::deleteValue(HKEY handle, std::string_view name) {
    const auto access = beginWrite(handle, KEY_SET_VALUE, "RegDeleteValue");
    if (!access)
        return access.rc;
    const auto& key = access.key;
    // Only the first side holding the name loses it. If the user side held it, a machine value of
    // that name then shows through the merged key.
    for (int i = 0; i < (key->merged ? 2 : 1); ++i) {
        RegKey* k = key->sides[i].key.get();
        if (!k || k->deleted() || !k->removeValue(name))
            continue;
        k->lastWrite = fileTimeNow();
        changed(*k, REG_NOTIFY_CHANGE_LAST_SET);
        return ERROR_SUCCESS;
    }
    return ERROR_FILE_NOT_FOUND;
}

LONG Registry::deleteKey(HKEY handle, std::string_view subKey, REGSAM sam) {
    return deleteKeys(handle, subKey, sam, false);
}

LONG Registry::deleteTree(HKEY handle, std::string_view subKey, REGSAM sam) {
    return deleteKeys(handle, subKey, sam, true);
}

LONG Registry::removeKey(RegKey& victim, bool tree) {
    // Keys that have a hive mounted on them are refused, including when they are met as children
    // in a tree delete.
    for (RegKey* mount : {root_.get(), machine_, users_, currentUser_, defaultUser_})
        if (&victim == mount)
            return refused(ERROR_ACCESS_DENIED, "RegDeleteKey", "a hive is mounted there");
    LONG result = ERROR_SUCCESS;
    if (tree) {
        // Sub-keys first, from the last; what cannot go stays, and so does its parent.
        const auto subs = victim.subKeys();
        // subs is a copy, so removeSubKey can shrink the key's own list during the loop. result
        // keeps the first error.
        for (auto it = subs.rbegin(); it != subs.rend(); ++it)
            if (LONG rc = removeKey(**it, true); rc != ERROR_SUCCESS && result == ERROR_SUCCESS)
                result = rc;
    }
    // DELETE is checked after the children, so a tree delete may empty a key that it then refuses
    // to remove.
    if (!(victim.grantedAccess & DELETE))
        return refused(ERROR_ACCESS_DENIED, "RegDeleteKey", "the key's security denies DELETE");
    RegKey* parent = victim.parent();
    // A plain delete of a key with sub-keys is refused. In a tree delete, an earlier child error
    // is returned instead.
    if (!victim.subKeys().empty() || !parent)
        return result == ERROR_SUCCESS
                   ? refused(ERROR_ACCESS_DENIED, "RegDeleteKey", "the key has sub-keys")
                   : result;
    // Read before removeSubKey drops the parent's reference to the key.
    const bool wasVolatile = victim.isVolatile;
    parent->removeSubKey(victim.name());
    parent->lastWrite = fileTimeNow();
    changed(*parent, REG_NOTIFY_CHANGE_NAME, !wasVolatile);
    return result;
}

LONG Registry::deleteKeys(HKEY handle, std::string_view subKey, REGSAM sam, bool tree) {
    // Argument and rights checks run without the lock. mayWrite must also run before the exclusive
    // lock, because it takes the lock for reading.
    if ((sam & KEY_WOW64_64KEY) && (sam & KEY_WOW64_32KEY))
        return ERROR_INVALID_PARAMETER;
    std::vector<std::string_view> parts;
    if (LONG rc = splitSubKey(subKey, parts); rc != ERROR_SUCCESS)
        return rc;
    LONG rc;
    auto base = acquire(handle, rc);
    if (!base)
        return rc;
    // Deleting the handle's own key (an empty path) needs DELETE on the handle and a key that is
    // not a protected root.
    if (parts.empty() && base->protectedRoot)
        return refused(ERROR_ACCESS_DENIED, "RegDeleteKey", "a root key cannot be deleted");
    if (parts.empty() && !(base->access & DELETE))
        return refusedRights(ERROR_ACCESS_DENIED, "RegDeleteKey", DELETE, base->access);
    if (!mayWrite())
        return refused(ERROR_ACCESS_DENIED, "RegDeleteKey", "the registry is open read-only");
    // Exclusive for the lookup and the whole removal, so readers never see a tree half removed.
    std::unique_lock lock(mutex_);
    if (base->deleted())
        return ERROR_KEY_DELETED;
    std::shared_ptr<RegKey> victim;
    if (parts.empty()) {
        RegKey* p = base->primary();
        if (!p)
            return ERROR_FILE_NOT_FOUND;
        victim = p->shared_from_this();
    } else {
        // Merged classes keys: the user's key when it exists, else the machine's.
        const bool view32 = view32For(sam);
        rc = ERROR_FILE_NOT_FOUND;
        // rc keeps the first error other than ERROR_FILE_NOT_FOUND. A side that fails is followed
        // by the next side.
        for (int i = 0; i < (base->merged ? 2 : 1) && !victim; ++i) {
            KeySide side;
            LONG r = resolveSide(base->sides[i], parts, view32, false, true, 0, {}, side, nullptr);
            if (r == ERROR_SUCCESS)
                victim = side.key;
            else if (rc == ERROR_FILE_NOT_FOUND)
                rc = r;
        }
        if (!victim)
            return rc;
    }
    rc = removeKey(*victim, tree);
    // Called whatever removeKey returns, because a failed tree delete may still have removed some
    // sub-keys.
    notifier_.keysDeleted();
    return rc;
}

namespace {

// A detached copy of a key's name, class, link flag, values and sub-keys.
struct KeyCopy {
    std::string name;
    std::string className;
    bool isLink = false;
    RegValueList values;
    std::vector<KeyCopy> subKeys;
};

KeyCopy snapshot(const RegKey& key) {
    KeyCopy c{key.name(), key.className(), key.isLink, key.values(), {}};
    for (const auto& sub : key.subKeys())
        c.subKeys.push_back(snapshot(*sub));
    return c;
}

} // namespace

LONG Registry::copyTree(HKEY source, HKEY target) {
    LONG rc;
    auto from = acquire(source, rc);
    if (!from)
        return rc;
    auto to = acquire(target, rc);
    if (!to)
        return rc;
    if ((from->access & (KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS)) !=
            (KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS) ||
        (to->access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != (KEY_SET_VALUE | KEY_CREATE_SUB_KEY))
        return refused(ERROR_ACCESS_DENIED, "RegCopyTree", "a handle lacks the rights to copy");
    if (!mayWrite())
        return refused(ERROR_ACCESS_DENIED, "RegCopyTree", "the registry is open read-only");
    std::unique_lock lock(mutex_);
    if (from->deleted() || to->deleted())
        return ERROR_KEY_DELETED;
    RegKey* src = from->primary();
    RegKey* dst = to->primary();
    if (!src || !dst)
        return ERROR_FILE_NOT_FOUND;
    // Snapshot first: copying key A into its own sub-key A\B writes from the fixed copy of A.
    // Walking the live tree would meet the keys being added under A\B.
    const KeyCopy copy = snapshot(*src);
    // A generic lambda that passes itself as self in order to recurse.
    auto write = [&](auto& self, const KeyCopy& c, RegKey& into) -> LONG {
        const FileTime now = fileTimeNow();
        // Same-named values in the target are overwritten, and target values missing from the
        // source stay.
        for (const RegValue v : c.values)
            into.setValue(v.name(), v.type(), v.data());
        into.lastWrite = now;
        changed(into, REG_NOTIFY_CHANGE_LAST_SET, !into.isVolatile);
        for (const auto& sub : c.subKeys) {
            // Writing into an existing sub-key needs no KEY_CREATE_SUB_KEY; only creating one
            // does. The first refusal stops the copy, and what was already written stays.
            if (!(into.grantedAccess & KEY_CREATE_SUB_KEY) && !into.findSubKey(sub.name))
                return ERROR_ACCESS_DENIED;
            bool created = false;
            RegKey& k = into.addSubKey(sub.name, &created);
            if (created) {
                k.setClassName(sub.className);
                k.isLink = sub.isLink;
                // A new key takes the volatility of the key it is created under, not of its
                // source.
                k.isVolatile = into.isVolatile;
                k.lastWrite = now;
                changed(into, REG_NOTIFY_CHANGE_NAME, !into.isVolatile);
            }
            if (LONG r = self(self, sub, k); r != ERROR_SUCCESS)
                return r;
        }
        return ERROR_SUCCESS;
    };
    return write(write, copy, *dst);
}

LONG Registry::flushKey(HKEY handle) {
    // The handler is copied inside the block and runs after access, and its lock, are gone.
    std::function<bool()> flush;
    {
        // Rights of 0: any open handle may flush.
        const auto access = beginWatch(handle, 0, "RegFlushKey");
        if (!access)
            return access.rc;
        flush = flushHandler_;
    }
    // Having no handler counts as success.
    if (flush && !flush())
        return ERROR_REGISTRY_IO_FAILED;
    return ERROR_SUCCESS;
}

LONG Registry::notifyChange(HKEY handle, bool watchSubtree, DWORD filter,
                            std::shared_ptr<Event> event) {
    // The filter must name at least one change kind, and no bits other than the change kinds and
    // kNotifyThreadAgnostic.
    if (!event || (filter & ~(kNotifyFilters | kNotifyThreadAgnostic)) ||
        !(filter & kNotifyFilters))
        return ERROR_INVALID_PARAMETER;
    const auto access = beginWatch(handle, KEY_NOTIFY, "RegNotifyChangeKeyValue");
    if (!access)
        return access.rc;
    const auto& key = access.key;
    ChangeNotifier::Registration r;
    // Every live side of a merged key is watched, so a change to either side signals the event.
    for (int i = 0; i < (key->merged ? 2 : 1); ++i)
        if (key->sides[i].key && !key->sides[i].key->deleted())
            r.keys.push_back(key->sides[i].key);
    if (r.keys.empty())
        return ERROR_FILE_NOT_FOUND;
    r.subtree = watchSubtree;
    r.filter = filter & kNotifyFilters;
    r.event = std::move(event);
    // owner ties the registration to this open key.
    r.owner = key.get();
    notifier_.add(std::move(r));
    return ERROR_SUCCESS;
}

} // namespace lx::platform
