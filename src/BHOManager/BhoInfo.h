#pragma once
// What the browser helper object manager knows of one BHO, the registry places it works in, and
// the texts it shows.

#include <cstdint>
#include <string>
#include <string_view>

namespace lx::bho {

// Below HKEY_LOCAL_MACHINE.
inline constexpr std::string_view kBhoKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
inline constexpr std::string_view kBhoStore = "SOFTWARE\\Nordavin\\Lumivex\\Browser Helper Objects";
inline constexpr std::string_view kBhoStore64 =
    "SOFTWARE\\Nordavin\\Lumivex\\64bit\\Browser Helper Objects";
// The backup folder's sub-folder that keeps disabled BHOs' module files.
inline constexpr std::string_view kBhoFolderName = "Bho";

// Names and descriptions that stand for a state rather than the module's own texts.
inline constexpr std::string_view kUnknownName = "Unknown";
inline constexpr std::string_view kNoVersion = "NOVERSION";
inline constexpr std::string_view kNotRegistered = "MODULE NOT REGISTERED";
inline constexpr std::string_view kRegistrationError = "REGISTRATION ERROR";
inline constexpr std::string_view kModuleNotFound = "MODULE NOTFOUND";

// Messages of the changes (captioned "Nordavin Lumivex").
inline constexpr std::string_view kFileInUseText =
    "Failed to disable selected BHO component\r\nFile in use can not proceed";
inline constexpr std::string_view kInvalidPathText =
    "Invalid path, failed to disable selected BHO component";
// A module of the same file name is kept already: moving this one there would replace it.
inline constexpr std::string_view kSameNameKeptText =
    "Failed to disable selected BHO component\r\nA module of the same file name is already kept "
    "in the BHO backup folder; enable or delete that BHO first";
// The store holds a disabled registration of this class already.
inline constexpr std::string_view kAlreadyStoredText =
    "Failed to disable selected BHO component\r\nA disabled registration of this component is "
    "kept already; enable or delete it first";
inline constexpr std::string_view kEnableMoveFailedText =
    "Failed to enable BHO component, please make sure that you have full access (Read/ Write)\r\n"
    "to Windows registry and to Lumivex folder then try again";
inline constexpr std::string_view kDisableErrorText =
    "Error disabling BHO component\r\nPlease make sure that you have full access (Read/ Write) to "
    "your Windows registry";
inline constexpr std::string_view kEnableErrorText =
    "Error enabling BHO component\r\nPlease make sure that you have full access (Read/ Write) to "
    "your Windows registry";
inline constexpr std::string_view kDeleteQuestionText = "Delete selected BHO component?";
inline constexpr std::string_view kDeleteErrorText =
    "Error deleting selected BHO component\r\nPlease make sure that you have full access (Read/ "
    "Write) to your Windows registry";

struct BhoInfo {
    std::string Name;
    std::string Version;
    std::string Description;
    std::string ModulePath;
    std::string ClassId;
    std::uint8_t Enabled = 0;
};

struct TBhoInfo : BhoInfo {
    std::uint8_t Wow64 = 0; // 1 when found in the 64-bit registry view
};

// The store that keeps disabled BHOs of that view.
inline std::string_view StoreKeyFor(bool wow64) {
    return wow64 ? kBhoStore64 : kBhoStore;
}

} // namespace lx::bho
