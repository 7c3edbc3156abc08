#include "cli/RegTool.h"

#include "Common/RegKeyHandle.h"
#include "backup/RegEditFile.h"
#include "cli/RegFindCommand.h"
#include "cli/RegKeyName.h"
#include "cli/RegValueText.h"
#include "platform/hive/RegTree.h"
#include "platform/text/Encoding.h"
#include "platform/win32/RegistryApi.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

namespace lx::cli {

namespace {

constexpr const char* kSuccess = "The operation completed successfully.";
constexpr const char* kNotFound =
    "ERROR: The system was unable to find the specified registry key or value.";

struct Options {
    std::optional<KeyName> key;
    std::optional<std::string> valueName; // /v (UTF-8)
    bool emptyValue = false;              // /ve
    bool allValues = false;               // /va
    bool recurse = false;                 // /s (query)
    bool force = false;                   // /f
    std::optional<std::string> type;      // /t
    std::optional<std::string> data;      // /d
    std::string separator = "\\0";        // /s (add)
    REGSAM view = 0;
};

std::string ansi(const std::string& utf8) {
    return text::utf8ToAnsi(utf8);
}

void usageError(Console& io, const char* what, const char* command) {
    io.err << "ERROR: " << what << "\nType \"REG " << command << " /?\" for usage.\n";
}

void errorFor(Console& io, LONG rc) {
    if (rc == ERROR_ACCESS_DENIED)
        io.err << "ERROR: Access is denied.\n";
    else if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND)
        io.err << kNotFound << '\n';
    else
        io.err << "ERROR: The operation failed with error " << rc << ".\n";
}

// Success is reported only for a change that is on disk: an interrupt right after the message
// must not lose it.
bool writtenToDisk(Console& io) {
    if (RegFlushKey(HKEY_LOCAL_MACHINE) == ERROR_SUCCESS)
        return true;
    io.err << "ERROR: The change could not be written to the registry files.\n";
    return false;
}

// Parses "reg <command> KEY switches..."; false after printing the syntax error.
bool parseOptions(const std::vector<std::string>& args, const char* command, Options& o,
                  Console& io) {
    if (args.size() < 2) {
        usageError(io, "Invalid syntax.", command);
        return false;
    }
    for (size_t i = 2; i < args.size(); ++i) {
        std::string sw = text::asciiLower(args[i]);
        auto next = [&](std::optional<std::string>& into) {
            if (i + 1 >= args.size() || into)
                return false;
            into = args[++i];
            return true;
        };
        bool ok = true;
        if (sw == "/v")
            ok = next(o.valueName);
        else if (sw == "/ve")
            ok = !o.emptyValue && (o.emptyValue = true);
        else if (sw == "/va")
            ok = !o.allValues && (o.allValues = true);
        else if (sw == "/f")
            ok = !o.force && (o.force = true);
        else if (sw == "/t")
            ok = next(o.type);
        else if (sw == "/d")
            ok = next(o.data);
        else if (sw == "/s" && std::string_view(command) == "ADD") {
            std::optional<std::string> sep;
            ok = next(sep) && sep->size() == 1;
            if (ok)
                o.separator = *sep;
        } else if (sw == "/s")
            ok = !o.recurse && (o.recurse = true);
        else if (sw == "/reg:32")
            ok = !o.view && (o.view = KEY_WOW64_32KEY);
        else if (sw == "/reg:64")
            ok = !o.view && (o.view = KEY_WOW64_64KEY);
        else
            ok = false;
        if (!ok) {
            usageError(io, "Invalid syntax.", command);
            return false;
        }
    }
    int exclusive = (o.valueName ? 1 : 0) + (o.emptyValue ? 1 : 0) + (o.allValues ? 1 : 0);
    if (exclusive > 1) {
        usageError(io, "Invalid syntax.", command);
        return false;
    }
    o.key = parseKeyName(args[1]);
    if (!o.key) {
        usageError(io, "Invalid key name.", command);
        return false;
    }
    return true;
}

// ---- query ----

void printValue(Console& io, const std::string& name, DWORD type, const std::string* data) {
    io.out << "    " << (name.empty() ? "(Default)" : text::ansiToUtf8(name)) << "    "
           << regTypeName(type) << "    "
           << (data ? regDataText(type, *data) : std::string("(value not set)")) << '\n';
}

// Reads a value whole; false when it does not exist or cannot be read.
LONG readValue(HKEY key, const std::string& name, DWORD& type, std::string& data) {
    DWORD size = 0;
    LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size);
    while (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
        data.assign(size, '\0');
        rc = RegQueryValueExA(key, name.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(data.data()), &size);
        if (rc == ERROR_SUCCESS) {
            data.resize(size);
            break;
        }
    }
    return rc;
}

std::vector<std::string> subKeyNames(HKEY key) {
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD len = sizeof name;
        LONG rc = RegEnumKeyExA(key, i, name, &len, nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS)
            break;
        names.emplace_back(name, len);
    }
    return names;
}

std::vector<std::string> valueNames(HKEY key) {
    std::vector<std::string> names;
    std::vector<char> name(16384);
    for (DWORD i = 0;; ++i) {
        DWORD len = static_cast<DWORD>(name.size());
        LONG rc = RegEnumValueA(key, i, name.data(), &len, nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS)
            break;
        names.emplace_back(name.data(), len);
    }
    return names;
}

// Calls visit(name, type, data) for each value in order, read by its index: looking each one up
// again by name made a key's listing quadratic in its number of values.
template <class Visit> void forEachValue(HKEY key, Visit visit) {
    std::vector<char> name(16384);
    std::string data;
    for (DWORD i = 0;; ++i) {
        DWORD len = static_cast<DWORD>(name.size());
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(data.size());
        LONG rc = RegEnumValueA(key, i, name.data(), &len, nullptr, &type,
                                reinterpret_cast<BYTE*>(data.data()), &size);
        if (rc == ERROR_MORE_DATA) {
            data.resize(size);
            len = static_cast<DWORD>(name.size());
            rc = RegEnumValueA(key, i, name.data(), &len, nullptr, &type,
                               reinterpret_cast<BYTE*>(data.data()), &size);
        }
        if (rc != ERROR_SUCCESS)
            break;
        visit(std::string(name.data(), len), type, std::string_view(data).substr(0, size));
    }
}

// The sub-key's display path: the user's path plus the stored name.
std::string childPath(const std::string& path, const std::string& ansiName) {
    return path + "\\" + text::ansiToUtf8(ansiName);
}

// A key's header shows when it has values, and always for keys reached by recursion.
void queryAll(Console& io, HKEY key, const std::string& path, bool recurse, bool reached,
              REGSAM view) {
    // The header shows before the first value, or at once for a key reached by recursion.
    bool headed = reached;
    if (headed)
        io.out << path << '\n';
    forEachValue(key, [&](const std::string& name, DWORD type, std::string_view data) {
        if (!headed)
            io.out << path << '\n';
        headed = true;
        const std::string bytes(data);
        printValue(io, name, type, &bytes);
    });
    if (headed)
        io.out << '\n';
    for (const std::string& name : subKeyNames(key)) {
        if (!recurse) {
            io.out << childPath(path, name) << '\n';
            continue;
        }
        common::RegKeyHandle sub;
        if (RegOpenKeyExA(key, name.c_str(), 0, KEY_READ | view, sub.out()) == ERROR_SUCCESS)
            queryAll(io, sub.get(), childPath(path, name), true, true, view);
    }
}

// Returns false when a named value is missing (the only failure a single query reports).
bool queryValue(Console& io, HKEY key, const std::string& ansiName, const std::string& path,
                bool recurse, REGSAM view, int& matches) {
    DWORD type = 0;
    std::string data;
    LONG rc = readValue(key, ansiName, type, data);
    if (rc == ERROR_SUCCESS) {
        io.out << path << '\n';
        printValue(io, ansiName, type, &data);
        io.out << '\n';
        ++matches;
    }
    if (!recurse) {
        if (rc == ERROR_SUCCESS)
            return true;
        if (!ansiName.empty())
            return false;
        io.out << path << '\n';
        printValue(io, ansiName, REG_SZ, nullptr);
        return true;
    }
    for (const std::string& name : subKeyNames(key)) {
        common::RegKeyHandle sub;
        if (RegOpenKeyExA(key, name.c_str(), 0, KEY_READ | view, sub.out()) == ERROR_SUCCESS)
            queryValue(io, sub.get(), ansiName, childPath(path, name), recurse, view, matches);
    }
    return true;
}

int runQuery(const std::vector<std::string>& args, Console& io) {
    Options o;
    if (!parseOptions(args, "QUERY", o, io))
        return 1;
    if (o.allValues || o.force || o.type || o.data) {
        usageError(io, "Invalid syntax.", "QUERY");
        return 1;
    }
    common::RegKeyHandle key;
    LONG rc =
        RegOpenKeyExA(o.key->root, ansi(o.key->subKey).c_str(), 0, KEY_READ | o.view, key.out());
    if (rc != ERROR_SUCCESS) {
        errorFor(io, rc);
        return 1;
    }
    io.out << '\n';
    int matches = 0;
    std::string path = o.key->display();
    if (o.valueName || o.emptyValue) {
        std::string name = o.valueName ? ansi(*o.valueName) : std::string();
        if (!queryValue(io, key.get(), name, path, o.recurse, o.view, matches)) {
            io.err << kNotFound << '\n';
            return 1;
        }
        if (o.recurse)
            io.out << "End of search: " << matches << " match(es) found.\n";
        return 0;
    }
    queryAll(io, key.get(), path, o.recurse, false, o.view);
    return 0;
}

// ---- add ----

int runAdd(const std::vector<std::string>& args, Console& io) {
    Options o;
    if (!parseOptions(args, "ADD", o, io))
        return 1;
    if (o.allValues || o.recurse) {
        usageError(io, "Invalid syntax.", "ADD");
        return 1;
    }
    if (o.key->subKey.empty() && !(o.valueName || o.emptyValue || o.type || o.data)) {
        usageError(io, "Invalid key name.", "ADD");
        return 1;
    }
    DWORD type = REG_SZ;
    if (o.type) {
        std::optional<DWORD> t = regTypeFromName(*o.type);
        if (!t || !regAddAccepts(*t)) {
            usageError(io, "Invalid type.", "ADD");
            return 1;
        }
        type = *t;
    }
    std::string data;
    if (!regDataFromText(type, o.data.value_or(""), o.separator[0] == '\\' ? '\0' : o.separator[0],
                         o.separator == "\\0", data)) {
        if (type == REG_DWORD || type == REG_QWORD)
            io.err << "ERROR: Invalid syntax. Specify valid numeric value for '/d'.\n";
        else
            usageError(io, "Invalid syntax.", "ADD");
        return 1;
    }
    if (std::count(o.key->subKey.begin(), o.key->subKey.end(), '\\') >=
        static_cast<std::ptrdiff_t>(platform::kMaxKeyDepth)) {
        io.err << "ERROR: The key is nested deeper than 512 levels, more than the registry "
                  "allows.\n";
        return 1;
    }
    common::RegKeyHandle key;
    LONG rc = RegCreateKeyExA(o.key->root, ansi(o.key->subKey).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS | o.view, nullptr, key.out(), nullptr);
    if (rc != ERROR_SUCCESS) {
        errorFor(io, rc);
        return 1;
    }
    {
        // Without /v the key's default value is set, empty unless /d gives data.
        std::string name = o.valueName ? ansi(*o.valueName) : std::string();
        DWORD oldType = 0;
        std::string old;
        if (!o.force && readValue(key.get(), name, oldType, old) == ERROR_SUCCESS) {
            std::string shown = o.valueName ? *o.valueName : std::string("(Default)");
            if (!io.confirm("Value " + shown + " exists, overwrite(Yes/No)?")) {
                io.out << "The operation was cancelled by the user.\n";
                return 0;
            }
        }
        rc = RegSetValueExA(key.get(), name.c_str(), 0, type,
                            reinterpret_cast<const BYTE*>(data.data()),
                            static_cast<DWORD>(data.size()));
        if (rc != ERROR_SUCCESS) {
            errorFor(io, rc);
            return 1;
        }
    }
    if (!writtenToDisk(io))
        return 1;
    io.out << kSuccess << '\n';
    return 0;
}

// ---- delete ----

// Deletes `name` below `parent` with its sub-tree, or nothing: every key is checked first. A
// link is deleted as itself, never followed into the key it names (deleting HKLM\System must
// not empty ControlSet001 through CurrentControlSet). Walked without recursion: keys may nest
// deeper than a stack allows.
LONG deleteTree(HKEY parent, const std::string& name, REGSAM view) {
    std::vector<std::string> keys{name}; // parents before their sub-keys
    for (std::size_t i = 0; i < keys.size(); ++i) {
        common::RegKeyHandle key;
        LONG rc =
            RegOpenKeyExA(parent, keys[i].c_str(), REG_OPTION_OPEN_LINK,
                          DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | view, key.out());
        if (rc != ERROR_SUCCESS)
            return rc;
        for (const std::string& sub : subKeyNames(key.get()))
            keys.push_back(keys[i] + "\\" + sub);
    }
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        if (LONG rc = RegDeleteKeyExA(parent, it->c_str(), view, 0); rc != ERROR_SUCCESS)
            return rc;
    return ERROR_SUCCESS;
}

int runDelete(const std::vector<std::string>& args, Console& io) {
    Options o;
    if (!parseOptions(args, "DELETE", o, io))
        return 1;
    if (o.recurse || o.type || o.data) {
        usageError(io, "Invalid syntax.", "DELETE");
        return 1;
    }
    std::string path = o.key->display();
    bool wholeKey = !(o.valueName || o.emptyValue || o.allValues);
    if (wholeKey && o.key->subKey.empty()) {
        // A root cannot be deleted.
        usageError(io, "Invalid key name.", "DELETE");
        return 1;
    }
    common::RegKeyHandle key;
    LONG rc =
        RegOpenKeyExA(o.key->root, ansi(o.key->subKey).c_str(), wholeKey ? REG_OPTION_OPEN_LINK : 0,
                      KEY_ALL_ACCESS | o.view, key.out());
    if (rc != ERROR_SUCCESS) {
        errorFor(io, rc);
        return 1;
    }
    std::string question =
        wholeKey      ? "Permanently delete the registry key " + path + " (Yes/No)?"
        : o.allValues ? "Delete all values under the registry key " + path + " (Yes/No)?"
                      : "Delete the registry value " +
                            (o.valueName ? *o.valueName : std::string("(Default)")) + " (Yes/No)?";
    if (!o.force && !io.confirm(question)) {
        io.out << "The operation was cancelled by the user.\n";
        return 0;
    }
    if (wholeKey) {
        size_t cut = o.key->subKey.rfind('\\');
        std::string parentPath = cut == std::string::npos ? "" : o.key->subKey.substr(0, cut);
        std::string leaf = o.key->subKey.substr(cut == std::string::npos ? 0 : cut + 1);
        common::RegKeyHandle parent;
        rc = RegOpenKeyExA(o.key->root, ansi(parentPath).c_str(), 0, KEY_ALL_ACCESS | o.view,
                           parent.out());
        if (rc == ERROR_SUCCESS) {
            rc = deleteTree(parent.get(), ansi(leaf), o.view);
        }
    } else if (o.allValues) {
        for (const std::string& name : valueNames(key.get()))
            if (rc == ERROR_SUCCESS)
                rc = RegDeleteValueA(key.get(), name.c_str());
    } else {
        rc = RegDeleteValueA(key.get(), o.valueName ? ansi(*o.valueName).c_str() : "");
    }
    if (rc != ERROR_SUCCESS) {
        errorFor(io, rc);
        return 1;
    }
    if (!writtenToDisk(io))
        return 1;
    io.out << kSuccess << '\n';
    return 0;
}

// ---- export / import (files are host paths) ----

int runExport(const std::vector<std::string>& args, Console& io) {
    if (args.size() < 3) {
        usageError(io, "Invalid syntax.", "EXPORT");
        return 1;
    }
    bool overwrite = false;
    REGSAM view = 0;
    for (size_t i = 3; i < args.size(); ++i) {
        std::string sw = text::asciiLower(args[i]);
        if (sw == "/y" && !overwrite)
            overwrite = true;
        else if ((sw == "/reg:32" || sw == "/reg:64") && !view)
            view = sw == "/reg:64" ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
        else {
            usageError(io, "Invalid syntax.", "EXPORT");
            return 1;
        }
    }
    std::optional<KeyName> key = parseKeyName(args[1]);
    if (!key) {
        usageError(io, "Invalid key name.", "EXPORT");
        return 1;
    }
    std::filesystem::path file = args[2];
    std::error_code ec;
    if (!overwrite && std::filesystem::exists(file, ec) &&
        !io.confirm("File " + args[2] + " already exists. Overwrite (Yes/No)?")) {
        io.out << "The operation was cancelled by the user.\n";
        return 0;
    }
    // The export reads the registry's own (Unicode) names: the key goes as the user wrote it.
    LONG rc = backup::RegEditExportFile(key->root, key->subKey, view == KEY_WOW64_64KEY, file);
    if (rc != ERROR_SUCCESS) {
        errorFor(io, rc);
        return 1;
    }
    io.out << kSuccess << '\n';
    return 0;
}

int runImport(const std::vector<std::string>& args, Console& io) {
    REGSAM view = 0;
    if (args.size() < 2 || args.size() > 3) {
        usageError(io, "Invalid syntax.", "IMPORT");
        return 1;
    }
    if (args.size() == 3) {
        std::string sw = text::asciiLower(args[2]);
        if (sw != "/reg:32" && sw != "/reg:64") {
            usageError(io, "Invalid syntax.", "IMPORT");
            return 1;
        }
        view = sw == "/reg:64" ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(args[1], ec)) {
        io.err << "ERROR: Error opening the file. There may be a disk or file system error.\n";
        return 1;
    }
    LONG rc = backup::RegEditImportFile(args[1], view == KEY_WOW64_64KEY);
    if (rc == ERROR_BAD_FORMAT) {
        io.err << "ERROR: The file is not a registry script or is damaged; nothing after the "
                  "first bad line was imported.\n";
        return 1;
    }
    if (rc == ERROR_FILENAME_EXCED_RANGE) {
        io.err << "ERROR: The file holds a key nested deeper than 512 levels, more than the "
                  "registry allows; nothing was imported.\n";
        return 1;
    }
    if (rc != ERROR_SUCCESS) {
        errorFor(io, rc);
        return 1;
    }
    if (!writtenToDisk(io))
        return 1;
    io.out << kSuccess << '\n';
    return 0;
}

} // namespace

int runReg(const std::vector<std::string>& args, Console& io) {
    if (args.empty()) {
        io.err << "ERROR: Invalid syntax.\nType \"REG /?\" for usage.\n";
        return 1;
    }
    std::string command = text::asciiLower(args[0]);
    if (command == "query")
        return isRegFind(args) ? runRegFind(args, io) : runQuery(args, io);
    if (command == "add")
        return runAdd(args, io);
    if (command == "delete")
        return runDelete(args, io);
    if (command == "export")
        return runExport(args, io);
    if (command == "import")
        return runImport(args, io);
    io.err << "ERROR: Invalid syntax.\nType \"REG /?\" for usage.\n";
    return 1;
}

} // namespace lx::cli
