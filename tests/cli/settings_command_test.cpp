// "settings" and "exclusions" on a machine made in the test: every kind of setting round-trips,
// bad values are refused without a write, damaged stored values read as their defaults, and the
// exclusion lists are written so that a scan honours them.

#include "CliMachineTest.h"
#include "Common/ScanState.h"
#include "cli/Cli.h"
#include "platform/machine/Machine.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using lx::platform::Machine;
using lx::platform::MachineArch;

namespace {

using lx::cli::test::CliMachineTest;
using lx::cli::test::Outcome;

// The options key; the damage test writes wrongly typed values into it and its Scheduler sub-key
// directly with "reg add".
constexpr const char* kOptions = "HKCU\\Software\\Nordavin\\Lumivex\\Options";
constexpr const char* kScheduler = "HKCU\\Software\\Nordavin\\Lumivex\\Options\\Scheduler";

class SettingsCommandTest : public CliMachineTest {
protected:
    // Returns only the stdout of "settings get NAME"; a list setting prints one entry per line.
    std::string get(const std::string& name) { return run({"settings", "get", name}).out; }
    // The line "NAME=..." of "settings get".
    std::string storedLine(const std::string& name) {
        std::istringstream all(run({"settings", "get"}).out);
        for (std::string line; std::getline(all, line);)
            if (line.rfind(name + "=", 0) == 0)
                return line;
        return "<none>";
    }
    std::size_t scanProblems() {
        // Scans section 7 only, without pausing, then reads the global ScanProblems count that
        // this scan left.
        run({"scan", "--sections", "7", "--no-pause"});
        return lx::common::ScanProblems().Count();
    }
};

TEST_F(SettingsCommandTest, EveryKindOfSettingRoundTrips) {
    // backup_folder is refused for a folder that does not exist, so the folder is made first; the
    // non-ASCII name checks that the path survives being stored and mapped under drive_c.
    fs::create_directories(dir_ / "drive_c" / "Data Ünï");
    struct Case {
        const char* name;
        std::vector<std::string> set;
        std::string shown; // what "get" prints afterwards
    };
    // Input is normalised on the way in: "1", "off" and "yes" become booleans, "2:05 PM" becomes
    // 14:05, "hklm" expands to HKEY_LOCAL_MACHINE and "d" to D:\. For RegSections the two
    // spellings of Custom Controls collapse to one entry, and the id "1" resolves to Registry
    // Integrity, which prints first although it was given second.
    const Case cases[] = {
        {"EnableLogging", {"true"}, "true\n"},
        {"showtips", {"1"}, "true\n"}, // names in any case
        {"Enable", {"off"}, "false\n"},
        {"WeekDay3", {"yes"}, "true\n"},
        {"ScheduleType", {"3"}, "3\n"},
        {"ScanType", {"1"}, "1\n"},
        {"MonthlyRun", {"12"}, "12\n"},
        {"Minutes", {"15"}, "15\n"},
        {"Hours", {"10000"}, "10000\n"},
        {"Daily", {"2:05 PM"}, "14:05\n"},
        {"Weekly", {"09:30"}, "09:30\n"},
        {"TimeValue", {"14:30"}, "14:30\n"},
        {"backup_folder", {"C:\\Data Ünï"}, "C:\\Data Ünï\n"},
        // Captions or ids, any case; kept once each, in the scan page's order.
        {"RegSections",
         {"custom controls", "1", "Custom Controls"},
         "Registry Integrity\nCustom Controls\n"},
        {"ExcludeFolder",
         {"C:\\Program Files\\X", "D:\\a,b", "E:\\say \"hi\""},
         "C:\\Program Files\\X\nD:\\a,b\nE:\\say \"hi\"\n"},
        {"ExcludeKeys", {"hklm\\Software\\Y"}, "HKEY_LOCAL_MACHINE\\Software\\Y\n"},
        {"ExcludeDrive", {"d", "E:"}, "D:\\\nE:\\\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"settings", "set", c.name};
        args.insert(args.end(), c.set.begin(), c.set.end());
        const Outcome set = run(args);
        EXPECT_EQ(set.rc, 0) << c.name << ": " << set.err;
        EXPECT_EQ(get(c.name), c.shown) << c.name;
    }
    // Stored as comma lists: entries with blanks, commas or quotes come back whole.
    EXPECT_EQ(storedLine("ExcludeFolder"),
              "ExcludeFolder=\"C:\\Program Files\\X\",\"D:\\a,b\",\"E:\\say \"\"hi\"\"\"");
    // Each stored entry is wrapped in double quotes with inner quotes doubled, so E:\say "hi" is
    // stored as "E:\say ""hi""" and the comma in D:\a,b stays inside one entry. RegSections is
    // stored by caption, not by id.
    EXPECT_EQ(storedLine("RegSections"), "RegSections=\"Registry Integrity\",\"Custom Controls\"");
    // The backup folder's sub-folders are made where the settings page makes them.
    EXPECT_TRUE(fs::is_directory(dir_ / "drive_c" / "Data Ünï" / "Backup" / "CurUser"));
}

TEST_F(SettingsCommandTest, BadValuesAreRefusedAndNothingIsWritten) {
    // Known values are set first, so a refused set that still wrote something would change what
    // get prints.
    ASSERT_EQ(run({"settings", "set", "Minutes", "20"}).rc, 0);
    ASSERT_EQ(run({"settings", "set", "Daily", "10:00"}).rc, 0);
    ASSERT_EQ(run({"settings", "set", "ExcludeDrive", "C:\\"}).rc, 0);
    struct Case {
        std::vector<std::string> args;
        const char* name;
        const char* named; // the refusal names the bad value
    };
    const Case cases[] = {
        {{"Minutes", "0"}, "Minutes", "\"0\""},
        {{"Minutes", "abc"}, "Minutes", "\"abc\""},
        {{"Hours", "10001"}, "Hours", "\"10001\""},
        {{"ScheduleType", "6"}, "ScheduleType", "\"6\""},
        {{"Daily", "25:00"}, "Daily", "\"25:00\""},
        {{"EnableLogging", "maybe"}, "EnableLogging", "\"maybe\""},
        {{"RegSections", "Nope"}, "RegSections", "\"Nope\""},
        {{"ExcludeDrive", "D:\\", "d:"}, "ExcludeDrive", "already in the list"},
        {{"ExcludeDrive", "D:\\", " "}, "ExcludeDrive", "empty"},
        {{"ExcludeDrive", "Data"}, "ExcludeDrive", "not a drive"},
        {{"backup_folder", "C:\\Missing"}, "backup_folder", "\"C:\\Missing\" does not exist"},
    };
    for (const Case& c : cases) {
        const std::string before = get(c.name);
        std::vector<std::string> args{"settings", "set"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome refused = run(args);
        // A refused value exits 1; args[1] is the first value given.
        EXPECT_EQ(refused.rc, 1) << c.args[1];
        EXPECT_NE(refused.err.find(c.named), std::string::npos) << refused.err;
        EXPECT_EQ(get(c.name), before) << c.args[1];
    }
    // An unknown name and a set with no value are usage errors with exit code 2, kept apart from
    // the 1 of a refused value.
    EXPECT_EQ(run({"settings", "get", "NoSuchSetting"}).rc, 2);
    EXPECT_EQ(run({"settings", "set", "Minutes"}).rc, 2);
}

TEST_F(SettingsCommandTest, DamagedStoredValuesReadAsTheirDefaults) {
    // Each write gives a value the wrong type (REG_SZ where a flag is read, a DWORD for a folder,
    // binary for a list) or content that is out of range or cannot be parsed. Without /t, reg add
    // writes REG_SZ.
    const std::vector<std::vector<std::string>> damage = {
        {"reg", "add", kOptions, "/v", "EnableLogging", "/t", "REG_SZ", "/d", "1", "/f"},
        {"reg", "add", kOptions, "/v", "backup_folder", "/t", "REG_DWORD", "/d", "7", "/f"},
        {"reg", "add", kOptions, "/v", "ExcludeKeys", "/t", "REG_BINARY", "/d", "00ff", "/f"},
        {"reg", "add", kScheduler, "/v", "ScheduleType", "/t", "REG_DWORD", "/d", "9", "/f"},
        {"reg", "add", kScheduler, "/v", "ScanType", "/t", "REG_SZ", "/d", "x", "/f"},
        {"reg", "add", kScheduler, "/v", "Minutes", "/d", "abc", "/f"},
        {"reg", "add", kScheduler, "/v", "Hours", "/d", "99999", "/f"},
        {"reg", "add", kScheduler, "/v", "Daily", "/d", "noon", "/f"},
    };
    // These writes must succeed, so that any later failure points at reading rather than writing.
    for (const auto& args : damage)
        ASSERT_EQ(run(args).rc, 0);
    const Outcome all = run({"settings", "get"});
    EXPECT_EQ(all.rc, 0) << all.err;
    // The appended "\n" makes each check match a whole line, so "Minutes=" cannot match a line
    // that holds a value.
    for (const char* line : {"EnableLogging=false", "backup_folder=", "ExcludeKeys=",
                             "ScheduleType=1", "ScanType=-1", "Minutes=", "Hours=", "Daily=00:00"})
        EXPECT_NE(all.out.find(std::string(line) + "\n"), std::string::npos) << line;
}

TEST_F(SettingsCommandTest, ExclusionsAddListAndRemove) {
    // Surrounding blanks are trimmed, HKCU is expanded and "c:" becomes C:\. The list groups by
    // kind in the order drive, key, folder, not in the order the entries were added.
    EXPECT_EQ(run({"exclusions", "add", "folder", "  C:\\Program Files\\App  "}).rc, 0);
    EXPECT_EQ(run({"exclusions", "add", "key", "HKCU\\Software\\A B"}).rc, 0);
    EXPECT_EQ(run({"exclusions", "add", "drive", "c:"}).rc, 0);
    EXPECT_EQ(run({"exclusions", "list"}).out, "drive\tC:\\\n"
                                               "key\tHKEY_CURRENT_USER\\Software\\A B\n"
                                               "folder\tC:\\Program Files\\App\n");

    // Duplicates are found without regard to case and refused with exit 1; an empty entry is
    // refused too.
    const Outcome twice = run({"exclusions", "add", "folder", "c:\\program files\\app"});
    EXPECT_EQ(twice.rc, 1);
    EXPECT_NE(twice.err.find("already in the list"), std::string::npos);
    EXPECT_EQ(run({"exclusions", "add", "folder", ""}).rc, 1);
    EXPECT_EQ(run({"exclusions", "list", "folder"}).out, "C:\\Program Files\\App\n");

    // remove also matches without regard to case. Removing an entry that is no longer listed exits
    // 1, and an unknown kind such as "disk" is a usage error (2).
    EXPECT_EQ(run({"exclusions", "remove", "folder", "C:\\PROGRAM FILES\\APP"}).rc, 0);
    EXPECT_EQ(run({"exclusions", "list", "folder"}).out, "");
    EXPECT_EQ(run({"exclusions", "remove", "folder", "C:\\Program Files\\App"}).rc, 1);
    EXPECT_EQ(run({"exclusions", "add", "disk", "C:"}).rc, 2);
}

// Each list, written by the command, keeps a planted problem out of the next scan.
TEST_F(SettingsCommandTest, AScanHonoursEachListAtOnce) {
    // Plants a SharedDLLs value in the 64-bit view that names a DLL in a folder that does not
    // exist. The ASSERT_GT confirms the scan reports it before any list is touched.
    ASSERT_EQ(run({"reg", "add", "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
                   "/v", "C:\\Program Files\\Gone App\\gone.dll", "/t", "REG_DWORD", "/d", "1",
                   "/f", "/reg:64"})
                  .rc,
              0);
    ASSERT_GT(scanProblems(), 0u);
    const std::pair<const char*, const char*> entries[] = {
        {"folder", "C:\\Program Files\\Gone App"},
        {"key", "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs"},
        {"drive", "C"},
    };
    // Each exclusion is added, checked on its own and removed before the next one, so only one
    // list is active for each scan; "C" without a colon is accepted as a drive.
    for (const auto& [kind, entry] : entries) {
        ASSERT_EQ(run({"exclusions", "add", kind, entry}).rc, 0) << kind;
        EXPECT_EQ(scanProblems(), 0u) << kind;
        ASSERT_EQ(run({"exclusions", "remove", kind, entry}).rc, 0) << kind;
        EXPECT_GT(scanProblems(), 0u) << kind;
    }
}

} // namespace
