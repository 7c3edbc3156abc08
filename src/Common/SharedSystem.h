#pragma once
// Small calls into the machine: restart, working set, and whether a file is in use.

#include <string_view>

namespace lx::common {

// EWX_REBOOT | EWX_FORCE, what the repair's restart offer passes.
inline constexpr unsigned kRebootForce = 6;

// Asks the machine to end the Windows session with the EWX_* flags; true when it accepted.
// The machine has no process tokens, so there is no shutdown privilege to enable first.
bool RebootWindows(unsigned flags);

// Asks the system to trim the process's working set; nothing to trim here, always true.
bool TrimWorkingSet();

// True when the existing file cannot be opened for reading and writing without sharing: it is
// open elsewhere, read-only, or missing. A file that opens is closed again at once.
bool FileInUse(std::string_view path);

} // namespace lx::common
