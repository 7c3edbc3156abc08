#include "tools/MonitorLogView.h"

#include "Common/SharedMonitorEvents.h"
#include "tools/MonitorFiles.h"
#include "tools/RegistryWatchdog.h"

#include <algorithm>

namespace lx::tools {

namespace {

bool sameText(std::string_view a, std::string_view b) {
    // Upper-cases ASCII letters only; other bytes are compared as they are.
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return up(x) == up(y); });
}

bool selected(std::string_view text, const KeyFilter& filter) {
    return std::any_of(filter.Selected.begin(), filter.Selected.end(),
                       [&](const std::string& s) { return sameText(s, text); });
}

} // namespace

bool RecordShown(std::string_view line3, const KeyFilter& filter) {
    if (filter.AllKeys)
        return true;
    std::string_view text = line3;
    // A trailing backslash is dropped so "A\B\" compares as "A\B".
    if (!text.empty() && text.back() == '\\')
        text.remove_suffix(1);
    // Drops the last backslash segment on each pass. For example, with "ROOT\A\B\V" and "root\a"
    // selected, the tries are "ROOT\A\B\V", then "ROOT\A\B", then "ROOT\A", which matches.
    for (;;) {
        if (selected(text, filter))
            return true;
        const std::size_t cut = text.rfind('\\');
        if (cut == std::string_view::npos)
            return false;
        text = text.substr(0, cut);
    }
}

std::vector<std::size_t> ShownRecords(const std::vector<std::string>& lines,
                                      const KeyFilter& filter) {
    std::vector<std::size_t> out;
    // A torn trailing record is skipped; line index i + 2 is the record's third line.
    for (std::size_t i = 0; i + kRecordLines <= lines.size(); i += kRecordLines) {
        if (RecordShown(lines[i + 2], filter))
            out.push_back(i);
    }
    return out;
}

bool ClearLogRecords(const std::vector<std::size_t>& positions) {
    std::vector<std::size_t> lines;
    for (std::size_t p : positions)
        for (std::size_t k = 0; k < kRecordLines; ++k)
            lines.push_back(p + k);
    common::SharedMonitorEvents& log = common::SharedMonitorEventList();
    log.RemoveLines(lines);
    return WriteMonitorLog(MonitorLogPath(), log.Lines());
}

std::string RecordKeyPath(std::string_view kind, std::string_view line3) {
    if (kind.find(kValueChanged) != std::string_view::npos) {
        const std::size_t cut = line3.rfind('\\');
        if (cut != std::string_view::npos)
            return std::string(line3.substr(0, cut));
    }
    return std::string(line3);
}

} // namespace lx::tools
