#pragma once
// Where a restore may write: inside the machine's own folder. Every Wine prefix maps a drive to
// the host's root (z:) and a folder inside may be a link to anywhere; an archive entry that
// leads there is not written.

#include <string>

namespace lx::backup {

// True when the Windows path, its links resolved as far as it exists, lies inside the folder
// of the machine the Win32 calls answer from.
bool IsInsideMachine(const std::string& windowsPath);

} // namespace lx::backup
