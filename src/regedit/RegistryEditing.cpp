/*
 * Changes the registry for the editor: creating and deleting keys, and creating, writing, renaming
 * and deleting values, each in the view the object was made with. Names come in as UTF-8 and are
 * turned into ANSI before every call, and value data is passed as the raw bytes the ANSI calls
 * use. Each change that succeeds is followed by RegFlushKey on the key it touched. Key deletion
 * recurses through deleteTree, and the free-name helpers read through a RegistryBrowser of the
 * same view.
 */
#include "regedit/RegistryEditing.h"

#include "platform/text/Encoding.h"
#include "regedit/ValueText.h"

#include <algorithm>

namespace lx::regedit {
namespace {

// Windows nests keys at most 512 deep.
constexpr int kMaxDepth = 512;

// A backslash would make a name a path of several keys, so it is refused, as is the empty name.
bool validName(const std::string& name) {
    return !name.empty() && name.find('\\') == std::string::npos;
}

// Whether the open key holds a value of that name (ANSI).
LONG queryValue(HKEY key, const std::string& ansiName, DWORD* type, std::string* data) {
    DWORD size = 0;
    // The first call passes no buffer and only learns the size; with data null, its result alone
    // tells whether the value exists.
    LONG rc = RegQueryValueExA(key, ansiName.c_str(), nullptr, type, nullptr, &size);
    if (rc != ERROR_SUCCESS || !data)
        return rc;
    data->assign(size, '\0');
    rc = RegQueryValueExA(key, ansiName.c_str(), nullptr, type,
                          reinterpret_cast<LPBYTE>(data->data()), &size);
    // Trimmed to the size the second call reports.
    data->resize(size);
    return rc;
}

LONG setAnsi(HKEY key, const std::string& ansiName, DWORD type, const std::string& data) {
    return RegSetValueExA(key, ansiName.c_str(), 0, type,
                          reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size()));
}

// Names stay in ANSI so they can go back into the ANSI calls unchanged. Buffer growth stops at 64
// KiB; after that ERROR_MORE_DATA is stored in rc like any other failure, and the names read so
// far are returned.
std::vector<std::string> ansiSubKeys(HKEY key, LONG& rc) {
    std::vector<std::string> names;
    std::string buffer(256, '\0');
    rc = ERROR_SUCCESS;
    for (DWORD index = 0;; ++index) {
        DWORD size = static_cast<DWORD>(buffer.size());
        LONG r =
            RegEnumKeyExA(key, index, buffer.data(), &size, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_MORE_DATA && buffer.size() < 65536) {
            buffer.resize(buffer.size() * 4);
            --index;
            continue;
        }
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        if (r != ERROR_SUCCESS) {
            rc = r;
            break;
        }
        names.emplace_back(buffer.data(), size);
    }
    return names;
}

} // namespace

// Refuses the Computer node, because it has no handle to create under.
LONG RegistryEditing::createKey(const RegKeyPath& parent, const std::string& name) {
    if (!validName(name))
        return ERROR_INVALID_NAME;
    if (parent.isComputer())
        return ERROR_ACCESS_DENIED;
    common::RegKeyHandle base;
    if (LONG rc = openKey(parent, view_, KEY_CREATE_SUB_KEY, base); rc != ERROR_SUCCESS)
        return rc;
    common::RegKeyHandle created;
    DWORD disposition = 0;
    const std::string ansi = text::utf8ToAnsi(name);
    LONG rc =
        RegCreateKeyExA(base.get(), ansi.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_QUERY_VALUE | viewFlag(view_), nullptr, created.out(), &disposition);
    if (rc != ERROR_SUCCESS)
        return rc;
    // An existing key is reported as ERROR_ALREADY_EXISTS rather than success, so the caller can
    // tell that nothing new was made; the opened handle is still released by RegKeyHandle.
    if (disposition == REG_OPENED_EXISTING_KEY)
        return ERROR_ALREADY_EXISTS;
    RegFlushKey(created.get());
    return ERROR_SUCCESS;
}

// Depth counts levels below the key being deleted; past kMaxDepth the walk stops with
// ERROR_BADKEY.
LONG RegistryEditing::deleteTree(HKEY parent, const std::string& ansiName, int depth) {
    if (depth > kMaxDepth)
        return ERROR_BADKEY;
    common::RegKeyHandle key;
    // Opened as a link when it is one: a link goes, the keys it leads to stay.
    LONG rc = RegOpenKeyExA(parent, ansiName.c_str(), REG_OPTION_OPEN_LINK,
                            KEY_ENUMERATE_SUB_KEYS | viewFlag(view_), key.out());
    if (rc == ERROR_SUCCESS) {
        // A merged view may show a second key of the same name once the first is gone: go on
        // while a pass removes something.
        for (;;) {
            LONG enumRc;
            const auto names = ansiSubKeys(key.get(), enumRc);
            if (enumRc != ERROR_SUCCESS)
                return enumRc;
            if (names.empty())
                break;
            // A pass that removes nothing returns the last child failure, which ends the loop; any
            // success starts another enumeration.
            bool removed = false;
            LONG failure = ERROR_SUCCESS;
            for (const std::string& name : names) {
                const LONG r = deleteTree(key.get(), name, depth + 1);
                if (r == ERROR_SUCCESS)
                    removed = true;
                else
                    failure = r;
            }
            if (!removed)
                return failure;
        }
    } else if (rc == ERROR_FILE_NOT_FOUND) {
        return rc;
    }
    // A key we may not enumerate can still be deleted when it has no sub-keys.
    return RegDeleteKeyExA(parent, ansiName.c_str(), viewFlag(view_), 0);
}

LONG RegistryEditing::deleteKey(const RegKeyPath& path) {
    // Roots and the Computer node cannot be deleted.
    if (path.isComputer() || path.isRoot())
        return ERROR_ACCESS_DENIED;
    common::RegKeyHandle parent;
    if (LONG rc = openKey(path.parent(), view_, KEY_ENUMERATE_SUB_KEYS, parent);
        rc != ERROR_SUCCESS)
        return rc;
    // The tree is deleted relative to the parent handle, so only the leaf name is converted.
    const LONG rc = deleteTree(parent.get(), text::utf8ToAnsi(path.leafName()), 0);
    if (rc == ERROR_SUCCESS)
        RegFlushKey(parent.get());
    return rc;
}

LONG RegistryEditing::setRaw(const RegKeyPath& path, const std::string& name, DWORD type,
                             const std::string& data) {
    common::RegKeyHandle key;
    if (LONG rc = openKey(path, view_, KEY_SET_VALUE, key); rc != ERROR_SUCCESS)
        return rc;
    // The data bytes are written unchanged; the type is not checked against them here.
    const LONG rc = setAnsi(key.get(), text::utf8ToAnsi(name), type, data);
    if (rc == ERROR_SUCCESS)
        RegFlushKey(key.get());
    return rc;
}

LONG RegistryEditing::createValue(const RegKeyPath& path, const std::string& name, DWORD type) {
    // The empty name stands for the default value, which this call does not create.
    if (name.empty())
        return ERROR_INVALID_NAME;
    common::RegKeyHandle key;
    if (LONG rc = openKey(path, view_, KEY_QUERY_VALUE | KEY_SET_VALUE, key); rc != ERROR_SUCCESS)
        return rc;
    const std::string ansi = text::utf8ToAnsi(name);
    // Only an ERROR_FILE_NOT_FOUND answer lets creation go on, so an existing value is never
    // overwritten and other errors pass through.
    LONG rc = queryValue(key.get(), ansi, nullptr, nullptr);
    if (rc == ERROR_SUCCESS)
        return ERROR_ALREADY_EXISTS;
    if (rc != ERROR_FILE_NOT_FOUND)
        return rc;
    std::string data;
    // The starting data depends on the type: zero for DWORD and QWORD, an empty list for
    // multi-strings, empty text for every other type.
    if (type == REG_DWORD || type == REG_QWORD)
        data = dataFromNumber(type, 0);
    else if (type == REG_MULTI_SZ)
        data = dataFromMultiString({});
    else
        data = dataFromString("");
    rc = setAnsi(key.get(), ansi, type, data);
    if (rc == ERROR_SUCCESS)
        RegFlushKey(key.get());
    return rc;
}

LONG RegistryEditing::setString(const RegKeyPath& path, const std::string& name, DWORD type,
                                const std::string& utf8) {
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return ERROR_INVALID_PARAMETER;
    return setRaw(path, name, type, dataFromString(utf8));
}

LONG RegistryEditing::setMultiString(const RegKeyPath& path, const std::string& name,
                                     const std::vector<std::string>& items) {
    return setRaw(path, name, REG_MULTI_SZ, dataFromMultiString(items));
}

LONG RegistryEditing::setNumber(const RegKeyPath& path, const std::string& name, DWORD type,
                                std::uint64_t value) {
    if (type != REG_DWORD && type != REG_QWORD)
        return ERROR_INVALID_PARAMETER;
    // DWORD holds 32 bits: 0xFFFFFFFF is accepted, 0x100000000 is refused before anything is
    // written.
    if (type == REG_DWORD && value > 0xFFFFFFFFu)
        return ERROR_INVALID_PARAMETER;
    return setRaw(path, name, type, dataFromNumber(type, value));
}

LONG RegistryEditing::renameValue(const RegKeyPath& path, const std::string& from,
                                  const std::string& to) {
    if (from.empty() || to.empty())
        return ERROR_INVALID_PARAMETER;
    common::RegKeyHandle key;
    if (LONG rc = openKey(path, view_, KEY_QUERY_VALUE | KEY_SET_VALUE, key); rc != ERROR_SUCCESS)
        return rc;
    const std::string oldName = text::utf8ToAnsi(from);
    const std::string newName = text::utf8ToAnsi(to);
    // Compared after conversion, so two UTF-8 spellings that map to the same ANSI bytes count as
    // no change.
    if (oldName == newName)
        return ERROR_SUCCESS;
    DWORD type = REG_NONE;
    std::string data;
    if (LONG rc = queryValue(key.get(), oldName, &type, &data); rc != ERROR_SUCCESS)
        return rc;
    // Names compare without case: "abc" to "ABC" is the same value under a new spelling.
    const bool sameValue = text::equalsNoCase(oldName, newName);
    if (!sameValue) {
        LONG rc = queryValue(key.get(), newName, nullptr, nullptr);
        if (rc == ERROR_SUCCESS)
            return ERROR_ALREADY_EXISTS;
        if (rc != ERROR_FILE_NOT_FOUND)
            return rc;
    }
    // The string data came out of an ANSI call, so it goes back in through one unchanged.
    if (sameValue) {
        if (LONG rc = RegDeleteValueA(key.get(), oldName.c_str()); rc != ERROR_SUCCESS)
            return rc;
        if (LONG rc = setAnsi(key.get(), newName, type, data); rc != ERROR_SUCCESS) {
            setAnsi(key.get(), oldName, type, data); // put it back as it was
            return rc;
        }
    } else {
        // Different names: the new value is written before the old is deleted, and a failed delete
        // removes the new copy, so the data remains under the old name after either failure.
        if (LONG rc = setAnsi(key.get(), newName, type, data); rc != ERROR_SUCCESS)
            return rc;
        if (LONG rc = RegDeleteValueA(key.get(), oldName.c_str()); rc != ERROR_SUCCESS) {
            RegDeleteValueA(key.get(), newName.c_str());
            return rc;
        }
    }
    RegFlushKey(key.get());
    return ERROR_SUCCESS;
}

LONG RegistryEditing::deleteValue(const RegKeyPath& path, const std::string& name) {
    common::RegKeyHandle key;
    if (LONG rc = openKey(path, view_, KEY_SET_VALUE, key); rc != ERROR_SUCCESS)
        return rc;
    const LONG rc = RegDeleteValueA(key.get(), text::utf8ToAnsi(name).c_str());
    if (rc == ERROR_SUCCESS)
        RegFlushKey(key.get());
    return rc;
}

std::string RegistryEditing::freeKeyName(const RegKeyPath& parent) const {
    std::vector<std::string> names;
    // Read errors are ignored, so a key that cannot be listed gets "New Key #1".
    RegistryBrowser(view_).subKeys(parent, names);
    // Takes the lowest free number without regard to case: with "New Key #1" and "new key #2"
    // present, the result is "New Key #3".
    for (int n = 1;; ++n) {
        const std::string candidate = "New Key #" + std::to_string(n);
        if (std::none_of(names.begin(), names.end(),
                         [&](const std::string& s) { return text::equalsNoCase(s, candidate); }))
            return candidate;
    }
}

std::string RegistryEditing::freeValueName(const RegKeyPath& path) const {
    std::vector<ValueEntry> values;
    // The list includes the default entry, whose empty name never matches a candidate.
    RegistryBrowser(view_).values(path, values);
    for (int n = 1;; ++n) {
        const std::string candidate = "New Value #" + std::to_string(n);
        if (std::none_of(values.begin(), values.end(), [&](const ValueEntry& v) {
                return text::equalsNoCase(v.name, candidate);
            }))
            return candidate;
    }
}

} // namespace lx::regedit
