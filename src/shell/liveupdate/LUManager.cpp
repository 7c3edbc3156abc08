#include "shell/liveupdate/LUManager.h"

#include "Common/PromptService.h"
#include "Common/SharedAppFolder.h"
#include "platform/win32/SystemApi.h"

#include <cstdint>
#include <exception>

namespace lx::shell {

namespace {

bool fileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

TNVLUManager::TNVLUManager(LiveUpdateSettings settings) : settings_(std::move(settings)) {}

TNVLUManager::TNVLUManager(std::filesystem::path hostDocument, LiveUpdateSettings settings)
    : TNVLiveUpdateXML(std::move(hostDocument)), settings_(std::move(settings)) {}

std::string TNVLUManager::UpdaterPath() {
    return common::ApplicationFile(kUpdaterProgram);
}

void TNVLUManager::Launch(std::string_view mode) {
    if (ManifestUrl.empty())
        throw LiveUpdateError("Empty XML URL is not allowed");
    const std::string program = UpdaterPath();
    if (!fileExists(program))
        throw LiveUpdateError(program + " doesn't exist");
    const std::string parameters = UpdaterCommandLine(mode, ManifestUrl, settings_);
    const HINSTANCE result =
        ShellExecuteA(nullptr, "open", program.c_str(), parameters.c_str(), "", SW_SHOWNORMAL);
    if (reinterpret_cast<std::uintptr_t>(result) <= 32)
        throw LiveUpdateError("Error running LiveUpdate application");
}

bool LiveUpdateButtonClick(std::string_view manifestUrl, const LiveUpdateSettings& settings) {
    try {
        TNVLUManager manager(settings);
        manager.ManifestUrl = manifestUrl;
        manager.Launch("");
        return true;
    } catch (const std::exception& e) {
        common::ShowGeneralError(e.what());
        return false;
    }
}

} // namespace lx::shell
