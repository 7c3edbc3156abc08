// The registry's key and value operations behind the Win32 calls.

#include "platform/registry/KernelObjects.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryHandles.h"
#include "platform/text/Encoding.h"

#include <algorithm>

namespace lx::platform {

namespace {

using text::equalsNoCase;

constexpr size_t kMaxValueNameChars = 16383;
constexpr DWORD kNotifyFilters = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_ATTRIBUTES |
                                 REG_NOTIFY_CHANGE_LAST_SET | REG_NOTIFY_CHANGE_SECURITY;
constexpr DWORD kNotifyThreadAgnostic = 0x10000000;

bool isPredefined(HKEY key) {
    auto v = reinterpret_cast<std::uintptr_t>(key);
    return v >= 0x80000000u && v <= 0x800000FFu;
}

void sortByName(std::vector<ViewChild>& list) {
    std::stable_sort(list.begin(), list.end(), [](const ViewChild& a, const ViewChild& b) {
        return text::compareNoCase(a.name, b.name) < 0;
    });
    // Equal names: the first (the user's side) wins.
    list.erase(std::unique(list.begin(), list.end(),
                           [](const ViewChild& a, const ViewChild& b) {
                               return equalsNoCase(a.name, b.name);
                           }),
               list.end());
}

} // namespace

std::shared_ptr<Registry::OpenKey> Registry::acquire(HKEY key, LONG& error) const {
    if (!isPredefined(key))
        return lookup(key, error);
    std::shared_lock lock(mutex_);
    return cachedRoot(key, view32For(0), error);
}

void Registry::addView32Children(const KeySide& side, std::vector<ViewChild>& out) const {
    auto* self = const_cast<Registry*>(this); // resolving without creating changes nothing
    std::vector<std::string> candidates;
    auto collect = [&](const RegKey& k) {
        for (const auto& c : k.subKeys())
            candidates.push_back(c->name());
    };
    collect(*side.key);
    std::shared_ptr<RegKey> other;
    const KeySide top{root_, {}, false, false};
    KeySide native;
    std::vector<std::string_view> logical(side.logical.begin(), side.logical.end());
    if (self->resolveSide(top, logical, false, false, false, 0, {}, native, nullptr) ==
        ERROR_SUCCESS)
        collect(*native.key);
    if (views::isClassesKey(side.logical)) {
        KeySide wow;
        logical.emplace_back(views::kWow6432Node);
        if (self->resolveSide(top, logical, false, false, false, 0, {}, wow, nullptr) ==
            ERROR_SUCCESS)
            collect(*wow.key);
    }
    const KeySide base{nullptr, side.logical, false, true};
    std::vector<std::string_view> one(1);
    for (const auto& name : candidates) {
        if (equalsNoCase(name, views::kWow6432Node))
            continue; // the 32-bit view does not show its own branch
        one[0] = name;
        KeySide child;
        if (self->resolveSide(base, one, true, false, true, 0, {}, child, nullptr) == ERROR_SUCCESS)
            out.push_back({name, child.key});
    }
}

std::shared_ptr<const std::vector<ViewChild>> Registry::viewChildren(OpenKey& key) const {
    std::lock_guard guard(key.cacheMutex);
    const auto generation = generation_.load();
    if (key.children && key.cacheGeneration == generation)
        return key.children;
    // Walks open the same few view keys (the classes root, HKLM\Software) again and again:
    // their lists are shared between handles until the tree's shape changes.
    const int sideCount = key.merged ? 2 : 1;
    auto sameSides = [&](const SharedViewList& e) {
        if (e.generation != generation || e.view32 != key.view32 || e.sideCount != sideCount)
            return false;
        for (int i = 0; i < sideCount; ++i) {
            const KeySide& a = e.sides[i];
            const KeySide& b = key.sides[i];
            // Paths are compared as the tree names keys, ignoring case.
            if (a.key != b.key || a.stable != b.stable || a.view32 != b.view32 ||
                !std::equal(
                    a.logical.begin(), a.logical.end(), b.logical.begin(), b.logical.end(),
                    [](const std::string& x, const std::string& y) { return equalsNoCase(x, y); }))
                return false;
        }
        return true;
    };
    std::lock_guard shared(viewListsMutex_);
    for (const SharedViewList& e : viewLists_) {
        if (sameSides(e)) {
            key.children = e.list;
            key.cacheGeneration = generation;
            return key.children;
        }
    }
    auto list = std::make_shared<std::vector<ViewChild>>();
    for (int i = 0; i < sideCount; ++i) {
        const KeySide& side = key.sides[i];
        if (!side.key || side.key->deleted())
            continue;
        if (options_.win64 && key.view32 && !side.stable) {
            addView32Children(side, *list);
        } else {
            for (const auto& c : side.key->subKeys())
                list->push_back({c->name(), c});
        }
    }
    sortByName(*list);
    key.children = std::move(list);
    key.cacheGeneration = generation;
    SharedViewList entry{
        generation, key.view32, sideCount, {key.sides[0], key.sides[1]}, key.children};
    constexpr size_t kSharedLists = 8;
    if (viewLists_.size() < kSharedLists)
        viewLists_.push_back(std::move(entry));
    else
        viewLists_[nextViewList_++ % kSharedLists] = std::move(entry);
    return key.children;
}

bool Registry::showsOwnSubKeys(const OpenKey& key) const {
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
    return live == 1;
}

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

LONG Registry::queryInfo(HKEY handle, RegKeyInfo& info, bool measure) {
    LONG rc;
    auto key = acquire(handle, rc);
    if (!key)
        return rc;
    if (!(key->access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    std::shared_lock lock(mutex_);
    if (key->deleted())
        return ERROR_KEY_DELETED;
    info = RegKeyInfo{};
    const RegKey* primary = key->primary();
    if (primary) {
        info.className = primary->className();
        info.maxClassLen = ansiLength(primary->className());
        info.lastWrite = primary->lastWrite;
    }
    const bool ownList = showsOwnSubKeys(*key);
    if (!measure && ownList && !key->merged) {
        if (primary) {
            info.subKeys = static_cast<DWORD>(primary->subKeys().size());
            info.values = static_cast<DWORD>(primary->values().size());
        }
        return ERROR_SUCCESS;
    }
    auto measureKey = [&](std::string_view name, const RegKey& k) {
        ++info.subKeys;
        info.maxSubKeyLen = std::max(info.maxSubKeyLen, ansiLength(name));
        info.maxClassLen = std::max(info.maxClassLen, ansiLength(k.className()));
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
        info.maxValueNameLen = std::max(info.maxValueNameLen, ansiLength(v.name()));
        info.maxValueLen = std::max(info.maxValueLen, static_cast<DWORD>(v.dataSize()));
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
                       const std::function<LONG(std::string_view, const RegKey&)>& visit) {
    LONG rc;
    auto key = acquire(handle, rc);
    if (!key)
        return rc;
    if (!(key->access & KEY_ENUMERATE_SUB_KEYS))
        return ERROR_ACCESS_DENIED;
    std::shared_lock lock(mutex_);
    if (key->deleted())
        return ERROR_KEY_DELETED;
    if (!showsOwnSubKeys(*key)) {
        auto list = viewChildren(*key);
        if (index >= list->size())
            return ERROR_NO_MORE_ITEMS;
        return visit((*list)[index].name, *(*list)[index].key);
    }
    const RegKey* primary = key->primary();
    if (!primary || index >= primary->subKeys().size())
        return ERROR_NO_MORE_ITEMS;
    const RegKey& sub = *primary->subKeys()[index];
    return visit(sub.name(), sub);
}

LONG Registry::enumValue(HKEY handle, DWORD index,
                         const std::function<LONG(const RegValue&)>& visit) {
    LONG rc;
    auto key = acquire(handle, rc);
    if (!key)
        return rc;
    if (!(key->access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    std::shared_lock lock(mutex_);
    if (key->deleted())
        return ERROR_KEY_DELETED;
    if (key->merged) {
        auto list = mergedValues(*key);
        if (index >= list.size())
            return ERROR_NO_MORE_ITEMS;
        return visit(list[index]);
    }
    const RegKey* primary = key->primary();
    if (!primary || index >= primary->values().size())
        return ERROR_NO_MORE_ITEMS;
    return visit(primary->values()[index]);
}

LONG Registry::queryValue(HKEY handle, std::string_view name,
                          const std::function<LONG(const RegValue&)>& visit) {
    LONG rc;
    auto key = acquire(handle, rc);
    if (!key)
        return rc;
    if (!(key->access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    std::shared_lock lock(mutex_);
    if (key->deleted())
        return ERROR_KEY_DELETED;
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
    LONG rc;
    auto key = acquire(handle, rc);
    if (!key)
        return rc;
    if (!(key->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (name.size() > kMaxValueNameChars && ansiLength(name) > kMaxValueNameChars)
        return ERROR_INVALID_PARAMETER;
    if (readOnly())
        return ERROR_ACCESS_DENIED;
    std::unique_lock lock(mutex_);
    if (key->deleted())
        return ERROR_KEY_DELETED;
    // Merged classes keys: the user's key when it exists, else the machine's.
    RegKey* target = key->primary();
    if (!target)
        return ERROR_FILE_NOT_FOUND;
    target->setValue(name, type, std::move(data));
    target->lastWrite = fileTimeNow();
    changed(*target, REG_NOTIFY_CHANGE_LAST_SET);
    return ERROR_SUCCESS;
}

LONG Registry::deleteValue(HKEY handle, std::string_view name) {
    LONG rc;
    auto key = acquire(handle, rc);
    if (!key)
        return rc;
    if (!(key->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (readOnly())
        return ERROR_ACCESS_DENIED;
    std::unique_lock lock(mutex_);
    if (key->deleted())
        return ERROR_KEY_DELETED;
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
    for (RegKey* mount : {root_.get(), machine_, users_, currentUser_, defaultUser_})
        if (&victim == mount)
            return ERROR_ACCESS_DENIED;
    LONG result = ERROR_SUCCESS;
    if (tree) {
        // Sub-keys first, from the last; what cannot go stays, and so does its parent.
        const auto subs = victim.subKeys();
        for (auto it = subs.rbegin(); it != subs.rend(); ++it)
            if (LONG rc = removeKey(**it, true); rc != ERROR_SUCCESS && result == ERROR_SUCCESS)
                result = rc;
    }
    if (!(victim.grantedAccess & DELETE))
        return ERROR_ACCESS_DENIED;
    RegKey* parent = victim.parent();
    if (!victim.subKeys().empty() || !parent)
        return result == ERROR_SUCCESS ? ERROR_ACCESS_DENIED : result;
    const bool wasVolatile = victim.isVolatile;
    parent->removeSubKey(victim.name());
    parent->lastWrite = fileTimeNow();
    changed(*parent, REG_NOTIFY_CHANGE_NAME, !wasVolatile);
    return result;
}

LONG Registry::deleteKeys(HKEY handle, std::string_view subKey, REGSAM sam, bool tree) {
    if ((sam & KEY_WOW64_64KEY) && (sam & KEY_WOW64_32KEY))
        return ERROR_INVALID_PARAMETER;
    std::vector<std::string_view> parts;
    if (LONG rc = splitSubKey(subKey, parts); rc != ERROR_SUCCESS)
        return rc;
    LONG rc;
    auto base = acquire(handle, rc);
    if (!base)
        return rc;
    if (parts.empty() && (base->protectedRoot || !(base->access & DELETE)))
        return ERROR_ACCESS_DENIED;
    if (readOnly())
        return ERROR_ACCESS_DENIED;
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
    notifier_.keysDeleted();
    return rc;
}

namespace {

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
        return ERROR_ACCESS_DENIED;
    if (readOnly())
        return ERROR_ACCESS_DENIED;
    std::unique_lock lock(mutex_);
    if (from->deleted() || to->deleted())
        return ERROR_KEY_DELETED;
    RegKey* src = from->primary();
    RegKey* dst = to->primary();
    if (!src || !dst)
        return ERROR_FILE_NOT_FOUND;
    const KeyCopy copy = snapshot(*src);
    auto write = [&](auto& self, const KeyCopy& c, RegKey& into) -> LONG {
        const FileTime now = fileTimeNow();
        for (const RegValue v : c.values)
            into.setValue(v.name(), v.type(), v.data());
        into.lastWrite = now;
        changed(into, REG_NOTIFY_CHANGE_LAST_SET, !into.isVolatile);
        for (const auto& sub : c.subKeys) {
            if (!(into.grantedAccess & KEY_CREATE_SUB_KEY) && !into.findSubKey(sub.name))
                return ERROR_ACCESS_DENIED;
            bool created = false;
            RegKey& k = into.addSubKey(sub.name, &created);
            if (created) {
                k.setClassName(sub.className);
                k.isLink = sub.isLink;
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
    LONG rc;
    auto key = acquire(handle, rc);
    if (!key)
        return rc;
    std::function<void()> flush;
    {
        std::shared_lock lock(mutex_);
        if (key->deleted())
            return ERROR_KEY_DELETED;
        flush = flushHandler_;
    }
    if (flush)
        flush();
    return ERROR_SUCCESS;
}

LONG Registry::notifyChange(HKEY handle, bool watchSubtree, DWORD filter,
                            std::shared_ptr<Event> event) {
    if (!event || (filter & ~(kNotifyFilters | kNotifyThreadAgnostic)) ||
        !(filter & kNotifyFilters))
        return ERROR_INVALID_PARAMETER;
    LONG rc;
    auto key = acquire(handle, rc);
    if (!key)
        return rc;
    if (!(key->access & KEY_NOTIFY))
        return ERROR_ACCESS_DENIED;
    std::shared_lock lock(mutex_);
    if (key->deleted())
        return ERROR_KEY_DELETED;
    ChangeNotifier::Registration r;
    for (int i = 0; i < (key->merged ? 2 : 1); ++i)
        if (key->sides[i].key && !key->sides[i].key->deleted())
            r.keys.push_back(key->sides[i].key);
    if (r.keys.empty())
        return ERROR_FILE_NOT_FOUND;
    r.subtree = watchSubtree;
    r.filter = filter & kNotifyFilters;
    r.event = std::move(event);
    r.owner = key.get();
    notifier_.add(std::move(r));
    return ERROR_SUCCESS;
}

} // namespace lx::platform
