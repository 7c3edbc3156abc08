// Any bytes as the stored settings: records of (value, type, data) written under the options and
// scheduler keys of a fresh in-memory registry, then every setting read as the settings page
// and the command line read them (the readers that never fail).

#include "FuzzFiles.h"
#include "platform/win32/RegistryApi.h"
#include "shell/ExclusionList.h"
#include "shell/LXSettings.h"
#include "shell/SafeSettings.h"

#include <array>

namespace {

// Every value the settings store reads, with the key it lives in (true: Scheduler).
constexpr std::array<std::pair<const char*, bool>, 26> kValues{{
    {"backup_folder", false},
    {"EnableLogging", false},
    {"LoadStartUp", false},
    {"ShowSplash", false},
    {"ShowTips", false},
    {"SystemTrayIcon", false},
    {"DisableSysTrayNotifications", false},
    {"ExcludeDrive", false},
    {"ExcludeFolder", false},
    {"ExcludeKeys", false},
    {"Enable", true},
    {"ScheduleType", true},
    {"Minutes", true},
    {"Hours", true},
    {"Daily", true},
    {"Weekly", true},
    {"Monthly", true},
    {"WeekDay1", true},
    {"WeekDay7", true},
    {"TimeValue", true},
    {"ScanType", true},
    {"RegSections", true},
    {"MonthlyRun", true},
    {"WindowsStartupRun", true},
    {"ScheduledRun", true},
    {"Unknown", false},
}};

// A trailing fragment shorter than the 3-byte header is dropped, so every input, however cut off,
// ends the loop.
void writeRecords(std::string_view in) {
    using namespace lx::shell;
    // Each record: value index, type, data length, data.
    while (in.size() >= 3) {
        // The index byte is taken modulo the table size, so any byte names a value; for example
        // byte 27 maps to index 1, EnableLogging.
        const auto& [name, scheduler] = kValues[static_cast<unsigned char>(in[0]) % kValues.size()];
        // Taking the type byte modulo 12 gives types 0 to 11, so values are stored with types
        // other than the ones the readers look for.
        const DWORD type = static_cast<unsigned char>(in[1]) % 12;
        // The length is clamped to the bytes left; for example a length byte of 200 with 10 bytes
        // remaining stores those 10 bytes and ends the loop.
        const std::size_t length =
            std::min<std::size_t>(static_cast<unsigned char>(in[2]), in.size() - 3);
        const std::string data(in.substr(3, length));
        in.remove_prefix(3 + length);
        // The first character of the key path constant is dropped so that the path is given
        // relative to HKEY_CURRENT_USER.
        const std::string path =
            std::string(scheduler ? kSchedulerKeyPath : kOptionsKeyPath).substr(1);
        HKEY key = nullptr;
        // If the key cannot be created, all remaining records are abandoned.
        if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr) != ERROR_SUCCESS)
            return;
        RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                       static_cast<DWORD>(data.size()));
        RegCloseKey(key);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lx::shell;
    // Each input gets a fresh registry, so values from earlier inputs cannot affect this one.
    lx::fuzz::freshMachine();
    writeRecords(lx::fuzz::asText(data, size));
    // The settings object is built after the records are written, so it reads the values stored
    // from this input.
    const TNVLXSettings s;
    for (auto read :
         {&TNVLXSettings::EnableLogging, &TNVLXSettings::LoadStartUp, &TNVLXSettings::ShowSplash,
          &TNVLXSettings::ShowTips, &TNVLXSettings::SystemTrayIcon,
          &TNVLXSettings::DisableSysTrayNotifications, &TNVLXSettings::Enable,
          &TNVLXSettings::WindowsStartupRun, &TNVLXSettings::ScheduledRun})
        (void)FlagOrDefault(s, read);
    // Days 0 and 8 lie outside the WeekDay1 to WeekDay7 names, so out-of-range days go through the
    // default reader too.
    for (int day = 0; day <= 8; ++day)
        (void)WeekDayOrDefault(s, day);
    (void)ScheduleTypeOrDefault(s);
    (void)ScanTypeOrDefault(s);
    (void)MonthlyRunOrDefault(s);
    for (auto read : {&TNVLXSettings::Minutes, &TNVLXSettings::Hours})
        (void)IntervalOrDefault(s, read);
    for (auto read : {&TNVLXSettings::Daily, &TNVLXSettings::Weekly, &TNVLXSettings::Monthly})
        (void)TimeOrDefault(s, read);
    for (auto read : {&TNVLXSettings::BackupFolder, &TNVLXSettings::TimeValue})
        (void)TextOrDefault(s, read);
    for (auto read : {&TNVLXSettings::ExcludeDrive, &TNVLXSettings::ExcludeFolder,
                      &TNVLXSettings::ExcludeKeys, &TNVLXSettings::RegSections})
        (void)ListOrDefault(s, read);
    // Each stored exclusion entry is passed through the cleaning step for its kind, as well as
    // being read.
    for (ExclusionKind kind : {ExclusionKind::Drive, ExclusionKind::Key, ExclusionKind::Folder})
        for (const std::string& entry : ReadExclusions(s, kind))
            (void)CleanExclusionEntry(kind, entry);
    return 0;
}
