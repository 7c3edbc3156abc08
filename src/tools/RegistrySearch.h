#pragma once
// The registry search: a scanner that walks the ticked roots and collects every key whose name,
// every value whose name and every value whose data contains (or equals) the search text.
// Threads: setup and reading results happen on the user-interface thread; the walk appends on
// the search thread and hands each new result over with the synchronous NotifyItemFound, so a
// reader called from ItemFound never races the writer.

#include "Common/RegistryCommon.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lx::tools {

struct search_result {
    std::string path;       // root name, a backslash, the containing key's path
    std::string entryType;  // "REG_KEY" or the value's type name
    std::string entryValue; // the matched key's own name, or the value's name
    std::string data;       // the value's data as text; empty for keys
};

inline constexpr std::string_view kKeyEntryType = "REG_KEY";

// The roots in walking order (the order of SearchOptions::Roots).
std::array<HKEY, 5> SearchRoots();

// "REG_NONE" ... "REG_QWORD"; empty for codes without a name.
std::string_view RegTypeName(int code);

// ASCII upper-case comparison: equality when `whole`, else containment. The text is taken
// literally.
bool SearchTextMatches(std::string_view candidate, std::string_view upperText, bool whole);

struct SearchOptions {
    std::string Text;
    std::array<bool, 5> Roots{}; // in kSearchRoots order
    bool Data = false;
    bool Keys = false;
    bool Values = false;
    bool Whole = false;
};

class TNVLXRegistrySearch : public common::TNVLXRegistryCommon {
public:
    using TNVLXRegistryCommon::TNVLXRegistryCommon;
    ~TNVLXRegistrySearch() override { closeDataKey(); }

    void Setup(const SearchOptions& options);
    std::size_t ResultCount() const { return results_.size(); }
    const search_result& Result(std::size_t index) const { return results_.at(index); }
    const SearchOptions& Options() const { return options_; }

protected:
    void ScanRoots(bool CountOnly) override;
    void KeyVisited(HKEY Root, const std::string& KeyText, const std::string& SubKeyName, int Level,
                    bool Wow64) override;
    void ValueVisited(HKEY Root, const std::string& KeyPath, const std::string& ValueName,
                      int Level, int DataType, bool Wow64) override;

private:
    void add(search_result result);
    // The walk hands a key's values one after another: the key is opened once for all of them.
    HKEY dataKey(HKEY Root, const std::string& KeyPath);
    void closeDataKey();

    SearchOptions options_;
    std::string upperText_;
    std::vector<search_result> results_;
    HKEY dataKey_ = nullptr;
    HKEY dataRoot_ = nullptr;
    std::string dataPath_;
    bool dataOpened_ = false;
};

} // namespace lx::tools
