#include "shell/LiveUpdateCommand.h"

#include "shell/Pc1Cipher.h"

namespace lx::shell {

std::string UpdaterCommandText(std::string_view mode, std::string_view manifestUrl) {
    std::string text(mode);
    text.append(" -u").append(manifestUrl).append(" -k");
    return text;
}

std::string UpdaterCommandLine(std::string_view mode, std::string_view manifestUrl,
                               const LiveUpdateSettings& settings) {
    if (manifestUrl.empty())
        throw LiveUpdateError("Empty XML URL is not allowed");
    return Pc1Encipher(UpdaterCommandText(mode, manifestUrl), settings.CommandLineKey);
}

} // namespace lx::shell
