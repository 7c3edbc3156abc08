#include "platform/registry/RefusalTrace.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace lx::platform {

namespace {

bool traceOn() {
    const char* v = std::getenv(kRegistryTraceVariable);
    return v && *v && std::string_view(v) != "0";
}

const char* codeName(LONG rc) {
    switch (rc) {
    case ERROR_ACCESS_DENIED:
        return "ERROR_ACCESS_DENIED";
    case ERROR_INVALID_HANDLE:
        return "ERROR_INVALID_HANDLE";
    case ERROR_INVALID_PARAMETER:
        return "ERROR_INVALID_PARAMETER";
    case ERROR_KEY_DELETED:
        return "ERROR_KEY_DELETED";
    default:
        return "error";
    }
}

} // namespace

LONG refused(LONG rc, std::string_view call, std::string_view why) {
    if (!traceOn())
        return rc;
    // One write a line, so that lines of several threads do not interleave.
    std::string line = "lumivex registry: ";
    line.append(call).append(" refused (").append(codeName(rc)).append("): ");
    line.append(why).push_back('\n');
    std::fputs(line.c_str(), stderr);
    return rc;
}

LONG refusedRights(LONG rc, std::string_view call, REGSAM wanted, REGSAM held) {
    if (!traceOn())
        return rc;
    char why[96];
    std::snprintf(why, sizeof why, "the handle lacks rights 0x%X (asked 0x%X, holds 0x%X)",
                  static_cast<unsigned>(wanted & ~held), static_cast<unsigned>(wanted),
                  static_cast<unsigned>(held));
    return refused(rc, call, why);
}

} // namespace lx::platform
