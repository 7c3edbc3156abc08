/*
 * Tests TNVRegistryHive, which measures and compacts hives, together with TUserPrivileges, which
 * reads the user's token. CompactHives(true) only measures what the program's own writer would
 * make of each hive and leaves nothing behind. CompactHives(false) takes a restore point, writes
 * copies into the program's temp folder, registers them as pending replacements that take effect
 * when the machine is next opened, and asks through the scripted prompts whether to restart. The
 * tests sample the shutdown block reason and the enabled privileges during a run and after it, and
 * cover a missing privilege, cancelling, part failure and a temp folder that cannot be made.
 */
#include "DefragTestMachine.h"
#include "defrag/RegistryHive.h"
#include "defrag/UserPrivileges.h"
#include "platform/hive/HiveText.h"
#include "platform/text/Encoding.h"
#include "platform/win32/SecurityApi.h"
#include "platform/win32/UserApi.h"

#include <algorithm>
#include <set>

namespace lx::defrag::test {
namespace {

using common::PromptButton;

// Reads the whole file in binary, so that comparisons are byte for byte, padding included.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The enabled privileges of the process token, by name.
std::set<std::string> EnabledPrivileges() {
    HANDLE token = nullptr;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD needed = 0;
    // The first call only learns the buffer size the second call needs.
    GetTokenInformation(token, TokenPrivileges, nullptr, 0, &needed);
    std::vector<unsigned char> buffer(needed);
    EXPECT_TRUE(GetTokenInformation(token, TokenPrivileges, buffer.data(), needed, &needed));
    CloseHandle(token);
    std::set<std::string> names;
    const auto* held = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
    for (DWORD i = 0; i < held->PrivilegeCount; ++i) {
        // Privileges that are held but disabled are left out, which is how the tests see the
        // engine hand privileges back.
        if (!(held->Privileges[i].Attributes & SE_PRIVILEGE_ENABLED))
            continue;
        LUID luid = held->Privileges[i].Luid;
        char name[128];
        DWORD len = sizeof name;
        EXPECT_TRUE(LookupPrivilegeNameA(nullptr, &luid, name, &len));
        names.insert(name);
    }
    return names;
}

std::optional<std::string> BlockReason() {
    char16_t buf[256];
    DWORD len = 256;
    // A failed query is treated as no reason being registered.
    if (!ShutdownBlockReasonQuery(nullptr, buf, &len))
        return std::nullopt;
    return text::utf16ToUtf8(buf);
}

TEST_F(DefragTest, AnalysisMeasuresTheFilesAndLeavesNothingBehind) {
    Make();
    // Another program wrote the user's hive with blank lines and comments: gaps our writer drops.
    machine_.reset();
    const std::string written = ReadBytes(dir_ / "user.reg");
    std::string loose;
    // After every newline a comment line and a blank line are added, so the file grows while its
    // keys stay the same.
    for (char c : written) {
        loose += c;
        if (c == '\n')
            loose += ";; padding written by another program\n\n";
    }
    std::ofstream(dir_ / "user.reg", std::ios::binary | std::ios::trunc) << loose;
    Open();

    TNVRegistryHive engine;
    std::vector<std::pair<int, std::string>> progress;
    std::optional<std::string> reasonDuringWork;
    std::set<std::string> enabledDuringWork;
    // Index 0 arrives while the engine is mid-run, the one moment the test can see the block
    // reason and the privileges in force.
    engine.OnProgress = [&](int index, const std::string& text) {
        progress.emplace_back(index, text);
        if (index == 0) {
            reasonDuringWork = BlockReason();
            enabledDuringWork = EnabledPrivileges();
        }
    };
    // True asks for analysis only, so nothing may be replaced or prompted.
    ASSERT_TRUE(engine.CompactHives(true));

    ASSERT_EQ(engine.HiveCount(), 2);
    const THiveInfo user = engine.GetHiveInfo(0);
    const THiveInfo def = engine.GetHiveInfo(1);
    // The size now is the file on disk, padding included.
    EXPECT_EQ(user.sizeNow, static_cast<std::int64_t>(loose.size()));
    // What our writer makes of the same keys, measured, not estimated.
    EXPECT_LT(user.sizeAfter, user.sizeNow);
    // The measured result lands within 64 bytes of the unpadded file the writer produced before.
    EXPECT_NEAR(static_cast<double>(user.sizeAfter), static_cast<double>(written.size()), 64);
    // A hive this program wrote itself has (next to) nothing to gain.
    EXPECT_NEAR(static_cast<double>(def.sizeAfter), static_cast<double>(def.sizeNow), 64);
    EXPECT_EQ(engine.TotalSizeNow(), user.sizeNow + def.sizeNow);
    EXPECT_EQ(engine.TotalSizeAfter(), user.sizeAfter + def.sizeAfter);
    // One progress call per hive, by index and name, then one more past the last index reading
    // "Done".
    EXPECT_EQ(progress, (std::vector<std::pair<int, std::string>>{
                            {0, "s-1-5-21-0-0-0-1000"}, {1, ".default"}, {2, "Done"}}));

    EXPECT_EQ(reasonDuringWork, "Lumivex is compacting registry");
    EXPECT_TRUE(enabledDuringWork.count("SeBackupPrivilege") &&
                enabledDuringWork.count("SeRestorePrivilege") &&
                enabledDuringWork.count("SeShutdownPrivilege"));
    // Afterwards: no copy, no restore point, no replacement, no restart question, all given back.
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_TRUE(RestorePoints().empty());
    EXPECT_TRUE(machine_->registry().pendingReplacements().empty());
    EXPECT_TRUE(prompts_->MessageTexts().empty());
    EXPECT_EQ(BlockReason(), std::nullopt);
    EXPECT_FALSE(EnabledPrivileges().count("SeBackupPrivilege"));
    // The padded file is left as it was, byte for byte.
    EXPECT_EQ(ReadBytes(dir_ / "user.reg"), loose);
}

TEST_F(DefragTest, CompactionSchedulesTheCopiesInsideARestorePointAndOffersTheRestart) {
    Make();
    const std::string before = ReadBytes(dir_ / "user.reg");
    TNVRegistryHive engine;
    // Queues the answer to the restart question; Yes is what leads to the reboot request checked
    // below.
    prompts_->Press(PromptButton::Yes);
    ASSERT_TRUE(engine.CompactHives(false));

    const auto pending = machine_->registry().pendingReplacements();
    ASSERT_EQ(pending.size(), 2u);
    // Replacements are keyed by the registry path of the hive, here the user's SID.
    EXPECT_EQ(pending[0].keyPath, "Registry\\User\\S-1-5-21-0-0-0-1000");
    // Both the new file and the file that receives the old content are in the temp folder;
    // the new one is kept until the restart.
    EXPECT_EQ(fs::canonical(pending[0].newFile.parent_path()), fs::canonical(TempFolder()));
    EXPECT_EQ(pending[0].oldFile.parent_path(), pending[0].newFile.parent_path());
    EXPECT_TRUE(fs::exists(pending[0].newFile));
    // The hive file itself is not changed until the machine is opened again.
    EXPECT_EQ(ReadBytes(dir_ / "user.reg"), before);

    const auto points = RestorePoints();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].Description, "Before Registry Optimization");
    EXPECT_EQ(points[0].EventType, END_SYSTEM_CHANGE);
    // The restore point keeps its sequence number as text, so the engine's number is turned into a
    // string to compare.
    EXPECT_EQ(std::to_string(engine.RestorePointSequence()), points[0].SequenceNumber);

    ASSERT_EQ(prompts_->MessageTexts(),
              std::vector<std::string>{"You must restart system. Do you want to do that now?"});
    EXPECT_TRUE(platform::ShutdownState::requested());
    EXPECT_EQ(platform::ShutdownState::flags() & EWX_REBOOT, EWX_REBOOT);

    // The restart: the copies become the hives, every key and value is still there, and the
    // old files hold what the hives held before.
    machine_.reset();
    // Opening applies the pending replacements, after which none are left and the machine reports
    // no messages.
    Open();
    EXPECT_EQ(machine_->messages(), std::vector<std::string>{});
    EXPECT_TRUE(machine_->registry().pendingReplacements().empty());
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, "Software\\Vendor\\App\\Recent", "1"),
              "Документ 文件 🎉");
    EXPECT_EQ(GetString(HKEY_USERS, ".DEFAULT\\Control Panel\\Desktop", "Wallpaper"), "");
    platform::RegKey old("old");
    // The old file loads as a hive that still has Software, so it holds the user's previous
    // contents.
    ASSERT_TRUE(platform::loadHiveFile(pending[0].oldFile, old).ok);
    ASSERT_NE(old.findSubKey("Software"), nullptr);
}

TEST_F(DefragTest, APrivilegeNotHeldEndsTheRunBeforeAnythingIsTouched) {
    struct Case {
        std::string facts;
        std::string missing;
    };
    // Each facts line leaves out one of the three privileges the run needs, and the error names
    // exactly the one missing; the space after the comma in the third line still counts
    // SeRestorePrivilege.
    const Case cases[] = {
        {"administrator=0\n", "SeBackupPrivilege"},
        {"privileges=SeBackupPrivilege,SeShutdownPrivilege\n", "SeRestorePrivilege"},
        {"privileges=SeBackupPrivilege, SeRestorePrivilege\n", "SeShutdownPrivilege"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.facts);
        // Calling TearDown and SetUp by hand gives each case a fresh machine folder and a cleared
        // shutdown state inside one test.
        TearDown();
        SetUp();
        Make(platform::MachineArch::Win64, c.facts);
        prompts_->Clear();
        const std::string before = ReadBytes(dir_ / "user.reg");
        TNVRegistryHive engine;
        try {
            // The privilege check throws out of CompactHives instead of returning false.
            engine.CompactHives(false);
            ADD_FAILURE() << "no error";
        } catch (const EPrivilegeError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "The uNVPrivilege \"" + c.missing + "\" is not held by the user.");
        }
        // Nothing was written, begun or registered before the throw, and the privileges stay
        // disabled.
        EXPECT_TRUE(TempFiles().empty());
        EXPECT_TRUE(RestorePoints().empty());
        EXPECT_TRUE(machine_->registry().pendingReplacements().empty());
        EXPECT_EQ(ReadBytes(dir_ / "user.reg"), before);
        EXPECT_EQ(BlockReason(), std::nullopt);
        EXPECT_FALSE(EnabledPrivileges().count("SeBackupPrivilege"));
    }
}

TEST_F(DefragTest, ACancelledCompactionEndsItsRestorePointAndReportsNoDone) {
    struct Case {
        int cancelAt; // the hive index whose progress sets Cancelled; -1: before the run
        std::size_t replaced;
        bool restartAsked;
    };
    // Cancelling at hive 0 still lets that hive finish, so one replacement is made and the restart
    // is offered; cancelling before the run replaces nothing and asks nothing, yet the restore
    // point is still begun and ended.
    for (const Case c : {Case{0, 1, true}, Case{-1, 0, false}}) {
        SCOPED_TRACE(c.cancelAt);
        TearDown();
        SetUp();
        Make();
        prompts_->Clear();
        TNVRegistryHive engine;
        std::vector<std::string> texts;
        engine.Cancelled = c.cancelAt < 0;
        engine.OnProgress = [&](int index, const std::string& text) {
            texts.push_back(text);
            if (index == c.cancelAt)
                engine.Cancelled = true;
        };
        // No declines the restart, so no reboot is requested; in the case cancelled before the run
        // the answer is never used.
        prompts_->Press(PromptButton::No);
        // A cancelled run counts as success, and no "Done" is reported.
        EXPECT_TRUE(engine.CompactHives(false));
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Done"), 0);
        EXPECT_EQ(machine_->registry().pendingReplacements().size(), c.replaced);
        const auto points = RestorePoints();
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0].EventType, END_SYSTEM_CHANGE);
        EXPECT_EQ(prompts_->MessageTexts().size(), c.restartAsked ? 1u : 0u);
        EXPECT_FALSE(platform::ShutdownState::requested());
    }
}

TEST_F(DefragTest, APartlyFailedRunNamesTheFailedHiveAndStillOffersTheRestart) {
    Make();
    // A hive-list entry whose key the registry does not have, and one whose file goes away.
    fs::create_directories(dir_ / "drive_c/windows/system32/config");
    std::ofstream(dir_ / "drive_c/windows/system32/config/GHOST") << "x";
    std::ofstream(dir_ / "drive_c/windows/system32/config/SOFTWARE") << "x";
    // Gives SOFTWARE a key in the registry, unlike GHOST, which has a file but no key.
    SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", "v", "1");
    // The user's hive comes from the real list, through Z:.
    {
        std::string user = (dir_ / "user.reg").string();
        std::replace(user.begin(), user.end(), '/', '\\');
        SetHiveList({
            {"\\REGISTRY\\MACHINE\\GHOST",
             "\\Device\\HarddiskVolume1\\windows\\system32\\config\\GHOST"},
            {"\\REGISTRY\\MACHINE\\SOFTWARE",
             "\\Device\\HarddiskVolume1\\windows\\system32\\config\\SOFTWARE"},
            {"\\REGISTRY\\USER\\S-1-5-21-0-0-0-1000", "\\Device\\HarddiskVolume2" + user},
        });
    }
    TNVRegistryHive engine;
    // The list is built before the SOFTWARE file is removed, so that hive is listed and fails only
    // during compaction.
    ASSERT_EQ(engine.HiveCount(), 3);
    fs::remove(dir_ / "drive_c/windows/system32/config/SOFTWARE");
    // Ok answers the error message and Yes the restart question that follows it.
    prompts_->Press(PromptButton::Ok);
    prompts_->Press(PromptButton::Yes);
    EXPECT_FALSE(engine.CompactHives(false));

    const auto messages = prompts_->MessageTexts();
    ASSERT_EQ(messages.size(), 2u);
    // The heading is followed by "\r\r" and each failed hive by "\r\n", in list order; the Win64
    // machine shows the Sysnative path.
    EXPECT_EQ(messages[0], "Failed to optimize registry hives:\r\r"
                           "ghost: Saving failed: Unknown reason\r\n"
                           "software: the file C:\\windows\\Sysnative\\config\\SOFTWARE does not "
                           "exist\r\n");
    // One hive was replaced, so the restart is still offered after the failures.
    EXPECT_EQ(messages[1], "You must restart system. Do you want to do that now?");
    EXPECT_TRUE(platform::ShutdownState::requested());
    // Only the hive that worked is replaced.
    const auto pending = machine_->registry().pendingReplacements();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].keyPath, "Registry\\User\\S-1-5-21-0-0-0-1000");
    EXPECT_EQ(engine.ErrorList().size(), 2u);
}

TEST_F(DefragTest, ATempFolderThatCannotBeMadeFailsEveryHiveAndTouchesNone) {
    Make();
    fs::create_directories(TempFolder().parent_path());
    // A plain file in the folder's place makes creating the temp folder fail for every hive.
    std::ofstream(TempFolder()) << "a file where the folder should be";
    const std::string before = ReadBytes(dir_ / "user.reg");
    TNVRegistryHive engine;
    EXPECT_FALSE(engine.CompactHives(false));
    ASSERT_EQ(engine.ErrorList().size(), 2u);
    // Each error starts with the hive's name, and the user's hive comes first.
    EXPECT_TRUE(engine.ErrorList()[0].starts_with("s-1-5-21-0-0-0-1000: Cannot create the folder "))
        << engine.ErrorList()[0];
    EXPECT_TRUE(machine_->registry().pendingReplacements().empty());
    EXPECT_EQ(ReadBytes(dir_ / "user.reg"), before);
    // Nothing replaced: no restart question after the error message.
    EXPECT_EQ(prompts_->MessageTexts().size(), 1u);
    EXPECT_FALSE(platform::ShutdownState::requested());
}

TEST_F(DefragTest, TheTokenNamesTheMachinesUser) {
    // The facts file sets the user and computer names that the token should report.
    Make(platform::MachineArch::Win64, "userName=Irène\ncomputerName=DESK-01\n");
    TUserPrivileges privileges;
    EXPECT_EQ(privileges.Sid(), "S-1-5-21-0-0-0-1000");
    // UserName comes back in the ANSI code page and is converted before it is compared.
    EXPECT_EQ(text::ansiToUtf8(privileges.UserName()), "Irène");
    EXPECT_EQ(privileges.Domain(), "DESK-01");
    // The privilege name is matched without regard to case, and an unknown name throws instead of
    // returning false.
    EXPECT_TRUE(privileges.HasPrivilege("sebackupprivilege"));
    EXPECT_THROW(privileges.FindPrivilege("SeNoSuchPrivilege"), EPrivilegeError);
}

} // namespace
} // namespace lx::defrag::test
