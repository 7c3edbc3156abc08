#include "scan/RepairProblem.h"

#include "Common/RootKeys.h"
#include "Common/SharedKeyTree.h"
#include "Common/StatKeys.h"
#include "platform/win32/RegistryApi.h"
#include "scan/FixError.h"

namespace lx::scan {

namespace {

struct KeyPath {
    HKEY root = nullptr;
    std::string subKey;
};

KeyPath splitKeyPath(const std::string& path) {
    const std::size_t cut = path.find('\\');
    return {common::RootKeyFromName(path.substr(0, cut)),
            cut == std::string::npos ? "" : path.substr(cut + 1)};
}

bool keyGone(const std::string& path, bool wow64View) {
    const KeyPath p = splitKeyPath(path);
    HKEY key = nullptr;
    const LONG rc = RegOpenKeyExA(p.root, p.subKey.c_str(), 0,
                                  KEY_READ | (wow64View ? KEY_WOW64_64KEY : 0), &key);
    if (rc == ERROR_SUCCESS)
        RegCloseKey(key);
    return rc == ERROR_FILE_NOT_FOUND;
}

} // namespace

bool RepairProblem(const common::TNVLXRegProblem& problem, const common::StatFile& stats) {
    const FixError record = RegistryFixError(problem);
    if (problem.Kind == common::kProblemConfigLine)
        return false;
    if (!record.AlternateKey.empty()) {
        common::DeleteKeyTree(record.AlternateKey, record.Wow64View);
        return keyGone(record.AlternateKey, record.Wow64View);
    }
    // The record writes an unnamed value as "Default"; a value really named so is only that
    // value, never its whole key.
    if (problem.ValueName.empty()) {
        common::DeleteKeyTree(record.KeyPath, record.Wow64View);
        return keyGone(record.KeyPath, record.Wow64View);
    }
    bool gone = false;
    const KeyPath path = splitKeyPath(record.KeyPath);
    if (path.root) {
        HKEY key = nullptr;
        const REGSAM view = record.Wow64View ? KEY_WOW64_64KEY : 0;
        if (RegOpenKeyExA(path.root, path.subKey.c_str(), 0, KEY_ALL_ACCESS | view, &key) ==
            ERROR_SUCCESS) {
            const LONG rc = RegDeleteValueA(key, record.ValueName.c_str());
            gone = rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
            RegCloseKey(key);
        } else {
            gone = keyGone(record.KeyPath, record.Wow64View);
        }
    }
    stats.StatIncrement(common::FIXED_ERRORS_COUNT, 1);
    return gone;
}

} // namespace lx::scan
