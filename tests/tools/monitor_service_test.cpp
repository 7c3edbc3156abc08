/*
 * Tests the registry monitor service on a test machine. A change is traced into the shared event
 * list, the log file, the stat file and one warning balloon. The tests also cover how a batch of
 * records is counted, how records are cleared for one key and the keys below it, and that no
 * watchdog starts without a key file. A second group runs a watchdog on a real machine folder and
 * checks that a change from a spawned command-line process, or a hive file renamed into place, is
 * seen within two seconds.
 */
#include "Common/NotifierService.h"
#include "Common/SharedMonitorEvents.h"
#include "Common/StatKeys.h"
#include "Common/shared_temp_dir.h"
#include "WatchdogFixture.h"
#include "platform/machine/Machine.h"
#include "platform/win32/RegistryApi.h"
#include "scan/RepairTestMachine.h"
#include "tools/MonitorFiles.h"
#include "tools/MonitorLogView.h"
#include "tools/RegistryMonitorService.h"

#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

// Declared for posix_spawn, so the child process gets this test's environment.
extern char** environ;

namespace lx::tools {
namespace {

using namespace std::chrono_literals;
using V = std::vector<std::string>;

// Lines of the change log once it holds at least `count` lines (or the time is up).
V waitForLog(std::size_t count, std::chrono::milliseconds timeout) {
    // The list is polled every 10 ms. On timeout, whatever is there is returned, so callers must
    // check the size themselves.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (common::SharedMonitorEventList().Count() < count &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    return common::SharedMonitorEventList().Lines();
}

class MonitorServiceTest : public ::testing::Test {
protected:
    scan::test::RepairTestMachine machine{false};
    std::shared_ptr<common::RecordingNotifier> balloons =
        std::make_shared<common::RecordingNotifier>();
    // For this fixture's lifetime, balloons go to the recorder so their title and icon can be
    // checked.
    common::ScopedNotifier scopedNotifier{balloons};

    // The event list is shared by the whole process, so it is cleared before and after each test
    // to keep tests from seeing each other's records.
    void SetUp() override { common::SharedMonitorEventList().Clear(); }
    void TearDown() override { common::SharedMonitorEventList().Clear(); }

    // The key file must exist before ServiceStart, because NoKeyFileNoWatch shows that a start
    // without one makes no watchdog.
    std::shared_ptr<TRegistryMonitorService> start(const V& keys) {
        EXPECT_TRUE(WriteMonitorKeys(MonitorKeysPath(), keys));
        auto service = std::make_shared<TRegistryMonitorService>(MonitorServiceHooks{});
        service->ServiceStart();
        return service;
    }
};

TEST_F(MonitorServiceTest, AChangeIsLoggedToMemoryAndFileAndAnnounced) {
    machine.setString(HKEY_CURRENT_USER, "Software\\A", "keep", "line one\r\nline two");
    machine.setString(HKEY_CURRENT_USER, "Software\\B", "keep", "1");
    // An earlier session's log, with a torn record at its end that must not shift the new ones.
    ASSERT_TRUE(WriteMonitorLog(MonitorLogPath(), {"t0", "Key added", "HKEY_USERS", "x", ""}));
    std::ofstream(MonitorLogPath(), std::ios::app) << "torn\r\n";

    auto service = start({"HKEY_CURRENT_USER\\Software\\A", "HKEY_CURRENT_USER\\Software\\B"});
    ASSERT_EQ(common::SharedMonitorEventList().Count(), 5u);
    HKEY h = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\A", 0, KEY_ALL_ACCESS, &h), 0);
    RegDeleteValueA(h, "keep");
    RegCloseKey(h);
    // Ten lines means the five loaded at start plus the five of the delete record.
    const V lines = waitForLog(10, 3s);
    service->ServiceStop();
    ASSERT_EQ(lines.size(), 10u);
    // The slice starts at index 6, so the record's time line at index 5, which cannot be
    // predicted, is skipped. The stored data keeps its CRLF.
    EXPECT_EQ(
        V(lines.begin() + 6, lines.end()),
        (V{"Value deleted", "HKEY_CURRENT_USER\\Software\\A", "keep", "line one\r\nline two"}));

    const common::StatFile stats = common::MachineStatFile();
    // A count of 1 shows that only the live change is counted, not the record loaded from the
    // earlier log.
    EXPECT_EQ(stats.StatReadInt(common::LUMIVEX_MAIN_SECTION, common::LX_REGMON_EVENTS_COUNT, 0),
              1);
    EXPECT_EQ(
        stats.StatReadText(common::LUMIVEX_MAIN_SECTION, common::LX_REGMON_LAST_EVENT_TYPE, ""),
        "Value deleted");
    // This is read after ServiceStop.
    EXPECT_EQ(stats.StatReadText(common::LUMIVEX_MAIN_SECTION, common::LX_REGMON_STATE_ENABLED, ""),
              "0");
    ASSERT_EQ(balloons->Balloons().size(), 1u);
    EXPECT_EQ(balloons->Balloons()[0].Title, kMonitorBalloonTitle);
    EXPECT_EQ(balloons->Balloons()[0].Icon, common::BalloonIcon::Warning);

    // Reading the file back must give the in-memory lines, so the multi-line value survives the
    // encoding.
    V back;
    ASSERT_TRUE(ReadMonitorLog(MonitorLogPath(), back));
    EXPECT_EQ(back, lines);
}

// Fifteen lines make three records. The count goes from 4 to 5, not 7. The last time and type come
// from the first record, t1, while all fifteen lines still reach the event list.
TEST_F(MonitorServiceTest, ABatchOfThreeRecordsCountsOnceWithItsFirstRecord) {
    auto service = std::make_shared<TRegistryMonitorService>(MonitorServiceHooks{});
    const common::StatFile stats = common::MachineStatFile();
    stats.StatWriteInt(common::LUMIVEX_MAIN_SECTION, common::LX_REGMON_EVENTS_COUNT, 4);
    service->RegistryChangeDetected({"t1", "Key added", "K", "s", "", "t2", "Value added", "K", "v",
                                     "", "t3", "Key deleted", "K", "", ""});
    EXPECT_EQ(stats.StatReadInt(common::LUMIVEX_MAIN_SECTION, common::LX_REGMON_EVENTS_COUNT, 0),
              5);
    EXPECT_EQ(
        stats.StatReadText(common::LUMIVEX_MAIN_SECTION, common::LX_REGMON_LAST_EVENT_DATETIME, ""),
        "t1");
    EXPECT_EQ(
        stats.StatReadText(common::LUMIVEX_MAIN_SECTION, common::LX_REGMON_LAST_EVENT_TYPE, ""),
        "Key added");
    EXPECT_EQ(common::SharedMonitorEventList().Count(), 15u);
}

TEST_F(MonitorServiceTest, ClearLogForOneKeyRemovesOnlyItsRecordsAndThoseBelowIt) {
    const V log = {
        "t1", "Value added",   "HKEY_CURRENT_USER\\Software\\A",         "v",     "",
        "t2", "Key added",     "HKEY_CURRENT_USER\\Software\\B",         "%%odd", "",
        "t3", "Value changed", "HKEY_CURRENT_USER\\Software\\A\\Sub\\v", "2",     "1",
        "t4", "Value added",   "HKEY_CURRENT_USER\\Software\\AB",        "w",     "",
    };
    common::SharedMonitorEventList().Append(log);
    const KeyFilter filter{false, {"hkey_current_user\\software\\a"}};
    const auto shown = ShownRecords(log, filter);
    EXPECT_EQ(shown, (std::vector<std::size_t>{0, 10}));
    // The log file is rewritten with what is left, and "%%odd" comes back literally after the
    // encode and decode round trip.
    ASSERT_TRUE(ClearLogRecords(shown));
    V back;
    ASSERT_TRUE(ReadMonitorLog(MonitorLogPath(), back));
    EXPECT_EQ(back, (V{"t2", "Key added", "HKEY_CURRENT_USER\\Software\\B", "%%odd", "", "t4",
                       "Value added", "HKEY_CURRENT_USER\\Software\\AB", "w", ""}));
    // An empty filter shows all four records.
    EXPECT_EQ(ShownRecords(log, KeyFilter{}).size(), 4u);
    // For a value record the last part of the path is the value name and is cut off. For a key
    // record the path is kept whole.
    EXPECT_EQ(RecordKeyPath("Value changed", "HKEY_CURRENT_USER\\K\\v"), "HKEY_CURRENT_USER\\K");
    EXPECT_EQ(RecordKeyPath("Key added", "HKEY_CURRENT_USER\\K"), "HKEY_CURRENT_USER\\K");
}

TEST_F(MonitorServiceTest, NoKeyFileNoWatch) {
    auto service = std::make_shared<TRegistryMonitorService>(MonitorServiceHooks{});
    // No WriteMonitorKeys call was made, so there is no key file.
    service->ServiceStart();
    EXPECT_EQ(service->Watchdog(), nullptr);
}

// ---- changes made by other programs ----

class SharedFolderTest : public ::testing::Test {
protected:
    testing::SharedTempDir dir;
    std::unique_ptr<platform::Machine> machine;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(platform::Machine::create(dir.Path(), platform::MachineArch::Win64, error))
            << error;
        machine = platform::Machine::open(
            dir.Path(), platform::MachineOptions{false, true, 100ms, 1000ms}, error);
        ASSERT_TRUE(machine) << error;
        // The watched key is made and flushed to disk before the command-line process opens the
        // same machine folder.
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Watched", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &h, nullptr),
                  0);
        RegCloseKey(h);
        ASSERT_TRUE(machine->flush());
    }
};

// Runs the built command-line tool with `args` and waits for it. It returns the exit code, or -1
// when the spawn fails or the child did not exit normally.
int runCli(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {std::string(LUMIVEX_BINARY_DIR) +
                                     "/apps/lumivex-cli/lumivex-cli"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (auto& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, raw[0], nullptr, nullptr, raw.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SharedFolderTest, ChangesWrittenByAnotherProcessAreRecordedWithinTwoSeconds) {
    test::FixedClock clock;
    test::BatchSink sink;
    // Fixed clock and stats in s.ini. The order is Snapshot of the key, then Arm, which must
    // succeed, then Resume to start watching.
    TRegistryWatchdog dog(1, nullptr, sink.handler(), common::StatFile(dir / "s.ini"), clock);
    dog.Snapshot("HKEY_CURRENT_USER\\Software\\Watched", 0);
    ASSERT_TRUE(dog.Arm());
    dog.Resume();

    ASSERT_EQ(runCli({"--machine", dir.Path().string(), "reg", "add", "HKCU\\Software\\Watched",
                      "/v", "fromCli", "/d", "x", "/f"}),
              0);
    const auto seen = std::chrono::steady_clock::now();
    // records() leaves out each record's first, time line, so four lines are expected per record.
    EXPECT_EQ(sink.records(1, 2s),
              (V{"Value added", "HKEY_CURRENT_USER\\Software\\Watched", "fromCli", ""}));
    // The two-second limit is measured from the moment the command-line process has exited.
    EXPECT_LT(std::chrono::steady_clock::now() - seen, 2s);

    // An editor saving the hive file: a new file renamed over the old one.
    std::string text = testing::ReadBytes(dir / "user.reg");
    text += "\n[Software\\\\Watched\\\\FromEditor] 1700000000\n";
    testing::WriteBytes(dir / "user.reg.new", text);
    std::filesystem::rename(dir / "user.reg.new", dir / "user.reg");
    // records() returns every batch so far, so the first batch's record comes first.
    EXPECT_EQ(sink.records(2, 2s),
              (V{"Value added", "HKEY_CURRENT_USER\\Software\\Watched", "fromCli", "", "Key added",
                 "HKEY_CURRENT_USER\\Software\\Watched", "FromEditor", ""}));
}

} // namespace
} // namespace lx::tools
