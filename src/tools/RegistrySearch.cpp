/*
 * Searches the registry for a text, as a scanner derived from TNVLXRegistryCommon. Setup clears
 * the results, stores the options and an upper-cased copy of the text, and zeroes the visited
 * counter. ScanRoots walks each ticked root through the base's WalkKeysRaw, which calls KeyVisited
 * for subkeys and ValueVisited for values. Each match is appended and announced at once. Value
 * data is read through one opened key that is cached while the walk stays on the same key.
 */
#include "tools/RegistrySearch.h"

#include "Common/RegTypeNames.h"
#include "Common/RootKeys.h"
#include "Common/ScanNotify.h"
#include "Common/ScanState.h"
#include "platform/win32/RegistryApi.h"

#include <algorithm>

namespace lx::tools {

namespace {

// Changes ASCII letters only; other bytes are left as they are.
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperCopy(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), upper);
    return out;
}

} // namespace

std::array<HKEY, 5> SearchRoots() {
    return {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS,
            HKEY_CURRENT_CONFIG};
}

std::string_view RegTypeName(int code) {
    // The resource-list types (8 to 10) have no name in the results' Type column.
    if (code < 0 || (code >= static_cast<int>(REG_RESOURCE_LIST) &&
                     code <= static_cast<int>(REG_RESOURCE_REQUIREMENTS_LIST)))
        return {};
    return common::RegTypeName(static_cast<DWORD>(code));
}

// Only the candidate is upper-cased, so upperText must already be upper-case: "Foo" contains "OO"
// but never "oo". An empty text matches every candidate by containment, but matches only an empty
// candidate when whole.
bool SearchTextMatches(std::string_view candidate, std::string_view upperText, bool whole) {
    if (whole) {
        return candidate.size() == upperText.size() &&
               std::equal(candidate.begin(), candidate.end(), upperText.begin(),
                          [](char a, char b) { return upper(a) == b; });
    }
    if (upperText.empty())
        return true;
    const auto hit = std::search(candidate.begin(), candidate.end(), upperText.begin(),
                                 upperText.end(), [](char a, char b) { return upper(a) == b; });
    return hit != candidate.end();
}

void TNVLXRegistrySearch::Setup(const SearchOptions& options) {
    results_.clear();
    options_ = options;
    upperText_ = upperCopy(options.Text);
    common::VisitedCounter() = 0;
}

void TNVLXRegistrySearch::ScanRoots(bool CountOnly) {
    // The counting pass does nothing, so there is no total count before the walk.
    if (CountOnly)
        return;
    const auto roots = SearchRoots();
    // StopFlag is checked only between roots here; WalkKeysRaw receives the options through this
    // object.
    for (std::size_t i = 0; i < roots.size() && !StopFlag(); ++i) {
        if (options_.Roots[i])
            WalkKeysRaw(roots[i], "", false, true, 0, 0, "");
    }
    // Releases the cached key once the walk is over.
    closeDataKey();
}

// Reopens only when the root or path changes. A failed open is still recorded as opened, so later
// values of the same key are not retried and get a null key.
HKEY TNVLXRegistrySearch::dataKey(HKEY Root, const std::string& KeyPath) {
    if (!dataOpened_ || dataRoot_ != Root || dataPath_ != KeyPath) {
        closeDataKey();
        RegOpenKeyExA(Root, KeyPath.c_str(), 0, KEY_READ, &dataKey_);
        dataRoot_ = Root;
        dataPath_ = KeyPath;
        dataOpened_ = true;
    }
    return dataKey_;
}

void TNVLXRegistrySearch::closeDataKey() {
    if (dataKey_)
        RegCloseKey(dataKey_);
    dataKey_ = nullptr;
    dataOpened_ = false;
}

void TNVLXRegistrySearch::KeyVisited(HKEY Root, const std::string& KeyText,
                                     const std::string& SubKeyName, int, bool) {
    if (!options_.Keys || !SearchTextMatches(SubKeyName, upperText_, options_.Whole))
        return;
    // path is the parent key, and entryValue is the matching subkey's own name.
    add({common::RootKeyName(Root) + "\\" + KeyText, std::string(kKeyEntryType), SubKeyName, {}});
}

void TNVLXRegistrySearch::ValueVisited(HKEY Root, const std::string& KeyPath,
                                       const std::string& ValueName, int, int DataType,
                                       bool Wow64) {
    // Nothing to test unless a name or the data can match.
    if (!options_.Data &&
        !(options_.Values && SearchTextMatches(ValueName, upperText_, options_.Whole)))
        return;
    // The search walks the default view only.
    (void)Wow64;
    const HKEY key = dataKey(Root, KeyPath);
    const std::string data = key ? ReadRawValueText(key, ValueName) : std::string();
    // A value with an empty name and empty data text, such as an unset default value, produces no
    // result.
    if (data.empty() && ValueName.empty())
        return;
    bool match = options_.Values && SearchTextMatches(ValueName, upperText_, options_.Whole);
    if (!match && options_.Data && !data.empty())
        match = SearchTextMatches(data, upperText_, options_.Whole);
    if (!match)
        return;
    std::string path = common::RootKeyName(Root);
    if (!KeyPath.empty())
        path += "\\" + KeyPath;
    // The type column is empty for types without a name, such as the resource lists.
    add({std::move(path), std::string(RegTypeName(DataType)), ValueName, data});
}

void TNVLXRegistrySearch::add(search_result result) {
    results_.push_back(std::move(result));
    common::NotifyItemFound();
}

} // namespace lx::tools
