#pragma once
// Deleting a registry key with everything below it, by its full key path.

#include <string_view>

namespace lx::common {

// "HKEY_CURRENT_USER\Software\X": every sub-key (sorted, parents first) and then the key itself
// are deleted in the requested view. Errors are swallowed. A path that names a root alone (no
// key below it) deletes nothing, so a root is never emptied. True when the key is gone
// afterwards (also when it was gone already).
bool DeleteKeyTree(std::string_view fullKeyPath, bool use64BitView);

} // namespace lx::common
