#pragma once
// The list of installed programs: every sub-key of the uninstall keys of HKEY_LOCAL_MACHINE and
// HKEY_CURRENT_USER that names a program, and, on a 64-bit machine, those of the machine's 64-bit
// view. HKEY_CURRENT_USER's uninstall key is the same key in both views, so it is read once.
// Rows are sorted by name (ignoring case, then as written). Read on the calling thread.

#include "manager/UninstallEntry.h"

#include <string>
#include <vector>

namespace lx::manager {

inline constexpr const char* kHklmLabel =
    "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline constexpr const char* kHkcuLabel =
    "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

inline constexpr int kColumnCount = 8;
inline constexpr const char* kColumnTitles[kColumnCount] = {
    "Name",    "Estimated size", "Version",          "Inst. date",
    "Company", "Website",        "Uninstall string", "Registry key"};

struct TUninstallRow {
    TUninstallEntry Entry;
    HKEY Root = nullptr;     // HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER
    bool View64 = false;     // read in the 64-bit view
    std::string Name;        // display name, or the publisher
    std::string DateText;    // install date in the user's short date format
    std::string RegistryKey; // label prefix + key name

    // The column's text; "Estimated size" from the entry's current size.
    std::string ColumnText(int column) const;
    // The program's key as a full key path ("HKEY_LOCAL_MACHINE\SOFTWARE\...\<key name>").
    std::string FullKeyPath() const;
};

// Whether the program key is listed, and (when it is) its entry.
bool ExamineProgramKey(HKEY key, const std::string& keyName, bool showUpdates,
                       TUninstallEntry& entry);

std::vector<TUninstallRow> BuildUninstallList(bool showUpdates);

// The listed row whose registry key (label or full path, with " (64-bit)" for the 64-bit view's
// row), else whose name or key name, is `what`, ignoring case; -1 when none, -2 when several.
int FindUninstallRow(const std::vector<TUninstallRow>& rows, std::string_view what);

} // namespace lx::manager
