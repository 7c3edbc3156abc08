#pragma once
// Section and key names of the statistics file, and the per-section keys of the scan page's
// section list, by row.

#include <array>
#include <string_view>

namespace lx::common {

inline constexpr std::string_view LUMIVEX_MAIN_SECTION = "LUMIVEX_MAIN_SECTION";

inline constexpr std::string_view FOUND_ERRORS_COUNT = "FOUND_ERRORS_COUNT";
inline constexpr std::string_view FIXED_ERRORS_COUNT = "FIXED_ERRORS_COUNT";
inline constexpr std::string_view LAST_SCAN_TIME = "LAST_SCAN_TIME";
inline constexpr std::string_view NEXT_SCAN_TIME = "NEXT_SCAN_TIME";
inline constexpr std::string_view LAST_SEARCH_TIME = "LAST_SEARCH_TIME";
inline constexpr std::string_view LX_REGMON_STATE_ENABLED = "LX_REGMON_STATE_ENABLED";
inline constexpr std::string_view LX_REGMON_EVENTS_MONITORED_COUNT =
    "LX_REGMON_EVENTS_MONITORED_COUNT";
inline constexpr std::string_view LX_REGMON_EVENTS_COUNT = "LX_REGMON_EVENTS_COUNT";
inline constexpr std::string_view LX_REGMON_LAST_EVENT_DATETIME = "LX_REGMON_LAST_EVENT_DATETIME";
inline constexpr std::string_view LX_REGMON_LAST_EVENT_TYPE = "LX_REGMON_LAST_EVENT_TYPE";
inline constexpr std::string_view LX_LAST_REG_DEFRAG = "LX_LAST_REG_DEFRAG";

// Texts NEXT_SCAN_TIME holds besides a time.
inline constexpr std::string_view kNextScanNever = "Never";
inline constexpr std::string_view kNextScanOnStartup = "On startup";

// Read with default true; the index is the row of the scan page's section list.
inline constexpr std::array<std::string_view, 16> kSectionStatKeys = {
    "REGISTRY_INTEGRITY",    "CUSTOM_CONTROLS",     "SOFTWARE_LOCATIONS",
    "WINDOWS_FONTS",         "HELP_AND_RECOURSES",  "SHARED_PROGRAMS",
    "DEVICE_DRIVERS",        "STARTUP_PROGRAMS",    "ADD_AND_REMOVE_PROGRAMS",
    "DEEP_REGISTRY_SCAN",    "CONFIGURATION_FILES", "FILE_EXTENSIONS",
    "HISTORY_LIST",          "INVALID_FILES_PATH",  "SOUND_AND_APPEVENTS",
    "SYSTEM_SETTINGS_ERROR",
};

} // namespace lx::common
