#include "Common/scanners/other/FileSections.h"

#include "Common/PathPatterns.h"
#include "Common/PathProbe.h"
#include "Common/ScanNotify.h"
#include "Common/SectionCatalogue.h"
#include "Common/scanners/other/ConfigFileText.h"
#include "Common/scanners/other/ScanText.h"

namespace lx::common {

std::vector<std::string> TNVLXFileSections::ConfigFiles() {
    const std::string windows = other::WindowsFolder();
    // The root folder of the drive holding Windows: up to and including the first backslash.
    const auto slash = windows.find('\\');
    const std::string driveRoot = slash == std::string::npos ? "" : windows.substr(0, slash + 1);
    return {driveRoot + "config.sys", driveRoot + "autoexec.bat", windows + "\\win.ini",
            windows + "\\system.ini"};
}

std::vector<FileSectionErr> TNVLXFileSections::Findings() const {
    std::lock_guard lock(findingsMutex_);
    return findings_;
}

void TNVLXFileSections::ScanRoots(bool CountOnly) {
    if (CountOnly)
        return;
    for (const std::string& file : ConfigFiles()) {
        if (StopFlag())
            return;
        scanFile(file);
    }
}

void TNVLXFileSections::scanFile(const std::string& file) {
    if (!FileExists(file))
        return;
    try {
        const auto lines = ReadConfigFileLines(file);
        if (!lines)
            return;
        for (std::size_t index = 0; index < lines->size() && !StopFlag(); ++index) {
            std::string line = (*lines)[index];
            // The entries end at the first empty line.
            if (line.empty())
                return;
            if (other::Contains(line, "%"))
                line = ExpandEnvText(line);
            PathMatch m = PatternConfigLine().Search(line);
            if (!m)
                m = PatternConfigLineAny().Search(line);
            const std::string name = m.Group(1);
            const std::string path = m.Group(2);
            if (path.empty() || !IsPathMissing(path))
                continue;
            const std::string lineText = std::to_string(index);
            {
                std::lock_guard lock(findingsMutex_);
                findings_.push_back({file, name, path, static_cast<int>(index)});
            }
            AddProblem(TNVLXRegProblem::Create(name, lineText, path, "", file, kProblemConfigLine,
                                               false, kSectionConfigurationFiles, false));
            NotifyItemFound();
        }
    } catch (...) {
        // An unreadable or odd file ends silently.
    }
}

} // namespace lx::common
