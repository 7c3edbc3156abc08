#pragma once
// TNVLUManager: starts the updater "LiveUpdate.exe" of the application folder with the
// enciphered command line that names the update manifest.

#include "shell/LiveUpdateCommand.h"
#include "shell/liveupdate/LiveUpdateXml.h"

#include <string>
#include <string_view>

namespace lx::shell {

inline constexpr std::string_view kUpdaterProgram = "LiveUpdate.exe";
// The update manifest on the maker's update server.
inline constexpr std::string_view kManifestUrl =
    "https://update.nordavin.example/lumivex/liveupdate.xml";

class TNVLUManager : public TNVLiveUpdateXML {
public:
    // Reads "LiveUpdate.xml" of the machine's application folder, as the base does.
    explicit TNVLUManager(LiveUpdateSettings settings = {});
    TNVLUManager(std::filesystem::path hostDocument, LiveUpdateSettings settings);

    std::string ManifestUrl;

    // Starts the updater and returns without waiting for it. Throws LiveUpdateError:
    // "Empty XML URL is not allowed"; "<updater path> doesn't exist"; "Error running LiveUpdate
    // application" when the shell cannot start it. `mode` is empty for an interactive update.
    void Launch(std::string_view mode);

    // "<application folder>\LiveUpdate.exe".
    static std::string UpdaterPath();

private:
    LiveUpdateSettings settings_;
};

// The home page's "Live Update" button: a manager for the manifest, an interactive launch, and
// any error shown as the application's general error message. True when the updater started.
bool LiveUpdateButtonClick(std::string_view manifestUrl = kManifestUrl,
                           const LiveUpdateSettings& settings = {});

} // namespace lx::shell
