#pragma once
// A restart or shut-down asked for with ExitWindowsEx. The program checks requested() and ends;
// the request is also written to "<machine>/.lumivex/restart-requested" (the flags in hex), the
// sign for the machine that the next open comes after a restart, so pending replacements apply.

#include <filesystem>
#include <optional>

namespace lx::platform {

class ShutdownState {
public:
    static bool requested();
    // The EWX_* flags of the last request.
    static unsigned flags();
    // Records the request; writes the marker file in `machineDir` when given.
    static void request(unsigned flags, const std::optional<std::filesystem::path>& machineDir);
    static void clear();

    static std::filesystem::path markerFile(const std::filesystem::path& machineDir) {
        return machineDir / ".lumivex" / "restart-requested";
    }
};

} // namespace lx::platform
