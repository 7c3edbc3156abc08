#include "shell/LXSettings.h"

#include "Common/PromptService.h"
#include "Common/SharedAppFolder.h"
#include "platform/registry/TRegistry.h"
#include "platform/win32/RegistryApi.h"
#include "shell/CommaList.h"

#include <mutex>
#include <stdexcept>

namespace lx::shell {

using platform::TRegistry;

namespace {

enum class Key { Options, Scheduler };

std::string pathOf(Key key) {
    return std::string(key == Key::Options ? kOptionsKeyPath : kSchedulerKeyPath);
}

// The key opened for a read; left unopened (every value then reads as its default) when it is
// missing or refused.
struct ReadKey {
    explicit ReadKey(Key key) { reg.OpenKey(pathOf(key), false); }
    TRegistry reg;
};

bool readBool(Key key, const std::string& name, bool byDefault) {
    const ReadKey k(key);
    return k.reg.ValueExists(name) ? k.reg.ReadBool(name) : byDefault;
}

int readInt(Key key, const std::string& name, int byDefault) {
    const ReadKey k(key);
    return k.reg.ValueExists(name) ? k.reg.ReadInteger(name) : byDefault;
}

std::string readText(Key key, const std::string& name, const std::string& byDefault = {}) {
    const ReadKey k(key);
    return k.reg.ValueExists(name) ? k.reg.ReadString(name) : byDefault;
}

// The key opened for a write. The Scheduler key is made again first when it is missing (it is
// deleted when the schedule is switched off). A key that stays unopened makes the write throw.
void openForWrite(Key key, TRegistry& reg) {
    const std::string path = pathOf(key);
    if (key == Key::Scheduler && !reg.KeyExists(path))
        reg.CreateKey(path);
    reg.OpenKey(path, false);
}

void writeBool(Key key, const std::string& name, bool value) {
    TRegistry reg;
    openForWrite(key, reg);
    reg.WriteBool(name, value);
}

void writeInt(Key key, const std::string& name, int value) {
    TRegistry reg;
    openForWrite(key, reg);
    reg.WriteInteger(name, value);
}

void writeText(Key key, const std::string& name, const std::string& value) {
    TRegistry reg;
    openForWrite(key, reg);
    reg.WriteString(name, value);
}

// Makes the key when it is missing; only a key that cannot be made is reported. A key that
// exists but refuses full access is left alone: its values then read as the defaults.
void createAtStart(std::string_view path, std::string_view message) {
    const std::string subKey(path.substr(1));
    HKEY h = nullptr;
    const LONG rc = RegOpenKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_ALL_ACCESS, &h);
    if (rc == ERROR_SUCCESS) {
        RegCloseKey(h);
        return;
    }
    if (rc != ERROR_FILE_NOT_FOUND)
        return;
    try {
        TRegistry reg;
        reg.CreateKey(std::string(path));
    } catch (const platform::ERegistryException&) {
        common::ShowMessageBox(std::string(message), std::string(common::kAppCaption),
                               common::PromptIcon::Error);
    }
}

std::string weekDayName(int day) {
    return "WeekDay" + std::to_string(day);
}

} // namespace

TNVLXSettings::TNVLXSettings() {
    createAtStart(kOptionsKeyPath, kPreferencesErrorText);
    createAtStart(kSchedulerKeyPath, kScheduleErrorText);
}

// ---- Options ----

std::string TNVLXSettings::BackupFolder() const {
    return readText(Key::Options, "backup_folder");
}
void TNVLXSettings::WriteBackupFolder(const std::string& folder) {
    writeText(Key::Options, "backup_folder", folder);
}
bool TNVLXSettings::EnableLogging() const {
    return readBool(Key::Options, "EnableLogging", false);
}
void TNVLXSettings::WriteEnableLogging(bool value) {
    writeBool(Key::Options, "EnableLogging", value);
}
bool TNVLXSettings::LoadStartUp() const {
    return readBool(Key::Options, "LoadStartUp", false);
}

void TNVLXSettings::WriteLoadStartUp(bool value) {
    writeBool(Key::Options, "LoadStartUp", value);
    TRegistry run;
    run.SetRootKey(HKEY_LOCAL_MACHINE);
    run.OpenKey(std::string(kRunKeyPath), false);
    if (value)
        run.WriteString(std::string(kRunValueName), common::ModuleFileName());
    else
        run.DeleteValue(std::string(kRunValueName));
}

bool TNVLXSettings::ShowSplash() const {
    return readBool(Key::Options, "ShowSplash", false);
}
void TNVLXSettings::WriteShowSplash(bool value) {
    writeBool(Key::Options, "ShowSplash", value);
}
bool TNVLXSettings::ShowTips() const {
    return readBool(Key::Options, "ShowTips", false);
}
void TNVLXSettings::WriteShowTips(bool value) {
    writeBool(Key::Options, "ShowTips", value);
}
bool TNVLXSettings::SystemTrayIcon() const {
    return readBool(Key::Options, "SystemTrayIcon", false);
}
void TNVLXSettings::WriteSystemTrayIcon(bool value) {
    writeBool(Key::Options, "SystemTrayIcon", value);
}
bool TNVLXSettings::DisableSysTrayNotifications() const {
    return readBool(Key::Options, "DisableSysTrayNotifications", false);
}
void TNVLXSettings::WriteDisableSysTrayNotifications(bool value) {
    writeBool(Key::Options, "DisableSysTrayNotifications", value);
}
std::vector<std::string> TNVLXSettings::ExcludeDrive() const {
    return CommaListItems(readText(Key::Options, "ExcludeDrive"));
}
void TNVLXSettings::WriteExcludeDrive(const std::vector<std::string>& items) {
    writeText(Key::Options, "ExcludeDrive", CommaListText(items));
}
std::vector<std::string> TNVLXSettings::ExcludeFolder() const {
    return CommaListItems(readText(Key::Options, "ExcludeFolder"));
}
void TNVLXSettings::WriteExcludeFolder(const std::vector<std::string>& items) {
    writeText(Key::Options, "ExcludeFolder", CommaListText(items));
}
std::vector<std::string> TNVLXSettings::ExcludeKeys() const {
    return CommaListItems(readText(Key::Options, "ExcludeKeys"));
}
void TNVLXSettings::WriteExcludeKeys(const std::vector<std::string>& items) {
    writeText(Key::Options, "ExcludeKeys", CommaListText(items));
}
std::string TNVLXSettings::OptionText(const std::string& valueName) const {
    return readText(Key::Options, valueName);
}

// ---- Scheduler ----

bool TNVLXSettings::Enable() const {
    return readBool(Key::Scheduler, "Enable", false);
}
void TNVLXSettings::WriteEnable(bool value) {
    writeBool(Key::Scheduler, "Enable", value);
}
int TNVLXSettings::ScheduleType() const {
    return readInt(Key::Scheduler, "ScheduleType", kScheduleHours);
}
void TNVLXSettings::WriteScheduleType(int value) {
    writeInt(Key::Scheduler, "ScheduleType", value);
}
std::string TNVLXSettings::Minutes() const {
    return readText(Key::Scheduler, "Minutes");
}
void TNVLXSettings::WriteMinutes(const std::string& value) {
    writeText(Key::Scheduler, "Minutes", value);
}
std::string TNVLXSettings::Hours() const {
    return readText(Key::Scheduler, "Hours");
}
void TNVLXSettings::WriteHours(const std::string& value) {
    writeText(Key::Scheduler, "Hours", value);
}
std::string TNVLXSettings::Daily() const {
    return readText(Key::Scheduler, "Daily", "00:00");
}
void TNVLXSettings::WriteDaily(const std::string& value) {
    writeText(Key::Scheduler, "Daily", value);
}
std::string TNVLXSettings::Weekly() const {
    return readText(Key::Scheduler, "Weekly", "00:00");
}
void TNVLXSettings::WriteWeekly(const std::string& value) {
    writeText(Key::Scheduler, "Weekly", value);
}
std::string TNVLXSettings::Monthly() const {
    return readText(Key::Scheduler, "Monthly", "00:00");
}
void TNVLXSettings::WriteMonthly(const std::string& value) {
    writeText(Key::Scheduler, "Monthly", value);
}

bool TNVLXSettings::WeekDay(int day) const {
    if (day < 1 || day > 7)
        return false;
    return readBool(Key::Scheduler, weekDayName(day), false);
}

void TNVLXSettings::WriteWeekDay(int day, bool value) {
    if (day < 1 || day > 7)
        throw std::out_of_range("week day " + std::to_string(day) + " is not 1 to 7");
    writeBool(Key::Scheduler, weekDayName(day), value);
}

std::string TNVLXSettings::TimeValue() const {
    return readText(Key::Scheduler, "TimeValue");
}
void TNVLXSettings::WriteTimeValue(const std::string& value) {
    writeText(Key::Scheduler, "TimeValue", value);
}
int TNVLXSettings::ScanType() const {
    return readInt(Key::Scheduler, "ScanType", -1);
}
void TNVLXSettings::WriteScanType(int value) {
    writeInt(Key::Scheduler, "ScanType", value);
}
std::vector<std::string> TNVLXSettings::RegSections() const {
    return CommaListItems(readText(Key::Scheduler, "RegSections"));
}
void TNVLXSettings::WriteRegSections(const std::vector<std::string>& captions) {
    writeText(Key::Scheduler, "RegSections", CommaListText(captions));
}
int TNVLXSettings::MonthlyRun() const {
    return readInt(Key::Scheduler, "MonthlyRun", 0);
}
void TNVLXSettings::WriteMonthlyRun(int month) {
    writeInt(Key::Scheduler, "MonthlyRun", month);
}
bool TNVLXSettings::WindowsStartupRun() const {
    return readBool(Key::Scheduler, "WindowsStartupRun", false);
}
void TNVLXSettings::WriteWindowsStartupRun(bool value) {
    writeBool(Key::Scheduler, "WindowsStartupRun", value);
}
bool TNVLXSettings::ScheduledRun() const {
    return readBool(Key::Scheduler, "ScheduledRun", false);
}
void TNVLXSettings::WriteScheduledRun(bool value) {
    writeBool(Key::Scheduler, "ScheduledRun", value);
}

bool TNVLXSettings::DeleteSchedulerValue(const std::string& valueName) {
    TRegistry reg;
    reg.OpenKey(pathOf(Key::Scheduler), false);
    return reg.DeleteValue(valueName);
}

bool TNVLXSettings::DeleteSchedulerKey() {
    TRegistry reg;
    return reg.DeleteKey(std::string(kSchedulerKeyPath));
}

// ---- the process-wide store ----

namespace {

std::mutex gSettingsMutex;

std::shared_ptr<TNVLXSettings>& installedSettings() {
    static std::shared_ptr<TNVLXSettings> settings;
    return settings;
}

} // namespace

std::shared_ptr<TNVLXSettings> LXSettings() {
    std::lock_guard lock(gSettingsMutex);
    return installedSettings();
}

void SetLXSettings(std::shared_ptr<TNVLXSettings> settings) {
    std::lock_guard lock(gSettingsMutex);
    installedSettings() = std::move(settings);
}

} // namespace lx::shell
