#include "platform/system/ShutdownState.h"

#include <atomic>
#include <cstdio>
#include <fstream>

namespace lx::platform {

namespace {

std::atomic<bool> isRequested{false};
std::atomic<unsigned> requestFlags{0};

} // namespace

bool ShutdownState::requested() {
    return isRequested.load();
}

unsigned ShutdownState::flags() {
    return requestFlags.load();
}

void ShutdownState::request(unsigned flags,
                            const std::optional<std::filesystem::path>& machineDir) {
    requestFlags = flags;
    isRequested = true;
    if (!machineDir)
        return;
    std::error_code ec;
    const auto marker = markerFile(*machineDir);
    std::filesystem::create_directories(marker.parent_path(), ec);
    char text[32];
    std::snprintf(text, sizeof text, "0x%X\n", flags);
    std::ofstream(marker, std::ios::binary | std::ios::trunc) << text;
}

void ShutdownState::clear() {
    isRequested = false;
    requestFlags = 0;
}

} // namespace lx::platform
