#include "platform/demo/DemoContent.h"

#include "platform/demo/DemoBuilder.h"

namespace lx::platform::demo {

DemoContent buildDemoContent(const DemoOptions& options) {
    DemoBuilder b(options);
    // Standard content first, so that keys keep the letter case Windows gives them.
    writeDisk(b);
    writeConfigFiles(b);
    writeSystemHive(b);
    writeSoftware(b);
    writeClasses(b);
    writeBrowserHelpers(b);
    writeUserHive(b);
    writeDefaultUserHive(b);
    writeMachineFaults(b);
    writeUserFaults(b);
    writeScripts(b);
    writeBulk(b);
    writeTraps(b);
    writeUninstallPrograms(b);
    writeStartup(b);
    return b.finish();
}

std::string formatPlanted(const std::vector<PlantedProblem>& planted,
                          const std::vector<PlantedProblem>& traps) {
    std::string out;
    for (const auto& [list, kind] : {std::pair{&planted, "fault"}, std::pair{&traps, "trap"}})
        for (const PlantedProblem& p : *list)
            out += std::to_string(p.section) + "\t" + p.keyPath + "\t" + p.valueName + "\t" +
                   std::to_string(p.view) + "\t" + kind + "\n";
    return out;
}

} // namespace lx::platform::demo
