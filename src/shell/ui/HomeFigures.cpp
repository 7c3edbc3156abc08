#include "shell/ui/HomeFigures.h"

#include "Common/StatKeys.h"
#include "Common/StatTime.h"

#include <array>
#include <cstdio>

namespace lx::ui {
namespace {

constexpr std::array<const char*, 7> kDayNames = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                  "Friday", "Saturday", "Sunday"};
constexpr std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

std::string HomeDateText(std::string_view stored) {
    if (stored == "Never")
        return "Never";
    const auto time = common::ParseStatTime(stored);
    if (!time)
        return "Never";
    const common::DateTimeParts parts = common::SplitLocalTime(*time);
    if (parts.Year == 1899 && parts.Month == 12 && parts.Day == 30)
        return "Never";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %s %02d, %04d", kDayNames[common::IsoWeekDay(*time) - 1],
                  kMonthNames[parts.Month - 1], parts.Day, parts.Year);
    return buf;
}

HomeFigures ReadHomeFigures(const common::StatFile& stats) {
    using namespace common;
    const auto text = [&](std::string_view key, std::string_view def) {
        return stats.StatReadText(LUMIVEX_MAIN_SECTION, key, def);
    };
    HomeFigures f;
    f.ErrorsFound = text(FOUND_ERRORS_COUNT, "0");
    f.ErrorsFixed = text(FIXED_ERRORS_COUNT, "0");
    f.KeysMonitored = text(LX_REGMON_EVENTS_MONITORED_COUNT, "0");
    f.Status =
        stats.StatReadBool(LUMIVEX_MAIN_SECTION, LX_REGMON_STATE_ENABLED, false) ? "ON" : "OFF";
    f.LastScan = HomeDateText(text(LAST_SCAN_TIME, "Never"));
    f.NextScheduledScan = HomeDateText(text(NEXT_SCAN_TIME, "Never"));
    f.LastAttempt = HomeDateText(text(LX_REGMON_LAST_EVENT_DATETIME, "Never"));
    f.AttemptType = text(LX_REGMON_LAST_EVENT_TYPE, "N/A");
    f.AttemptsTraced =
        std::to_string(stats.StatReadInt(LUMIVEX_MAIN_SECTION, LX_REGMON_EVENTS_COUNT, 0));
    f.LastDefrag = HomeDateText(text(LX_LAST_REG_DEFRAG, "Never"));
    return f;
}

} // namespace lx::ui
