#include "scan/RepairProblem.h"

#include "Common/RootKeys.h"
#include "Common/SharedKeyTree.h"
#include "Common/StatKeys.h"
#include "platform/win32/RegistryApi.h"
#include "scan/FixError.h"

namespace lx::scan {

void RepairProblem(const common::TNVLXRegProblem& problem, const common::StatFile& stats) {
    const FixError record = RegistryFixError(problem);
    if (problem.Kind == common::kProblemConfigLine)
        return;
    if (!record.AlternateKey.empty()) {
        common::DeleteKeyTree(record.AlternateKey, record.Wow64View);
        return;
    }
    // The record writes an unnamed value as "Default"; a value really named so is only that
    // value, never its whole key.
    if (problem.ValueName.empty()) {
        common::DeleteKeyTree(record.KeyPath, record.Wow64View);
        return;
    }
    const std::size_t cut = record.KeyPath.find('\\');
    const std::string rootName = record.KeyPath.substr(0, cut);
    const std::string subKey = cut == std::string::npos ? "" : record.KeyPath.substr(cut + 1);
    if (HKEY root = common::RootKeyFromName(rootName)) {
        HKEY key = nullptr;
        const REGSAM view = record.Wow64View ? KEY_WOW64_64KEY : 0;
        if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_ALL_ACCESS | view, &key) == ERROR_SUCCESS) {
            RegDeleteValueA(key, record.ValueName.c_str());
            RegCloseKey(key);
        }
    }
    stats.StatIncrement(common::FIXED_ERRORS_COUNT, 1);
}

} // namespace lx::scan
