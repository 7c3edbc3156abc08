#pragma once
// Why the registry refused a call. With LUMIVEX_REGISTRY_TRACE set (to anything but "" or "0")
// every refusal writes one line to stderr, naming the call and the reason, so that an
// "Access is denied." a user meets can be explained. Off, a refusal costs one getenv.

#include "platform/win32/WinTypes.h"

#include <string_view>

namespace lx::platform {

inline constexpr const char* kRegistryTraceVariable = "LUMIVEX_REGISTRY_TRACE";

// Writes "lumivex registry: <call> refused (<code>): <why>" when the trace is on; returns rc.
LONG refused(LONG rc, std::string_view call, std::string_view why);

// The same with the rights a handle lacked, in hex, after `why`.
LONG refusedRights(LONG rc, std::string_view call, REGSAM wanted, REGSAM held);

} // namespace lx::platform
