/*
 * Builds the list of installed programs from the registry's uninstall keys and finds rows in it.
 * readRoot enumerates the sub-key names of one root and view first, then opens each key.
 * ExamineProgramKey decides whether the key is listed and reads its entry; readRoot then fills the
 * row's name, date text and label-prefixed key. BuildUninstallList reads the machine and user
 * roots, adds the machine's 64-bit view under WOW64, and sorts by name. FindUninstallRow matches
 * by key first and by name second.
 */
#include "manager/UninstallList.h"

#include "Common/SystemDateText.h"
#include "manager/UninstallFolder.h"
#include "manager/UninstallValues.h"
#include "platform/text/Encoding.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/RegistryApi.h"

#include <algorithm>

namespace lx::manager {

namespace {

void readRoot(HKEY root, const char* label, bool view64, bool showUpdates,
              std::vector<TUninstallRow>& rows) {
    HKEY uninstall = nullptr;
    const REGSAM access = KEY_READ | (view64 ? KEY_WOW64_64KEY : 0);
    if (RegOpenKeyExA(root, kUninstallKey, 0, access, &uninstall) != ERROR_SUCCESS)
        return;
    std::vector<std::string> names;
    char name[256];
    // All names are collected before any sub-key is opened. ERROR_MORE_DATA, a name longer than
    // the buffer, skips that key and goes on; any other error ends the enumeration.
    for (DWORD i = 0;; ++i) {
        DWORD length = sizeof name;
        const LONG rc =
            RegEnumKeyExA(uninstall, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc == ERROR_SUCCESS)
            names.emplace_back(name, length);
        else if (rc != ERROR_MORE_DATA)
            break;
    }
    for (const std::string& keyName : names) {
        HKEY program = nullptr;
        if (RegOpenKeyExA(uninstall, keyName.c_str(), 0, access, &program) != ERROR_SUCCESS)
            continue;
        TUninstallRow row;
        if (ExamineProgramKey(program, keyName, showUpdates, row.Entry)) {
            row.Root = root;
            row.View64 = view64;
            // A row without a display name takes the publisher as its name. ExamineProgramKey
            // admits such a key only when its uninstall command is an existing file.
            row.Name = row.Entry.DisplayName.empty() ? row.Entry.Publisher : row.Entry.DisplayName;
            if (row.Entry.InstallDate)
                row.DateText = common::SystemShortDateText(*row.Entry.InstallDate);
            row.RegistryKey = label + row.Entry.KeyName;
            rows.push_back(std::move(row));
        }
        RegCloseKey(program);
    }
    RegCloseKey(uninstall);
}

bool readsOne(HKEY key, const char* name) {
    // Only a number value equal to 1 counts; a missing value or a text value reads as not set.
    const auto v = ReadNumberValue(key, name);
    return v && *v == 1;
}

} // namespace

bool ExamineProgramKey(HKEY key, const std::string& keyName, bool showUpdates,
                       TUninstallEntry& entry) {
    const auto displayName = ReadTextValue(key, "DisplayName");
    if (!displayName || displayName->empty()) {
        const auto publisher = ReadTextValue(key, "Publisher");
        if (!publisher || publisher->empty())
            return false;
        // The whole command taken as a path: a command with arguments is not a file.
        const auto command = ReadTextValue(key, "UninstallString");
        if (!command || !IsExistingFile(*command))
            return false;
    }
    // System components are hidden, as are keys whose PackageMarker exists but is empty. A TSAware
    // value of 1 hides the key unless updates are shown.
    if (readsOne(key, "SystemComponent"))
        return false;
    if (const auto marker = ReadTextValue(key, "PackageMarker"); marker && marker->empty())
        return false;
    if (!showUpdates && readsOne(key, "TSAware"))
        return false;
    entry = ReadUninstallEntry(key, keyName);
    return true;
}

std::string TUninstallRow::ColumnText(int column) const {
    switch (column) {
    case 0:
        return Name;
    case 1:
        // The size text is built from the entry on each call, so a changed entry size shows at
        // once.
        return SizeText(Entry.EstimatedSize);
    case 2:
        return Entry.DisplayVersion;
    case 3:
        return DateText;
    case 4:
        return Entry.Publisher;
    case 5:
        return Entry.WebAddress;
    case 6:
        return Entry.UninstallCommand;
    case 7:
        return RegistryKey;
    default:
        return {};
    }
}

std::string TUninstallRow::FullKeyPath() const {
    // Any root other than HKEY_CURRENT_USER is written as HKEY_LOCAL_MACHINE. The path is the same
    // in both views, so the view is carried separately in View64.
    return std::string(Root == HKEY_CURRENT_USER ? "HKEY_CURRENT_USER\\" : "HKEY_LOCAL_MACHINE\\") +
           kUninstallKey + "\\" + Entry.KeyName;
}

std::vector<TUninstallRow> BuildUninstallList(bool showUpdates) {
    std::vector<TUninstallRow> rows;
    readRoot(HKEY_LOCAL_MACHINE, kHklmLabel, false, showUpdates, rows);
    readRoot(HKEY_CURRENT_USER, kHkcuLabel, false, showUpdates, rows);
    // The first two reads use the default view, which for a 32-bit process under WOW64 is the
    // 32-bit one. That is why the machine's 64-bit view is read as a third pass.
    if (IsWow64())
        readRoot(HKEY_LOCAL_MACHINE, kHklmLabel, true, showUpdates, rows);
    std::stable_sort(rows.begin(), rows.end(), [](const TUninstallRow& a, const TUninstallRow& b) {
        const int c = text::compareNoCase(a.Name, b.Name);
        // Names equal ignoring case fall back to a case-sensitive compare, and stable_sort keeps
        // read order for exact ties.
        return c != 0 ? c < 0 : a.Name < b.Name;
    });
    return rows;
}

int FindUninstallRow(const std::vector<TUninstallRow>& rows, std::string_view what) {
    // A registry key names one row, or one per view; " (64-bit)" picks the 64-bit view's.
    constexpr std::string_view k64 = " (64-bit)";
    std::string_view key = what;
    // The suffix only counts when text precedes it.
    const bool only64 = key.size() > k64.size() && key.ends_with(k64);
    if (only64)
        key.remove_suffix(k64.size());
    auto pick = [&](auto matches) {
        int found = -1;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (matches(rows[i])) {
                // A second match ends the search with -2 at once.
                if (found >= 0)
                    return -2;
                found = static_cast<int>(i);
            }
        return found;
    };
    const int byKey = pick([&](const TUninstallRow& r) {
        return (!only64 || r.View64) &&
               (text::equalsNoCase(r.RegistryKey, key) || text::equalsNoCase(r.FullKeyPath(), key));
    });
    // A key match or a key ambiguity (-2) is final; names are tried only when no key matched. For
    // example, "Foo (64-bit)" first looks for a 64-bit row keyed Foo, and failing that for a row
    // named "Foo (64-bit)".
    if (byKey != -1)
        return byKey;
    return pick([&](const TUninstallRow& r) {
        return text::equalsNoCase(r.Name, what) || text::equalsNoCase(r.Entry.KeyName, what);
    });
}

} // namespace lx::manager
