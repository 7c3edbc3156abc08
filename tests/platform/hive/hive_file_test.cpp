// Hive files on disk: loading, atomic replacement, change stamps, and real Wine prefixes.

#include "HiveTestUtil.h"
#include "platform/hive/HiveSaveHook.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lx::platform {
namespace {

using namespace testing;

const HiveHeader kMachine{"REGISTRY\\Machine", "win64"};

std::vector<std::string> folderNames(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

RegKey& sampleTree(RegKey& mount, std::u16string_view text) {
    RegKey& k = mount.addSubKey("Software").addSubKey("App");
    k.lastWrite = fileTimeFromUnix(1700000000);
    k.setValue("Text", REG_SZ, sz(text));
    return k;
}

class HiveFileTest : public ::testing::Test {
protected:
    void TearDown() override { setHiveSaveHook({}); }
    TempDir dir;
    std::filesystem::path hivePath() const { return dir.path() / "system.reg"; }
};

TEST_F(HiveFileTest, SavesLoadsAndStampsTheFile) {
    EXPECT_EQ(fileStampOf(hivePath()), FileStamp{});
    RegKey mount("Machine");
    sampleTree(mount, u"first");
    std::string error;
    ASSERT_TRUE(saveHiveFile(hivePath(), mount, kMachine, &error)) << error;
    EXPECT_EQ(readFile(hivePath()), saveHiveText(mount, kMachine));
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"system.reg"});

    FileStamp first = fileStampOf(hivePath());
    EXPECT_EQ(first.size, std::filesystem::file_size(hivePath()));
    EXPECT_NE(first.inode, 0u);

    RegKey back("Machine");
    HiveLoadResult r = loadHiveFile(hivePath(), back);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.header.relativeTo, kMachine.relativeTo);
    EXPECT_EQ(findPath(back, "Software\\App")->findValue("Text")->data(), sz(u"first"));

    // Another save is another file: the stamp changes even within the same second.
    sampleTree(mount, u"second");
    ASSERT_TRUE(saveHiveFile(hivePath(), mount, kMachine));
    EXPECT_NE(fileStampOf(hivePath()), first);
    EXPECT_EQ(fileStampOf(hivePath()), fileStampOf(hivePath()));
}

TEST_F(HiveFileTest, MissingOrUnreadableFilesAreErrors) {
    RegKey mount("Machine");
    mount.setValue("kept", REG_SZ, sz(u"x"));
    HiveLoadResult r = loadHiveFile(dir.path() / "absent.reg", mount);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.rfind((dir.path() / "absent.reg").string() + ":0: cannot open", 0), 0u)
        << r.error;

    writeFile(hivePath(), "");
    r = loadHiveFile(hivePath(), mount);
    EXPECT_EQ(r.error, hivePath().string() + ":1: Not a registry file");
    EXPECT_EQ(mount.values().size(), 1u);

    std::string error;
    EXPECT_FALSE(
        saveHiveFile(dir.path() / "no-such-folder" / "system.reg", mount, kMachine, &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(HiveFileTest, AFailedSaveLeavesTheOldFileAndNoTemporaryFile) {
    RegKey mount("Machine");
    sampleTree(mount, u"old");
    ASSERT_TRUE(saveHiveFile(hivePath(), mount, kMachine));
    const std::string old = readFile(hivePath());
    sampleTree(mount, u"new");

    for (HiveSaveStep failAt : {HiveSaveStep::Written, HiveSaveStep::BeforeRename}) {
        std::filesystem::path seenTemp;
        setHiveSaveHook([&](HiveSaveStep step, const std::filesystem::path& temp) {
            seenTemp = temp;
            // The new text is complete in the temporary file, beside the hive.
            EXPECT_EQ(temp.parent_path(), dir.path());
            return step != failAt;
        });
        std::string error;
        EXPECT_FALSE(saveHiveFile(hivePath(), mount, kMachine, &error));
        EXPECT_NE(error.find("interrupted"), std::string::npos) << error;
        EXPECT_FALSE(seenTemp.empty());
        EXPECT_EQ(readFile(hivePath()), old);
        EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"system.reg"});
    }
}

TEST_F(HiveFileTest, ACrashBeforeTheRenameLeavesTheOldHive) {
    RegKey mount("Machine");
    sampleTree(mount, u"old");
    ASSERT_TRUE(saveHiveFile(hivePath(), mount, kMachine));
    const std::string old = readFile(hivePath());
    sampleTree(mount, u"new");

    // The process dies right before the rename, with the new text flushed to the temp file.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setHiveSaveHook([](HiveSaveStep step, const std::filesystem::path&) {
            if (step == HiveSaveStep::BeforeRename)
                _exit(0);
            return true;
        });
        saveHiveFile(hivePath(), mount, kMachine);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(readFile(hivePath()), old);
    std::vector<std::string> names = folderNames(dir.path());
    ASSERT_EQ(names.size(), 2u);
    const std::string& stray = names[0];
    EXPECT_EQ(stray.rfind(".system.reg.", 0), 0u) << stray; // hidden, never taken for a hive
    EXPECT_EQ(stray.substr(stray.size() - 4), ".tmp");
    EXPECT_EQ(readFile(dir.path() / stray), saveHiveText(mount, kMachine));

    RegKey back("Machine");
    ASSERT_TRUE(loadHiveFile(hivePath(), back).ok);
    EXPECT_EQ(findPath(back, "Software\\App")->findValue("Text")->data(), sz(u"old"));
    // The next save goes through regardless of the leftover.
    ASSERT_TRUE(saveHiveFile(hivePath(), mount, kMachine));
    EXPECT_EQ(readFile(hivePath()), saveHiveText(mount, kMachine));
}

TEST_F(HiveFileTest, ASymlinkedHiveStaysALink) {
    std::filesystem::create_directories(dir.path() / "real");
    RegKey mount("Machine");
    sampleTree(mount, u"via link");
    ASSERT_TRUE(saveHiveFile(dir.path() / "real" / "system.reg", mount, kMachine));
    std::filesystem::create_symlink("real/system.reg", hivePath());
    sampleTree(mount, u"changed");
    ASSERT_TRUE(saveHiveFile(hivePath(), mount, kMachine));
    EXPECT_TRUE(std::filesystem::is_symlink(hivePath()));
    EXPECT_EQ(readFile(dir.path() / "real" / "system.reg"), saveHiveText(mount, kMachine));
}

TEST_F(HiveFileTest, LargeFilesLoadAcrossReleasedPages) {
    // Well past the step at which the reader hands parsed pages of the mapping back.
    RegKey mount("Machine");
    for (int k = 0; k < 6000; ++k) {
        RegKey& key = mount.addSubKey("Key" + std::to_string(k));
        key.lastWrite = fileTimeFromUnix(1700000000 + k);
        for (int v = 0; v < 30; ++v)
            key.setValue("Value" + std::to_string(v), REG_SZ,
                         sz(u"C:\\Program Files\\Some Vendor\\Some Product\\" +
                            text::utf8ToUtf16(std::to_string(k * 31 + v)) + u".dll"));
    }
    ASSERT_TRUE(saveHiveFile(hivePath(), mount, kMachine));
    ASSERT_GT(std::filesystem::file_size(hivePath()), 9u << 20);
    RegKey back("Machine");
    HiveLoadResult r = loadHiveFile(hivePath(), back);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(saveHiveText(back, r.header), readFile(hivePath()));
}

// Opt-in: LUMIVEX_WINE_PREFIX=<prefix made by wineboot> checks Wine's own files.
TEST(WinePrefix, HivesSaveBackByteForByte) {
    const char* prefix = std::getenv("LUMIVEX_WINE_PREFIX");
    if (!prefix)
        GTEST_SKIP() << "set LUMIVEX_WINE_PREFIX to a Wine prefix to run";
    for (const char* name : {"system.reg", "user.reg", "userdef.reg"}) {
        SCOPED_TRACE(name);
        std::filesystem::path file = std::filesystem::path(prefix) / name;
        RegKey mount("Mount");
        HiveLoadResult r = loadHiveFile(file, mount);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(saveHiveText(mount, r.header) == readFile(file));
    }
}

} // namespace
} // namespace lx::platform
