#include "platform/discovery/MachineNames.h"

namespace lx::platform {

namespace fs = std::filesystem;

bool sameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

std::optional<fs::path> resolveMachineArgument(const std::string& arg,
                                               const DiscoveryPlaces& places, std::string& error) {
    std::error_code ec;
    if (fs::is_directory(arg, ec))
        return fs::path(arg);
    const auto found = discoverPrefixes(places);
    if (const FoundPrefix* prefix = findPrefixByName(found, arg))
        return prefix->path;
    // A path that is not there: opening it reports what is wrong with it.
    if (arg.find('/') != std::string::npos)
        return fs::path(arg);
    error = "\"" + arg +
            "\" is neither a folder nor the name of a Wine prefix found here (see "
            "\"lumivex-cli machines\")";
    return std::nullopt;
}

std::string machineDisplayName(const fs::path& dir, const fs::path& demoDir,
                               const std::vector<FoundPrefix>& found) {
    if (sameFolder(dir, demoDir))
        return kDemoMachineName;
    for (const FoundPrefix& prefix : found)
        if (sameFolder(dir, prefix.path))
            return prefix.name;
    std::string name = dir.filename().string();
    if (name.empty())
        name = dir.parent_path().filename().string();
    return name.empty() ? dir.string() : name;
}

} // namespace lx::platform
