#pragma once
// The updater's command line: "<mode> -u<manifest URL> -k", enciphered with PC1 under the
// command-line key shared with the updater.

#include <stdexcept>
#include <string>
#include <string_view>

namespace lx::shell {

// The built-in command-line key (17 characters; the cipher uses the first 16). It is only the
// default: LiveUpdateSettings::CommandLineKey can override it for an updater built with another.
inline constexpr std::string_view kCommandLineKey = "Nv1Lx7Upd4tE9kEy2";

struct LiveUpdateSettings {
    std::string CommandLineKey{kCommandLineKey};
};

class LiveUpdateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The plain command text; mode is empty for an interactive update.
std::string UpdaterCommandText(std::string_view mode, std::string_view manifestUrl);

// The enciphered command text. Throws LiveUpdateError "Empty XML URL is not allowed" when the
// manifest URL is empty.
std::string UpdaterCommandLine(std::string_view mode, std::string_view manifestUrl,
                               const LiveUpdateSettings& settings = {});

} // namespace lx::shell
