#pragma once
// Which change records the monitor page shows for the keys selected in its list, and the
// "Clear Log" that removes exactly those records from the change log.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lx::tools {

inline constexpr std::string_view kAllKeysItem = "All Keys";

struct KeyFilter {
    bool AllKeys = true;               // "All Keys" selected, or no other key has the focus
    std::vector<std::string> Selected; // the selected monitored keys
};

// True when the record's line 3, or one of its ancestors, is a selected key (ignoring case).
bool RecordShown(std::string_view line3, const KeyFilter& filter);

// The positions of the first lines of the records shown, from `lines` (whole records only).
std::vector<std::size_t> ShownRecords(const std::vector<std::string>& lines,
                                      const KeyFilter& filter);

// Removes the records that begin at `positions` from the shared change log and writes it to
// "monitor.dat"; false when the file could not be written.
bool ClearLogRecords(const std::vector<std::size_t>& positions);

// The key a row opens in the registry editor: line 3, without the value name for a
// "Value changed" record.
std::string RecordKeyPath(std::string_view kind, std::string_view line3);

} // namespace lx::tools
