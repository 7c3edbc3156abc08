#pragma once
// The WOW64 registry views of a 64-bit machine, as seen by our 32-bit process: which native
// location a path of the 32-bit view names. Paths here are key-name components from the tree's
// root ("Machine", "Software", ...), without "Registry".

#include <string>
#include <string_view>
#include <vector>

namespace lx::platform::views {

using Path = std::vector<std::string>;

inline constexpr std::string_view kWow6432Node = "Wow6432Node";

// The native path that `logical` names in the 32-bit view. Paths outside HKLM\Software and
// the classes keys come back unchanged. HKLM\Software itself maps to Software\Wow6432Node.
Path redirect32(const Path& logical);

// True when every path below `logical` redirects as `logical` itself does plus the extra
// components, so that a walk may go on from the key it names. False where a shared key or a
// redirected classes key may start below it.
bool stableBelow(const Path& logical);

// Whether `logical` lies where the two views differ at all (HKLM\Software, a user's
// Software\Classes, and everything below them).
bool inRedirectedArea(const Path& logical);

// True when `logical` names a Classes key itself (HKLM's or a user's), below which the five
// redirected class keys live.
bool isClassesKey(const Path& logical);

} // namespace lx::platform::views
