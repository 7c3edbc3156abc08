#pragma once
// The root names a registry backup text and a registry editor file may name, with their
// predefined handles.

#include "platform/win32/WinTypes.h"

#include <string>
#include <string_view>

namespace lx::backup {

// "HKEY_CLASSES_ROOT" ... "HKEY_DYN_DATA"; empty for a handle not in the table.
std::string BackupRootName(HKEY root);
// Case-insensitive; null for a name not in the table.
HKEY BackupRootFromName(std::string_view name);

} // namespace lx::backup
