#pragma once
// The rows of the scan page's section list, in their order: which sections a scan offers, under
// which captions, and where each row keeps its tick in the statistics file.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lx::common {

struct ScanSectionRow {
    std::uint8_t Id;
    std::string_view ListCaption;
    std::string_view StatisticsKey;
    std::string_view ProgressCaption;
};

inline constexpr std::array<ScanSectionRow, 16> kScanSectionRows = {{
    {1, "Registry Integrity", "REGISTRY_INTEGRITY", "Registry Integrity"},
    {2, "Custom Controls", "CUSTOM_CONTROLS", "Custom Controls"},
    {3, "Software Locations", "SOFTWARE_LOCATIONS", "Software Locations"},
    {5, "Windows Fonts", "WINDOWS_FONTS", "Windows Fonts"},
    {6, "Help and Resources", "HELP_AND_RECOURSES", "Help and Resources"},
    {7, "Shared Programs", "SHARED_PROGRAMS", "Shared Programs"},
    {11, "Device Drivers", "DEVICE_DRIVERS", "Device Drivers"},
    {8, "Windows Startup Programs", "STARTUP_PROGRAMS", "Startup Programs"},
    {9, "Add/Remove Programs", "ADD_AND_REMOVE_PROGRAMS", "Add/Remove Programs"},
    {10, "Deep Registry Scan", "DEEP_REGISTRY_SCAN", "Deep Registry Scan"},
    {12, "Configuration Files", "CONFIGURATION_FILES", "Configuration Files"},
    {13, "File Extensions", "FILE_EXTENSIONS", "File Extensions"},
    {14, "History List", "HISTORY_LIST", "History List"},
    {15, "Invalid Files Path", "INVALID_FILES_PATH", "Invalid Files Path"},
    {16, "Sound And AppEvents", "SOUND_AND_APPEVENTS", "Sound And AppEvents"},
    {19, "System Settings Error", "SYSTEM_SETTINGS_ERROR", "System Settings Error"},
}};

// The progress caption of the one section that has a scanner but no row.
inline constexpr std::string_view kWindowsServicesProgressCaption = "Windows Services";

// The row of a section id, or null.
const ScanSectionRow* FindScanSectionRow(int id);
// A row by its list caption or progress caption (ASCII case ignored) or by its id written in
// decimal; null when nothing matches.
const ScanSectionRow* FindScanSectionRow(std::string_view captionOrId);

} // namespace lx::common
