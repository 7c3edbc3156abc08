// RegSaveKey and RegReplaceKey with its pending replacements.

#include "RegistryTestUtil.h"
#include "platform/hive/HiveText.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace lx::platform::testing {
namespace {

class Hives : public RegistryTest {
public:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("lumivex-registry-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "state");
        fs::create_directories(dir / "drive_c" / "temp");
        RegistryTest::SetUp();
        install(options());
    }
    void TearDown() override {
        RegistryTest::TearDown();
        fs::remove_all(dir);
    }
    RegistryOptions options() {
        RegistryOptions o;
        o.stateFolder = dir / "state";
        // "C:\x" -> <dir>/drive_c/x, as the machine's resolver does for real.
        o.resolvePath = [d = dir](const std::string& windowsPath) {
            std::string rest = windowsPath.substr(3);
            std::replace(rest.begin(), rest.end(), '\\', '/');
            return d / "drive_c" / rest;
        };
        return o;
    }
    // The user's hive as it stands: a small machine in the test.
    void buildUserHive() {
        HKEY app = create(HKEY_CURRENT_USER, "Software\\Vendor\\App");
        setString(app, "Path", "C:\\App\\app.exe");
        setDword(app, "Runs", 3);
        create(HKEY_CURRENT_USER, "Software\\Vendor\\App\\Recent");
        HKEY vol = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Vendor\\Session", 0, nullptr,
                                  REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &vol, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(vol);
    }
    // Loads a hive file into a fresh tree and returns its keys' paths.
    static std::vector<std::string> keysOf(const fs::path& file) {
        RegKey scratch("scratch");
        EXPECT_TRUE(loadHiveFile(file, scratch).ok) << file;
        std::vector<std::string> out;
        auto walk = [&](auto& self, const RegKey& k, const std::string& path) -> void {
            for (const auto& sub : k.subKeys()) {
                const std::string p = path.empty() ? sub->name() : path + "\\" + sub->name();
                out.push_back(p);
                self(self, *sub, p);
            }
        };
        walk(walk, scratch, "");
        return out;
    }

    fs::path dir;
};

TEST_F(Hives, SaveWritesTheKeysSubTreeAsANewHiveFile) {
    buildUserHive();
    HKEY vendor = nullptr;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Software\\Vendor", KEY_READ, &vendor), ERROR_SUCCESS);
    ASSERT_EQ(RegSaveKeyA(vendor, "C:\\temp\\vendor.hiv", nullptr), ERROR_SUCCESS);
    const fs::path file = dir / "drive_c" / "temp" / "vendor.hiv";
    ASSERT_TRUE(fs::exists(file));
    // Volatile keys never reach a file.
    EXPECT_EQ(keysOf(file), (std::vector<std::string>{"App", "App\\Recent"}));
    RegKey scratch("scratch");
    ASSERT_TRUE(loadHiveFile(file, scratch).ok);
    const auto path = scratch.findSubKey("App")->findValue("Path");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->data(), text::utf16ToBytes(u"C:\\App\\app.exe") + std::string(2, '\0'));

    struct Case {
        const char* file;
        LONG expected;
    };
    for (auto [name, expected] : {Case{"C:\\temp\\vendor.hiv", ERROR_ALREADY_EXISTS},
                                  Case{"C:\\missing\\vendor.hiv", ERROR_PATH_NOT_FOUND}})
        EXPECT_EQ(RegSaveKeyA(vendor, name, nullptr), expected) << name;
    EXPECT_EQ(RegSaveKeyA(vendor, nullptr, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(Hives, SavingAndReplacingNeedTheBackupAndRestorePrivilege) {
    RegistryOptions o = options();
    o.backupRestorePrivilege = false;
    install(o);
    buildUserHive();
    std::ofstream(dir / "drive_c" / "temp" / "new.hiv") << "WINE REGISTRY Version 2\n";
    EXPECT_EQ(RegSaveKeyA(HKEY_CURRENT_USER, "C:\\temp\\user.hiv", nullptr),
              ERROR_PRIVILEGE_NOT_HELD);
    EXPECT_EQ(RegReplaceKeyA(HKEY_CURRENT_USER, nullptr, "C:\\temp\\new.hiv", "C:\\temp\\old.hiv"),
              ERROR_PRIVILEGE_NOT_HELD);
    EXPECT_FALSE(fs::exists(dir / "drive_c" / "temp" / "user.hiv"));
    EXPECT_TRUE(reg->pendingReplacements().empty());
}

TEST_F(Hives, ReplacementWaitsForTheNextOpenThenSwapsTheContent) {
    buildUserHive();
    // The compact copy, as the defragmenter makes it, then a change after it was taken.
    ASSERT_EQ(RegSaveKeyA(HKEY_CURRENT_USER, "C:\\temp\\copy.hiv", nullptr), ERROR_SUCCESS);
    setString(create(HKEY_CURRENT_USER, "Software\\Vendor\\Later"), "v", "after the copy");
    ASSERT_EQ(RegReplaceKeyA(HKEY_CURRENT_USER, nullptr, "C:\\temp\\copy.hiv", "C:\\temp\\old.hiv"),
              ERROR_SUCCESS);
    // Nothing changes before the restart.
    EXPECT_TRUE(exists(HKEY_CURRENT_USER, "Software\\Vendor\\Later"));
    ASSERT_EQ(reg->pendingReplacements().size(), 1u);
    EXPECT_EQ(reg->pendingReplacements()[0].keyPath, "Registry\\User\\S-1-5-21-0-0-0-1000");

    // "Restart": a new registry on the same machine state; the machine loads its hive first.
    const fs::path userHive = dir / "user.reg";
    {
        auto lock = reg->lockForReading();
        ASSERT_TRUE(saveHiveFile(userHive, reg->currentUserKey(),
                                 {"\\Registry\\User\\S-1-5-21-0-0-0-1000", "win32"}));
    }
    install(options());
    {
        auto lock = reg->lockForWriting();
        ASSERT_TRUE(loadHiveFile(userHive, reg->currentUserKey()).ok);
    }
    HKEY before = nullptr;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Software\\Vendor\\Later", KEY_READ, &before), ERROR_SUCCESS);
    std::vector<std::string> dirty;
    reg->setChangeListener([&](const RegKey& k) { dirty.push_back(k.path()); });

    EXPECT_EQ(reg->applyPendingReplacements(), std::vector<std::string>{});
    EXPECT_FALSE(exists(HKEY_CURRENT_USER, "Software\\Vendor\\Later"));
    EXPECT_EQ(readString(HKEY_CURRENT_USER, "Software\\Vendor\\App", "Path"), "C:\\App\\app.exe");
    // The content it had went to the old file, the hive is marked for writing, old handles
    // see their keys gone.
    auto old = keysOf(dir / "drive_c" / "temp" / "old.hiv");
    EXPECT_NE(std::find(old.begin(), old.end(), "Software\\Vendor\\Later"), old.end());
    EXPECT_EQ(dirty, std::vector<std::string>{"Registry\\User\\S-1-5-21-0-0-0-1000"});
    DWORD n = 0;
    EXPECT_EQ(RegQueryInfoKeyA(before, nullptr, nullptr, nullptr, &n, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_KEY_DELETED);
    // Applied once only.
    EXPECT_TRUE(reg->pendingReplacements().empty());
    EXPECT_EQ(reg->applyPendingReplacements(), std::vector<std::string>{});
}

TEST_F(Hives, ReplaceRefusals) {
    buildUserHive();
    const fs::path garbage = dir / "drive_c" / "temp" / "garbage.hiv";
    std::ofstream(garbage) << "not a hive\n";
    ASSERT_EQ(RegSaveKeyA(HKEY_CURRENT_USER, "C:\\temp\\good.hiv", nullptr), ERROR_SUCCESS);
    struct Case {
        const char* subKey;
        const char* newFile;
        LONG expected;
    };
    const Case cases[] = {
        {nullptr, "C:\\temp\\absent.hiv", ERROR_FILE_NOT_FOUND},
        {nullptr, "C:\\temp\\garbage.hiv", ERROR_BADDB},
        {"Software\\Missing", "C:\\temp\\good.hiv", ERROR_FILE_NOT_FOUND},
        {"\\Software", "C:\\temp\\good.hiv", ERROR_BAD_PATHNAME},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RegReplaceKeyA(HKEY_CURRENT_USER, c.subKey, c.newFile, "C:\\temp\\old.hiv"),
                  c.expected)
            << c.newFile;
    EXPECT_TRUE(reg->pendingReplacements().empty());

    RegistryOptions noState = options();
    noState.stateFolder.clear();
    install(noState);
    EXPECT_EQ(RegReplaceKeyA(HKEY_CURRENT_USER, nullptr, "C:\\temp\\good.hiv", "C:\\temp\\o.hiv"),
              ERROR_NOT_SUPPORTED);
    install(options());
    reg->setReadOnly(true);
    EXPECT_EQ(RegReplaceKeyA(HKEY_CURRENT_USER, nullptr, "C:\\temp\\good.hiv", "C:\\temp\\o.hiv"),
              ERROR_ACCESS_DENIED);
}

TEST_F(Hives, AReplacementThatCannotBeAppliedIsReportedAndLeavesTheKeyAlone) {
    buildUserHive();
    ASSERT_EQ(RegSaveKeyA(HKEY_CURRENT_USER, "C:\\temp\\copy.hiv", nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegReplaceKeyA(HKEY_CURRENT_USER, "Software\\Vendor", "C:\\temp\\copy.hiv",
                             "C:\\nofolder\\old.hiv"),
              ERROR_SUCCESS);
    fs::remove(dir / "drive_c" / "temp" / "copy.hiv");
    auto errors = reg->applyPendingReplacements();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Registry\\User\\S-1-5-21-0-0-0-1000\\Software\\Vendor: ", 0), 0u)
        << errors[0];
    EXPECT_TRUE(exists(HKEY_CURRENT_USER, "Software\\Vendor\\App\\Recent"));
}

} // namespace
} // namespace lx::platform::testing
