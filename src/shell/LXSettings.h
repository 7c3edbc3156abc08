#pragma once
// TNVLXSettings: the user's preferences, the scan schedule and the exclusion lists in the
// current user's registry, one value per call. Nothing is cached: each read opens the key and
// answers the stored value or the value's default, each write goes to the registry at once.
//
// Failures, as callers rely on them:
// - a value stored with another registry type than its own fails the read with
//   platform::ERegistryException (a flag stored as the string "1" is not true);
// - a write the registry refuses (key missing or not writable) throws ERegistryException;
// - a key that cannot be opened reads as the defaults.
// Strings are ANSI texts, as the registry's A calls take them.

#include "shell/SchedulerSettings.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lx::shell {

inline constexpr std::string_view kOptionsKeyPath = "\\Software\\Nordavin\\Lumivex\\Options";
inline constexpr std::string_view kSchedulerKeyPath =
    "\\Software\\Nordavin\\Lumivex\\Options\\Scheduler";
// Under HKEY_LOCAL_MACHINE; the value "Lumivex" there starts the application with Windows.
inline constexpr std::string_view kRunKeyPath =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view kRunValueName = "Lumivex";

inline constexpr std::string_view kPreferencesErrorText =
    "Error saving Lumivex preferences, please make sure you have full access (Read/ Write) to "
    "your Windows registry";
inline constexpr std::string_view kScheduleErrorText =
    "Error saving Lumivex schedule, please make sure that you have full access (Read/ Write) to "
    "your Windows registry";

class TNVLXSettings final : public SchedulerSettings {
public:
    // Makes the Options and Scheduler keys where they are missing. A key that cannot be made is
    // reported with a message box (error icon, caption "Nordavin Lumivex") and the store goes
    // on; a key that exists but cannot be opened is not reported.
    TNVLXSettings();

    // ---- Options ----
    std::string BackupFolder() const; // "backup_folder"
    void WriteBackupFolder(const std::string& folder);
    bool EnableLogging() const;
    void WriteEnableLogging(bool value);
    bool LoadStartUp() const;
    // Also keeps the Run entry: true stores the executable's path as HKLM Run "Lumivex", false
    // deletes it. Without the right to open the Run key, true throws after "LoadStartUp" itself
    // was written and false leaves the entry alone.
    void WriteLoadStartUp(bool value);
    bool ShowSplash() const;
    void WriteShowSplash(bool value);
    bool ShowTips() const;
    void WriteShowTips(bool value);
    bool SystemTrayIcon() const;
    void WriteSystemTrayIcon(bool value);
    bool DisableSysTrayNotifications() const;
    void WriteDisableSysTrayNotifications(bool value);
    std::vector<std::string> ExcludeDrive() const;
    void WriteExcludeDrive(const std::vector<std::string>& items);
    std::vector<std::string> ExcludeFolder() const;
    void WriteExcludeFolder(const std::vector<std::string>& items);
    std::vector<std::string> ExcludeKeys() const;
    void WriteExcludeKeys(const std::vector<std::string>& items);
    // Any string value of the Options key as stored ("" when absent), such as the comma texts of
    // the exclusion lists or the skip list "RegistryKeys".
    std::string OptionText(const std::string& valueName) const;

    // ---- Scheduler (reads: SchedulerSettings) ----
    bool Enable() const override;
    void WriteEnable(bool value);
    int ScheduleType() const override;
    void WriteScheduleType(int value);
    std::string Minutes() const override;
    void WriteMinutes(const std::string& value);
    std::string Hours() const override;
    void WriteHours(const std::string& value);
    std::string Daily() const override;
    void WriteDaily(const std::string& value);
    std::string Weekly() const override;
    void WriteWeekly(const std::string& value);
    std::string Monthly() const override;
    void WriteMonthly(const std::string& value);
    // "WeekDay1" (Monday) ... "WeekDay7" (Sunday); other days read false, and writing one throws
    // std::out_of_range.
    bool WeekDay(int day) const override;
    void WriteWeekDay(int day, bool value);
    std::string TimeValue() const override;
    void WriteTimeValue(const std::string& value);
    int ScanType() const override;
    void WriteScanType(int value);
    std::vector<std::string> RegSections() const;
    void WriteRegSections(const std::vector<std::string>& captions);
    int MonthlyRun() const override;
    void WriteMonthlyRun(int month) override;
    bool WindowsStartupRun() const override;
    void WriteWindowsStartupRun(bool value) override;
    bool ScheduledRun() const override;
    void WriteScheduledRun(bool value) override;

    // Deletes one value of the Scheduler key; false when it could not be deleted.
    bool DeleteSchedulerValue(const std::string& valueName);
    // Deletes the Scheduler key with all its values; the next scheduler write makes it again.
    bool DeleteSchedulerKey();
};

// The process-wide store, installed by start-up once the machine is open; null before.
std::shared_ptr<TNVLXSettings> LXSettings();
void SetLXSettings(std::shared_ptr<TNVLXSettings> settings);

} // namespace lx::shell
