#include "scan/RepairProblem.h"

#include "Common/RootKeys.h"
#include "Common/SharedKeyTree.h"
#include "Common/StatKeys.h"
#include "platform/text/Encoding.h"
#include "platform/win32/RegistryApi.h"
#include "scan/FixError.h"

namespace lx::scan {

namespace {

// `path` is `tree` or lies below it (names compare as the registry compares them).
bool InTree(std::string_view path, std::string_view tree) {
    while (!tree.empty() && tree.back() == '\\')
        tree.remove_suffix(1);
    if (path.size() < tree.size() || !text::equalsNoCase(path.substr(0, tree.size()), tree))
        return false;
    return path.size() == tree.size() || path[tree.size()] == '\\';
}

bool DeleteValue(const FixError& record) {
    const std::size_t cut = record.KeyPath.find('\\');
    const std::string rootName = record.KeyPath.substr(0, cut);
    const std::string subKey = cut == std::string::npos ? "" : record.KeyPath.substr(cut + 1);
    HKEY root = common::RootKeyFromName(rootName);
    if (!root)
        return false;
    HKEY key = nullptr;
    const REGSAM view = record.Wow64View ? KEY_WOW64_64KEY : 0;
    if (LONG rc = RegOpenKeyExA(root, subKey.c_str(), 0, KEY_ALL_ACCESS | view, &key);
        rc != ERROR_SUCCESS)
        return rc == ERROR_FILE_NOT_FOUND;
    const LONG rc = RegDeleteValueA(key, record.ValueName.c_str());
    RegCloseKey(key);
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

} // namespace

bool HeldByBackup(const common::TNVLXRegProblem& problem, const backup::TExportGaps& gaps) {
    if (problem.Kind == common::kProblemConfigLine || gaps.Empty())
        return true;
    const FixError record = RegistryFixError(problem);
    const bool wholeKey = !record.AlternateKey.empty() || problem.ValueName.empty();
    const std::string& target = record.AlternateKey.empty() ? record.KeyPath : record.AlternateKey;
    // A value's own key is always exported itself, so only a left-out value of that name
    // matters for it.
    if (wholeKey)
        for (const auto& key : gaps.Keys)
            if (key.View64 == record.Wow64View && InTree(key.Path, target))
                return false;
    for (const auto& value : gaps.Values) {
        if (value.View64 != record.Wow64View)
            continue;
        if (wholeKey ? InTree(value.KeyPath, target)
                     : text::equalsNoCase(value.KeyPath, target) &&
                           text::equalsNoCase(value.Name, record.ValueName))
            return false;
    }
    return true;
}

bool RepairProblem(const common::TNVLXRegProblem& problem, const common::StatFile& stats) {
    if (problem.Kind == common::kProblemConfigLine)
        return false;
    const FixError record = RegistryFixError(problem);
    bool deleted;
    if (!record.AlternateKey.empty())
        deleted = common::DeleteKeyTree(record.AlternateKey, record.Wow64View);
    // The record writes an unnamed value as "Default"; a value really named so is only that
    // value, never its whole key.
    else if (problem.ValueName.empty())
        deleted = common::DeleteKeyTree(record.KeyPath, record.Wow64View);
    else
        deleted = DeleteValue(record);
    if (deleted)
        stats.StatIncrement(common::FIXED_ERRORS_COUNT, 1);
    return deleted;
}

} // namespace lx::scan
