// The settings store on a registry built in the test: defaults, types, comma lists, the Run
// entry, the Scheduler key, the messages at creation and what reaches the callers.

#include "Common/ScriptedPromptService.h"
#include "Common/SharedBackupFolder.h"
#include "platform/machine/Machine.h"
#include "platform/registry/TRegistry.h"
#include "platform/system/TestSystem.h"
#include "platform/win32/RegistryApi.h"
#include "scheduler_fixture.h"
#include "shell/LXSettings.h"
#include "shell/SettingsScanSource.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace lx::shell {
namespace {

namespace fs = std::filesystem;
using platform::ERegistryException;
using platform::test::TestSystem;

const std::string kOptions = "Software\\Nordavin\\Lumivex\\Options";
const std::string kScheduler = kOptions + "\\Scheduler";
const std::string kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class Settings : public ::testing::Test {
protected:
    Settings() : scope_(prompts_) {}

    // The type of a stored value, or REG_NONE when it cannot be read.
    static DWORD typeOf(HKEY root, const std::string& key, const std::string& name) {
        HKEY h = nullptr;
        if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS)
            return REG_NONE;
        DWORD type = REG_NONE;
        const LONG rc = RegQueryValueExA(h, name.c_str(), nullptr, &type, nullptr, nullptr);
        RegCloseKey(h);
        return rc == ERROR_SUCCESS ? type : REG_NONE;
    }
    static bool keyExists(HKEY root, const std::string& key) {
        HKEY h = nullptr;
        if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
            return false;
        RegCloseKey(h);
        return true;
    }
    static void setDword(const std::string& key, const std::string& name, DWORD value) {
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &h, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(h, name.c_str(), 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&value), sizeof value),
                  ERROR_SUCCESS);
        RegCloseKey(h);
    }
    // Lets every handle to the key have at most `access`.
    void restrict(platform::RegKey& root, const std::string& path, REGSAM access) {
        auto lock = sys_.registry().lockForWriting();
        platform::RegKey* k = &root;
        for (std::size_t start = 0; k && start <= path.size();) {
            const auto cut = path.find('\\', start);
            k = k->findSubKey(path.substr(start, cut - start));
            if (cut == std::string::npos)
                break;
            start = cut + 1;
        }
        ASSERT_NE(k, nullptr) << path;
        k->grantedAccess = access;
    }

    TestSystem sys_;
    std::shared_ptr<common::ScriptedPromptService> prompts_ =
        std::make_shared<common::ScriptedPromptService>();

private:
    common::ScopedPrompts scope_;
};

// Every value read on a fresh store and after its Scheduler key was deleted.
void expectDefaults(const TNVLXSettings& s) {
    EXPECT_EQ(s.BackupFolder(), "");
    EXPECT_FALSE(s.EnableLogging());
    EXPECT_FALSE(s.LoadStartUp());
    EXPECT_FALSE(s.ShowSplash());
    EXPECT_FALSE(s.ShowTips());
    EXPECT_FALSE(s.SystemTrayIcon());
    EXPECT_FALSE(s.DisableSysTrayNotifications());
    EXPECT_TRUE(s.ExcludeDrive().empty());
    EXPECT_TRUE(s.ExcludeFolder().empty());
    EXPECT_TRUE(s.ExcludeKeys().empty());
    EXPECT_FALSE(s.Enable());
    EXPECT_EQ(s.ScheduleType(), kScheduleHours);
    EXPECT_EQ(s.Minutes(), "");
    EXPECT_EQ(s.Hours(), "");
    EXPECT_EQ(s.Daily(), "00:00");
    EXPECT_EQ(s.Weekly(), "00:00");
    EXPECT_EQ(s.Monthly(), "00:00");
    for (int day = 0; day <= 8; ++day)
        EXPECT_FALSE(s.WeekDay(day)) << day;
    EXPECT_EQ(s.TimeValue(), "");
    EXPECT_EQ(s.ScanType(), -1);
    EXPECT_TRUE(s.RegSections().empty());
    EXPECT_EQ(s.MonthlyRun(), 0);
    EXPECT_FALSE(s.WindowsStartupRun());
    EXPECT_FALSE(s.ScheduledRun());
}

TEST_F(Settings, CreationMakesBothKeysAndEveryValueHasItsDefault) {
    TNVLXSettings settings;
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, kScheduler));
    EXPECT_TRUE(prompts_->Transcript().empty());
    expectDefaults(settings);

    settings.WriteScheduleType(kScheduleDaily);
    settings.WriteDaily("14:30");
    ASSERT_TRUE(settings.DeleteSchedulerKey());
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, kScheduler));
    expectDefaults(settings);
}

TEST_F(Settings, EachValueIsWrittenWithItsTypeAndReadBackByAnotherStore) {
    TNVLXSettings writer;
    const TNVLXSettings reader;
    const struct {
        const char* name;
        bool scheduler;
        DWORD type;
        std::function<void()> write;
        std::function<bool()> readBack;
    } cases[] = {
        {"backup_folder", false, REG_SZ, [&] { writer.WriteBackupFolder("D:\\Data"); },
         [&] { return reader.BackupFolder() == "D:\\Data"; }},
        {"EnableLogging", false, REG_DWORD, [&] { writer.WriteEnableLogging(true); },
         [&] { return reader.EnableLogging(); }},
        {"ShowSplash", false, REG_DWORD, [&] { writer.WriteShowSplash(true); },
         [&] { return reader.ShowSplash(); }},
        {"ShowTips", false, REG_DWORD, [&] { writer.WriteShowTips(true); },
         [&] { return reader.ShowTips(); }},
        {"SystemTrayIcon", false, REG_DWORD, [&] { writer.WriteSystemTrayIcon(true); },
         [&] { return reader.SystemTrayIcon(); }},
        {"DisableSysTrayNotifications", false, REG_DWORD,
         [&] { writer.WriteDisableSysTrayNotifications(true); },
         [&] { return reader.DisableSysTrayNotifications(); }},
        {"ExcludeDrive", false, REG_SZ,
         [&] {
             writer.WriteExcludeDrive({"C:\\", "E:\\"});
         },
         [&] {
             return reader.ExcludeDrive() == std::vector<std::string>{"C:\\", "E:\\"};
         }},
        {"ExcludeFolder", false, REG_SZ,
         [&] {
             writer.WriteExcludeFolder({"C:\\Program Files\\X", "D:\\Old"});
         },
         [&] {
             return reader.ExcludeFolder() ==
                    std::vector<std::string>{"C:\\Program Files\\X", "D:\\Old"};
         }},
        {"ExcludeKeys", false, REG_SZ, [&] { writer.WriteExcludeKeys({"HKEY_USERS\\.DEFAULT"}); },
         [&] { return reader.ExcludeKeys() == std::vector<std::string>{"HKEY_USERS\\.DEFAULT"}; }},
        {"Enable", true, REG_DWORD, [&] { writer.WriteEnable(true); },
         [&] { return reader.Enable(); }},
        {"ScheduleType", true, REG_DWORD, [&] { writer.WriteScheduleType(kScheduleMinutes); },
         [&] { return reader.ScheduleType() == kScheduleMinutes; }},
        {"Minutes", true, REG_SZ, [&] { writer.WriteMinutes("15"); },
         [&] { return reader.Minutes() == "15"; }},
        {"Hours", true, REG_SZ, [&] { writer.WriteHours("3"); },
         [&] { return reader.Hours() == "3"; }},
        {"Daily", true, REG_SZ, [&] { writer.WriteDaily("14:30"); },
         [&] { return reader.Daily() == "14:30"; }},
        {"Weekly", true, REG_SZ, [&] { writer.WriteWeekly("10:00"); },
         [&] { return reader.Weekly() == "10:00"; }},
        {"Monthly", true, REG_SZ, [&] { writer.WriteMonthly("08:15"); },
         [&] { return reader.Monthly() == "08:15"; }},
        {"WeekDay3", true, REG_DWORD, [&] { writer.WriteWeekDay(3, true); },
         [&] { return reader.WeekDay(3) && !reader.WeekDay(2) && !reader.WeekDay(4); }},
        {"TimeValue", true, REG_SZ, [&] { writer.WriteTimeValue("14:30"); },
         [&] { return reader.TimeValue() == "14:30"; }},
        {"ScanType", true, REG_DWORD, [&] { writer.WriteScanType(0); },
         [&] { return reader.ScanType() == 0; }},
        {"RegSections", true, REG_SZ,
         [&] {
             writer.WriteRegSections({"Registry Integrity", "Windows Fonts"});
         },
         [&] {
             return reader.RegSections() ==
                    std::vector<std::string>{"Registry Integrity", "Windows Fonts"};
         }},
        {"MonthlyRun", true, REG_DWORD, [&] { writer.WriteMonthlyRun(11); },
         [&] { return reader.MonthlyRun() == 11; }},
        {"WindowsStartupRun", true, REG_DWORD, [&] { writer.WriteWindowsStartupRun(true); },
         [&] { return reader.WindowsStartupRun(); }},
        {"ScheduledRun", true, REG_DWORD, [&] { writer.WriteScheduledRun(true); },
         [&] { return reader.ScheduledRun(); }},
    };
    for (const auto& c : cases) {
        c.write();
        EXPECT_TRUE(c.readBack()) << c.name;
        const std::string& key = c.scheduler ? kScheduler : kOptions;
        EXPECT_EQ(typeOf(HKEY_CURRENT_USER, key, c.name), c.type) << c.name;
        EXPECT_EQ(typeOf(HKEY_CURRENT_USER, c.scheduler ? kOptions : kScheduler, c.name),
                  DWORD(REG_NONE))
            << c.name << " landed under the other key";
    }
    // A list with a blank is stored quoted, as one item.
    EXPECT_EQ(reader.OptionText("ExcludeFolder"), R"("C:\Program Files\X",D:\Old)");
    EXPECT_THROW(writer.WriteWeekDay(8, true), std::out_of_range);
}

TEST_F(Settings, ValueOfAnotherTypeFailsTheRead) {
    TNVLXSettings settings;
    sys_.setString(HKEY_CURRENT_USER, kOptions, "EnableLogging", "1");
    sys_.setString(HKEY_CURRENT_USER, kScheduler, "ScheduleType", "2");
    sys_.setString(HKEY_CURRENT_USER, kScheduler, "WeekDay1", "1");
    setDword(kScheduler, "Daily", 1430);
    setDword(kOptions, "ExcludeFolder", 1);
    sys_.setString(HKEY_CURRENT_USER, kScheduler, "Hours", "%HOURS%", REG_EXPAND_SZ);

    const std::pair<const char*, std::function<void()>> reads[] = {
        {"EnableLogging", [&] { settings.EnableLogging(); }},
        {"ScheduleType", [&] { settings.ScheduleType(); }},
        {"WeekDay1", [&] { settings.WeekDay(1); }},
        {"Daily", [&] { settings.Daily(); }},
        {"ExcludeFolder", [&] { settings.ExcludeFolder(); }},
    };
    for (const auto& [name, read] : reads)
        EXPECT_THROW(read(), ERegistryException) << name;
    // An expandable string is a string, read as stored.
    EXPECT_EQ(settings.Hours(), "%HOURS%");
}

TEST_F(Settings, SchedulerWriteMakesTheDeletedKeyAgain) {
    TNVLXSettings settings;
    settings.WriteHours("2");
    ASSERT_TRUE(settings.DeleteSchedulerKey());
    EXPECT_FALSE(settings.DeleteSchedulerValue("Hours"));

    settings.WriteEnable(true);
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, kScheduler));
    EXPECT_TRUE(settings.Enable());
    EXPECT_EQ(settings.Hours(), ""); // gone with the old key
    settings.WriteSystemTrayIcon(true);
    EXPECT_EQ(typeOf(HKEY_CURRENT_USER, kOptions, "SystemTrayIcon"), DWORD(REG_DWORD));
    EXPECT_EQ(typeOf(HKEY_CURRENT_USER, kScheduler, "SystemTrayIcon"), DWORD(REG_NONE));

    EXPECT_TRUE(settings.DeleteSchedulerValue("Enable"));
    EXPECT_FALSE(settings.Enable());
}

TEST_F(Settings, LoadStartUpKeepsTheRunEntry) {
    sys_.setString(HKEY_LOCAL_MACHINE, kRun, "Other", "C:\\other.exe");
    TNVLXSettings settings;
    settings.WriteLoadStartUp(true);
    EXPECT_TRUE(settings.LoadStartUp());
    platform::TRegistry run;
    run.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(run.OpenKeyReadOnly(kRun));
    EXPECT_EQ(run.ReadString("Lumivex"), "C:\\Program Files\\Nordavin\\Lumivex\\Lumivex.exe");

    settings.WriteLoadStartUp(false);
    EXPECT_FALSE(settings.LoadStartUp());
    EXPECT_FALSE(run.ValueExists("Lumivex"));
    EXPECT_TRUE(run.ValueExists("Other"));
}

TEST_F(Settings, LoadStartUpWithoutRightsToTheRunKey) {
    sys_.setString(HKEY_LOCAL_MACHINE, kRun, "Lumivex", "C:\\old\\Lumivex.exe");
    restrict(sys_.registry().machineKey(), kRun, KEY_READ);
    TNVLXSettings settings;

    // True fails after "LoadStartUp" itself was written; false fails silently.
    EXPECT_THROW(settings.WriteLoadStartUp(true), ERegistryException);
    EXPECT_TRUE(settings.LoadStartUp());
    EXPECT_NO_THROW(settings.WriteLoadStartUp(false));
    EXPECT_FALSE(settings.LoadStartUp());
    platform::TRegistry run;
    run.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(run.OpenKeyReadOnly(kRun));
    EXPECT_EQ(run.ReadString("Lumivex"), "C:\\old\\Lumivex.exe");
}

TEST_F(Settings, KeysThatCannotBeMadeAreReportedOnce) {
    sys_.registry().setReadOnly(true);
    TNVLXSettings settings;
    const auto t = prompts_->Transcript();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].Message.Text, "Error saving Lumivex preferences, please make sure you have full "
                                 "access (Read/ Write) to your Windows registry");
    EXPECT_EQ(t[1].Message.Text, "Error saving Lumivex schedule, please make sure that you have "
                                 "full access (Read/ Write) to your Windows registry");
    for (const auto& r : t) {
        EXPECT_EQ(r.Message.Caption, "Nordavin Lumivex");
        EXPECT_EQ(r.Message.Icon, common::PromptIcon::Error);
        EXPECT_EQ(r.Message.Buttons, common::PromptButtons::Ok);
    }
    // The store goes on: defaults are read, and writes fail with the registry's error.
    expectDefaults(settings);
    EXPECT_THROW(settings.WriteShowTips(true), ERegistryException);
    EXPECT_THROW(settings.WriteEnable(true), ERegistryException);
}

TEST_F(Settings, KeysThatRefuseFullAccessAreNotReported) {
    sys_.setString(HKEY_CURRENT_USER, kOptions, "backup_folder", "D:\\Data");
    setDword(kScheduler, "ScheduleType", kScheduleDaily);
    restrict(sys_.registry().currentUserKey(), kOptions, KEY_READ);
    restrict(sys_.registry().currentUserKey(), kScheduler, KEY_READ);

    TNVLXSettings settings;
    EXPECT_TRUE(prompts_->Transcript().empty());
    EXPECT_EQ(settings.BackupFolder(), "");
    EXPECT_EQ(settings.ScheduleType(), kScheduleHours);
    EXPECT_THROW(settings.WriteBackupFolder("E:\\"), ERegistryException);
    EXPECT_THROW(settings.WriteScheduledRun(false), ERegistryException);
}

TEST_F(Settings, ScanSourceGivesTheStoredListsAndSwallowsOnlyTheSkipList) {
    auto settings = std::make_shared<TNVLXSettings>();
    settings->WriteExcludeFolder({"C:\\Program Files\\X", "C:\\Temp"});
    sys_.setString(HKEY_CURRENT_USER, kOptions, "RegistryKeys", "HKEY_CURRENT_USER\\Software\\A");
    SettingsScanSource source(settings);
    EXPECT_EQ(source.ExcludeFolder(), R"("C:\Program Files\X",C:\Temp)");
    EXPECT_EQ(source.ExcludeDrive(), "");
    EXPECT_EQ(source.RegistryKeys(), "HKEY_CURRENT_USER\\Software\\A");

    setDword(kOptions, "RegistryKeys", 1);
    setDword(kOptions, "ExcludeKeys", 1);
    EXPECT_EQ(source.RegistryKeys(), "");
    EXPECT_THROW(source.ExcludeKeys(), ERegistryException);
}

TEST_F(Settings, BackupFolderHelperReadsTheStoredFolder) {
    TNVLXSettings settings;
    settings.WriteBackupFolder("C:\\MyBackup");
    EXPECT_EQ(common::GetBackupFolder(), "C:\\MyBackup");
    EXPECT_TRUE(fs::is_directory(sys_.driveC() / "MyBackup" / "Bho"));
}

TEST_F(Settings, SchedulerKeepsItsStateInTheStore) {
    using namespace testing;
    TNVLXSettings settings;
    settings.WriteEnable(true);
    settings.WriteScheduleType(kScheduleDaily);
    settings.WriteDaily("14:30");
    settings.WriteTimeValue("14:30");
    settings.WriteScanType(0);

    const fs::path statFile = sys_.root() / "LUMIVEX.INI";
    const common::StatFile stats(statFile);
    ManualClock clock;
    clock.now = At(2012, 12, 24, 14, 30, 2);
    ManualUptime uptime;
    ManualTimer timer(clock);
    int scans = 0;
    bool guardDuringScan = false;
    SchedulerCallbacks callbacks;
    callbacks.StartScanOnly = [&] {
        ++scans;
        guardDuringScan = TNVLXSettings().ScheduledRun();
    };
    ScanScheduler scheduler(settings, timer, stats, clock, uptime, callbacks);
    scheduler.Arm();
    EXPECT_EQ(timer.interval, kCalendarTickInterval);
    scheduler.Tick();
    EXPECT_EQ(scans, 1);
    EXPECT_TRUE(guardDuringScan) << "the re-entry guard is in the registry while a scan starts";
    EXPECT_FALSE(settings.ScheduledRun());
    EXPECT_EQ(stats.StatReadText(common::LUMIVEX_MAIN_SECTION, common::NEXT_SCAN_TIME, ""),
              "12/25/2012 14:30");

    // Switched off: the settings page deletes the Scheduler key and arms again.
    ASSERT_TRUE(settings.DeleteSchedulerKey());
    scheduler.Arm();
    EXPECT_FALSE(timer.active);
    EXPECT_EQ(stats.StatReadText(common::LUMIVEX_MAIN_SECTION, common::NEXT_SCAN_TIME, ""),
              "Never");
}

TEST(SettingsOnAMachine, ValuesSurviveReopeningTheMachine) {
    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() /
                         ("lx-settings-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::string error;
    ASSERT_TRUE(platform::Machine::create(dir, platform::MachineArch::Win64, error)) << error;
    auto prompts = std::make_shared<common::ScriptedPromptService>();
    common::ScopedPrompts scope(prompts);
    {
        auto machine = platform::Machine::open(dir, {}, error);
        ASSERT_TRUE(machine) << error;
        TNVLXSettings settings;
        settings.WriteExcludeFolder({"C:\\Program Files (x86)\\Old App", ""});
        settings.WriteScheduleType(kScheduleWeekly);
        settings.WriteWeekDay(7, true);
        settings.WriteScanType(1);
        settings.WriteDisableSysTrayNotifications(true);
    }
    {
        auto machine = platform::Machine::open(dir, {}, error);
        ASSERT_TRUE(machine) << error;
        const TNVLXSettings settings;
        EXPECT_EQ(settings.ExcludeFolder(),
                  (std::vector<std::string>{"C:\\Program Files (x86)\\Old App", ""}));
        EXPECT_EQ(settings.ScheduleType(), kScheduleWeekly);
        EXPECT_TRUE(settings.WeekDay(7));
        EXPECT_EQ(settings.ScanType(), 1);
        EXPECT_TRUE(settings.DisableSysTrayNotifications());
        EXPECT_FALSE(settings.ShowTips());
    }
    EXPECT_TRUE(prompts->Transcript().empty());
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
} // namespace lx::shell
