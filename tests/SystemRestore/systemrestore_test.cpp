#include "SystemRestore/LXSystemRestore.h"
#include "SystemRestore/SrClientApi.h"
#include "platform/machine/Machine.h"
#include "platform/system/ShutdownState.h"
#include "platform/win32/RegistryApi.h"
#include "platform/win32/SystemApi.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace lx::platform;
using namespace lx::systemrestore;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

LONG setString(HKEY root, const char* path, const char* name, const std::string& data) {
    HKEY h = nullptr;
    LONG rc = RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    rc = RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                        static_cast<DWORD>(data.size() + 1));
    RegCloseKey(h);
    return rc;
}

std::string getString(HKEY root, const char* path, const char* name) {
    char buf[512] = {};
    DWORD size = sizeof buf, type = 0;
    HKEY h = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return "<no key>";
    LONG rc = RegQueryValueExA(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS ? std::string(buf) : "<no value>";
}

std::string raised(const std::function<void()>& action) {
    try {
        action();
    } catch (const ESystemRestoreError& e) {
        return e.what();
    }
    return "<nothing raised>";
}

class SystemRestoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("lumivex-restore-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        std::string error;
        ASSERT_TRUE(Machine::create(dir_, MachineArch::Win64, error)) << error;
        ShutdownState::clear();
    }
    void TearDown() override {
        machine_.reset();
        ShutdownState::clear();
        fs::remove_all(dir_);
    }

    void open() {
        machine_.reset();
        std::string error;
        machine_ = Machine::open(dir_, MachineOptions{false, true, std::chrono::hours(1)}, error);
        ASSERT_TRUE(machine_) << error;
    }
    // Closing writes the hives; with a restart requested the next open applies replacements.
    void restartMachine() {
        machine_.reset();
        ShutdownState::clear();
        open();
    }
    void setFacts(const std::string& text) {
        std::ofstream(dir_ / ".lumivex" / "facts", std::ios::trunc) << text;
    }

    fs::path dir_;
    std::unique_ptr<Machine> machine_;
};

TEST_F(SystemRestoreTest, CreatedPointsAreListedWithTheirDetailsAndCanBeRemoved) {
    open();
    TNVLXSystemRestore client;
    const auto before = lx::common::SystemClock().Now();
    ASSERT_TRUE(client.CreateRestorePoint("First point"));
    const std::string longText(80, 'x');
    ASSERT_TRUE(client.CreateRestorePoint(longText));

    std::vector<int> progress;
    int marker = 0;
    ASSERT_TRUE(client.ListRestorePoints(
        [&](int found, void* context) {
            EXPECT_EQ(context, &marker);
            progress.push_back(found);
        },
        &marker));
    EXPECT_EQ(progress, (std::vector<int>{1, 2}));
    ASSERT_EQ(client.Count(), 2);
    const TNVLXRestorePoint& first = client.RestorePoint(0);
    EXPECT_EQ(first.SequenceNumber, "1");
    EXPECT_EQ(first.Description, "First point");
    EXPECT_EQ(first.RestorePointType, 16); // Manual: the machine is Windows 10
    EXPECT_LE(std::chrono::abs(first.CreationTime - before), std::chrono::seconds(60));
    // The request holds 63 characters and its zero.
    EXPECT_EQ(client.RestorePoint(1).Description, std::string(63, 'x'));
    EXPECT_EQ(client.RestorePoint(1).SequenceNumber, "2");
    for (const char* hive : {"system.reg", "user.reg", "userdef.reg"})
        EXPECT_TRUE(fs::exists(dir_ / ".lumivex/restore/1" / hive)) << hive;

    const TNVLXRestorePoint removed = client.RestorePoint(0);
    EXPECT_TRUE(client.RemoveRestorePoint(removed));
    EXPECT_EQ(raised([&] { client.RemoveRestorePoint(removed); }),
              "This restore point cannot be removed");
    ASSERT_TRUE(client.ListRestorePoints());
    ASSERT_EQ(client.Count(), 1);
    EXPECT_EQ(client.RestorePoint(0).SequenceNumber, "2");

    // Numbers are not given again once the newest point is gone.
    EXPECT_TRUE(client.RemoveRestorePoint(client.RestorePoint(0)));
    EXPECT_FALSE(client.ListRestorePoints());
    EXPECT_EQ(client.Count(), 0);
    ASSERT_TRUE(client.CreateRestorePoint("Third"));
    ASSERT_TRUE(client.ListRestorePoints());
    EXPECT_EQ(client.RestorePoint(0).SequenceNumber, "3");
}

TEST_F(SystemRestoreTest, RestoreBringsTheHivesBackAfterTheRestart) {
    open();
    ASSERT_EQ(setString(HKEY_CURRENT_USER, "Software\\Kept", "v", "before"), ERROR_SUCCESS);
    ASSERT_EQ(setString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", "v", "machine-before"),
              ERROR_SUCCESS);
    TNVLXSystemRestore client;
    ASSERT_TRUE(client.CreateRestorePoint("Before the change"));

    ASSERT_EQ(setString(HKEY_CURRENT_USER, "Software\\Kept", "v", "after"), ERROR_SUCCESS);
    ASSERT_EQ(setString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Added", "v", "new"), ERROR_SUCCESS);
    ASSERT_EQ(setString(HKEY_USERS, ".Default\\Software\\Added", "v", "new"), ERROR_SUCCESS);

    ASSERT_TRUE(client.ListRestorePoints());
    const TNVLXRestorePoint target = client.RestorePoint(0);
    ASSERT_TRUE(client.Restore(target));
    EXPECT_TRUE(ShutdownState::requested());
    EXPECT_EQ(ShutdownState::flags(), unsigned(EWX_REBOOT | EWX_FORCE));
    // Nothing changes before the restart, and the point stays while the restore needs it.
    EXPECT_EQ(getString(HKEY_CURRENT_USER, "Software\\Kept", "v"), "after");
    EXPECT_EQ(raised([&] { client.RemoveRestorePoint(target); }),
              "This restore point cannot be removed");

    restartMachine();
    EXPECT_EQ(machine_->messages(), std::vector<std::string>{});
    EXPECT_EQ(getString(HKEY_CURRENT_USER, "Software\\Kept", "v"), "before");
    EXPECT_EQ(getString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", "v"), "machine-before");
    EXPECT_EQ(getString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Added", "v"), "<no key>");
    EXPECT_EQ(getString(HKEY_USERS, ".Default\\Software\\Added", "v"), "<no key>");
    HKEY config = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_CONFIG, "", 0, KEY_READ, &config), ERROR_SUCCESS);
    RegCloseKey(config);

    // The restore left a point of the state it replaced, which undoes it.
    TNVLXSystemRestore again;
    ASSERT_TRUE(again.ListRestorePoints());
    ASSERT_EQ(again.Count(), 2);
    const TNVLXRestorePoint undo = again.RestorePoint(1);
    EXPECT_EQ(undo.RestorePointType, 6);
    EXPECT_EQ(TNVLXSystemRestore::TypeName(undo.RestorePointType), "Restore");
    ASSERT_TRUE(again.Restore(undo));
    restartMachine();
    EXPECT_EQ(getString(HKEY_CURRENT_USER, "Software\\Kept", "v"), "after");
    EXPECT_EQ(getString(HKEY_USERS, ".Default\\Software\\Added", "v"), "new");

    // Once applied, the files are written back and a plain reopen keeps the content.
    machine_.reset();
    EXPECT_NE(slurp(dir_ / "system.reg").find("Added"), std::string::npos);
    open();
    EXPECT_EQ(getString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Added", "v"), "new");
}

TEST_F(SystemRestoreTest, MachineWithSystemRestoreOffAnswers1058) {
    setFacts("systemRestore=0\n");
    open();
    RESTOREPOINTINFOA request;
    request.dwEventType = BEGIN_SYSTEM_CHANGE;
    request.dwRestorePtType = 16;
    STATEMGRSTATUS status;
    EXPECT_FALSE(SRSetRestorePointA(&request, &status));
    EXPECT_EQ(status.nStatus, DWORD(ERROR_SERVICE_DISABLED));
    EXPECT_EQ(SRRemoveRestorePoint(1), DWORD(ERROR_SERVICE_DISABLED));

    TNVLXSystemRestore client;
    const TNVLXRestorePoint point{"1", {}, 16, "x"};
    const struct {
        const char* what;
        std::function<void()> action;
        const char* text;
    } cases[] = {
        {"create", [&] { client.CreateRestorePoint("x"); },
         "Error at start of operation: SystemRestore is Disabled"},
        {"list", [&] { client.ListRestorePoints(); }, "SystemRestore is Disabled"},
        {"remove", [&] { client.RemoveRestorePoint(point); },
         "This restore point cannot be removed"},
        {"restore", [&] { client.Restore(point); },
         "System cannot be restored to this restore point"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(raised(c.action), c.text) << c.what;
    EXPECT_FALSE(ShutdownState::requested());
    EXPECT_FALSE(fs::exists(dir_ / ".lumivex/restore"));
}

TEST_F(SystemRestoreTest, ServiceRejectsUnknownSequencesAndSkipsBrokenFolders) {
    open();
    fs::create_directories(dir_ / ".lumivex/restore/7"); // crash while copying
    fs::create_directories(dir_ / ".lumivex/restore/8");
    std::ofstream(dir_ / ".lumivex/restore/8/point") << "garbled\n"; // no sequence, no time

    RESTOREPOINTINFOA request;
    request.dwEventType = END_SYSTEM_CHANGE;
    request.llSequenceNumber = 42;
    STATEMGRSTATUS status;
    EXPECT_FALSE(SRSetRestorePointA(&request, &status));
    EXPECT_EQ(status.nStatus, DWORD(ERROR_INVALID_DATA));
    EXPECT_EQ(TNVLXSystemRestore::ErrorText(status.nStatus),
              "Cancel restore point is called with an invalid sequence number");
    EXPECT_EQ(SystemRestoreRestore(42), DWORD(ERROR_INVALID_DATA));

    // A description that is not terminated within the request is read up to its end only.
    request = {};
    request.dwEventType = BEGIN_SYSTEM_CHANGE;
    request.dwRestorePtType = 0;
    std::fill(std::begin(request.szDescription), std::end(request.szDescription), 'd');
    ASSERT_TRUE(SRSetRestorePointA(&request, &status));
    EXPECT_EQ(status.llSequenceNumber, 9);

    // Ending with the cancelled type takes the point away again.
    request.dwEventType = END_SYSTEM_CHANGE;
    request.dwRestorePtType = CANCELLED_OPERATION;
    request.llSequenceNumber = status.llSequenceNumber;
    std::vector<SystemRestoreInstance> instances;
    ASSERT_EQ(QuerySystemRestoreInstances(instances), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(instances.size(), 1u);
    EXPECT_EQ(instances[0].Description, std::string(64, 'd'));
    EXPECT_EQ(instances[0].EventType, 100);
    ASSERT_TRUE(SRSetRestorePointA(&request, &status));
    ASSERT_EQ(QuerySystemRestoreInstances(instances), DWORD(ERROR_SUCCESS));
    EXPECT_TRUE(instances.empty());
}

TEST_F(SystemRestoreTest, PointTypeFollowsTheWindowsVersion) {
    const struct {
        const char* currentVersion;
        DWORD majorNumber; // 0: no CurrentMajorVersionNumber value
        int major;
        int type;
    } cases[] = {
        {"5.1", 0, 5, 7},    // XP: Checkpoint
        {"6.1", 0, 6, 16},   // 7: Manual
        {"6.3", 10, 10, 16}, // 10 keeps "6.3" in CurrentVersion
    };
    open();
    for (const auto& c : cases) {
        const char* path = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
        ASSERT_EQ(setString(HKEY_LOCAL_MACHINE, path, "CurrentVersion", c.currentVersion),
                  ERROR_SUCCESS);
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        if (c.majorNumber)
            RegSetValueExA(key, "CurrentMajorVersionNumber", 0, REG_DWORD,
                           reinterpret_cast<const BYTE*>(&c.majorNumber), sizeof c.majorNumber);
        else
            RegDeleteValueA(key, "CurrentMajorVersionNumber");
        RegCloseKey(key);

        TNVLXSystemRestore client;
        EXPECT_EQ(client.WindowsMajorVersion(), c.major) << c.currentVersion;
        ASSERT_TRUE(client.CreateRestorePoint(c.currentVersion));
        ASSERT_TRUE(client.ListRestorePoints());
        EXPECT_EQ(client.RestorePoint(client.Count() - 1).RestorePointType, c.type)
            << c.currentVersion;
    }
}

TEST(SystemRestoreTexts, TypeNamesAndErrorTexts) {
    const std::pair<int, const char*> types[] = {
        {0, "Application install"},
        {1, "Application uninstall"},
        {6, "Restore"},
        {7, "Checkpoint"},
        {10, "Device driver install"},
        {11, "First run"},
        {12, "Modify settings"},
        {13, "Cancelled operation"},
        {14, "Backup recovery"},
        {16, "Manual"},
        {-1, "System point"},
        {2, "System point"},
        {100, "System point"},
    };
    for (const auto& [type, name] : types)
        EXPECT_EQ(TNVLXSystemRestore::TypeName(type), name) << type;

    const std::pair<DWORD, const char*> errors[] = {
        {10, "API is called in SafeMode"},
        {13, "Cancel restore point is called with an invalid sequence number"},
        {112, "System Restore is frozen"},
        {183, "This is a nested restore point"},
        {1058, "SystemRestore is Disabled"},
        {1359, "Internal failures"},
        {1460, "Call timed out due to a wait on a mutex for for setting restore points"},
        {0, "Unknown error"},
        {5, "Unknown error"},
    };
    for (const auto& [code, text] : errors)
        EXPECT_EQ(TNVLXSystemRestore::ErrorText(code), text) << code;
}

class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone) {
        if (const char* tz = std::getenv("TZ"))
            saved_ = tz;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard() {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

TEST(SystemRestoreTimes, WmiDateTimeBecomesLocalTime) {
    using lx::common::MakeLocalTime;
    const struct {
        const char* zone;
        const char* text;
        lx::common::DateTimeParts local;
    } cases[] = {
        {"UTC0", "20240105123456.123456+000", {2024, 1, 5, 12, 34, 56}},
        {"UTC0", "20240105123456.000000+060", {2024, 1, 5, 11, 34, 56}},
        {"UTC0", "20240105233000.000000-120", {2024, 1, 6, 1, 30, 0}},
        {"CET-1", "20240105123456.000000+000", {2024, 1, 5, 13, 34, 56}},
        {"CET-1", "20231231233000.000000+000", {2024, 1, 1, 0, 30, 0}},
    };
    for (const auto& c : cases) {
        ZoneGuard zone(c.zone);
        EXPECT_EQ(TNVLXSystemRestore::WmiDateTimeToLocal(c.text), MakeLocalTime(c.local))
            << c.zone << " " << c.text;
    }
    for (const char* bad : {"", "20240105123456", "2024010512345x.000000+000",
                            "20240105123456.000000*000", "20240105123456,000000+000"})
        EXPECT_NE(raised([&] { TNVLXSystemRestore::WmiDateTimeToLocal(bad); }), "<nothing raised>")
            << bad;
}

} // namespace
