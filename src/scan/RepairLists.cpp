#include "scan/RepairLists.h"

#include "platform/win32/FileApi.h"

#include <algorithm>
#include <array>
#include <utility>

namespace lx::scan {

namespace {

constexpr std::array<std::pair<int, std::string_view>, 17> kFixNames = {{
    {1, "Registry Integrity"},
    {2, "Custom Controls"},
    {3, "Software Location"},
    {5, "Windows Fonts"},
    {6, "Help and Resources"},
    {7, "Shared Programs"},
    {8, "Startup Programs"},
    {9, "Add/Remove Programs"},
    {10, "Deep Registry Scan"},
    {11, "Device Drivers"},
    {12, "Config Files"},
    {13, "File Extensions"},
    {14, "History List"},
    {15, "Invalid Files Path"},
    {16, "Sound and AppEvents"},
    {18, "Windows Services"},
    {19, "System Settings Errors"},
}};

} // namespace

std::string_view FixSectionName(int sectionId) {
    for (const auto& [id, name] : kFixNames)
        if (id == sectionId)
            return name;
    return {};
}

std::vector<FixSection> BuildFixSections(const common::ProblemList& problems) {
    std::vector<FixSection> sections;
    for (std::size_t i = 0; i < problems.Count(); ++i) {
        const std::uint8_t id = problems.At(i)->SectionId;
        if (std::any_of(sections.begin(), sections.end(),
                        [id](const FixSection& s) { return s.Id == id; }))
            continue;
        FixSection entry;
        entry.Id = id;
        entry.Name = std::string(FixSectionName(id));
        entry.Entry = entry.Name + ";" + std::to_string(id);
        sections.push_back(std::move(entry));
    }
    return sections;
}

RepairLists BuildRepairLists(const common::ProblemList& problems, const ScanLog& log) {
    RepairLists lists;
    for (std::size_t i = 0; i < problems.Count(); ++i) {
        const common::TNVLXRegProblem& p = *problems.At(i);
        if (p.Skip)
            continue;
        const std::string& path = p.RelatedKey.empty() ? p.KeyPath : p.RelatedKey;
        if (p.Kind == common::kProblemConfigLine) {
            if (std::find(lists.Files.begin(), lists.Files.end(), p.FilePath) == lists.Files.end())
                lists.Files.push_back(p.FilePath);
            if (log.Enabled())
                log.Append("CF," + path);
            continue;
        }
        // The same path in both views is two keys: each view's key is backed up.
        if (std::none_of(lists.Keys.begin(), lists.Keys.end(), [&](const BackupKey& k) {
                return k.Path == path && k.Wow64View == p.Wow64View;
            }))
            lists.Keys.push_back({path, p.Wow64View});
        if (log.Enabled())
            log.Append("NCF," + path);
    }
    return lists;
}

bool AnySelected(const common::ProblemList& problems) {
    for (std::size_t i = 0; i < problems.Count(); ++i)
        if (!problems.At(i)->Skip)
            return true;
    return false;
}

BackupFileNames MakeBackupFileNames(common::LocalTime now) {
    const common::DateTimeParts p = common::SplitLocalTime(now);
    const std::string stem = "LXB_" + std::to_string(p.Year) + std::to_string(p.Month) +
                             std::to_string(p.Day) + "_" + std::to_string(p.Hour) +
                             std::to_string(p.Minute) + std::to_string(p.Second);
    return {stem + ".bck", stem + ".bcr"};
}

} // namespace lx::scan

namespace lx::scan {

BackupFileNames NewBackupFileNames(const std::string& folder, common::LocalTime now) {
    const BackupFileNames first = MakeBackupFileNames(now);
    const std::string stem = first.Registry.substr(0, first.Registry.size() - 4);
    const std::string prefix = folder.empty() || folder.back() == '\\' ? folder : folder + '\\';
    const auto taken = [&](const BackupFileNames& names) {
        return PathFileExistsA((prefix + names.Registry).c_str()) ||
               PathFileExistsA((prefix + names.Archive).c_str());
    };
    BackupFileNames names = first;
    for (int n = 2; taken(names); ++n)
        names = {stem + "_" + std::to_string(n) + ".bck", stem + "_" + std::to_string(n) + ".bcr"};
    return names;
}

} // namespace lx::scan
