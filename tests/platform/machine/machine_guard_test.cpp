// A machine among other programs and odd files: it never writes over another program's hive,
// notices Wine starting, refuses files that are not hives and keys nested too deep, saves no
// value it made up, and clears what a killed process of ours left.

#include "FakeWineServer.h"
#include "platform/hive/HiveSaveHook.h"
#include "platform/machine/Machine.h"
#include "platform/text/Encoding.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace lx::platform;
using namespace std::chrono_literals;

namespace {

// Returns the whole file as bytes; a missing file gives an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Truncates or creates the file, so each call replaces the previous content completely.
void spit(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// REG_SZ data as the registry layer stores it: UTF-16 bytes plus a NUL unit.
std::string sz(std::string_view text) {
    std::u16string w = lx::text::utf8ToUtf16(text);
    w.push_back(u'\0');
    return lx::text::utf16ToBytes(w);
}

// Creates the key path under root and sets the value name to "x". It returns the first failing
// code, so tests can expect a specific refusal such as ERROR_ACCESS_DENIED from either step.
LONG put(Machine& m, HKEY root, const std::string& path, const std::string& name) {
    HKEY h = nullptr;
    LONG rc = m.registry().createKey(root, path, {}, 0, KEY_ALL_ACCESS, &h, nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    rc = m.registry().setValue(h, name, REG_SZ, sz("x"));
    m.registry().closeKey(h);
    return rc;
}

// Substring match over every message the machine has collected, so tests need not depend on exact
// wording or order.
bool mentions(const Machine& m, const std::string& part) {
    for (const std::string& message : m.messages())
        if (message.find(part) != std::string::npos)
            return true;
    return false;
}

constexpr const char* kUserHeader =
    "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n"
    "\n#arch=win64\n";

class MachineGuard : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("lumivex-guard-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        std::string error;
        ASSERT_TRUE(Machine::create(dir_, MachineArch::Win64, error)) << error;
    }
    void TearDown() override {
        // Removes the save hook so that a lambda capturing this test's locals cannot run during a
        // later test.
        setHiveSaveHook({});
        fs::remove_all(dir_);
    }

    // A one-hour flush delay keeps background writes out of every test, so the hive files change
    // only on an explicit flush.
    std::unique_ptr<Machine> open() {
        MachineOptions options;
        options.makeCurrent = false;
        options.flushDelay = 1h;
        options.reloadCheck = 0ms;
        std::string error;
        auto m = Machine::open(dir_, options, error);
        EXPECT_TRUE(m) << error;
        return m;
    }

    fs::path dir_;
};

TEST_F(MachineGuard, AHiveAnotherProgramReplacesDuringOurWriteIsKept) {
    auto m = open();
    ASSERT_EQ(put(*m, HKEY_CURRENT_USER, "Software\\Ours", "v"), ERROR_SUCCESS);
    // A complete user hive with a key that ours does not have, so the test can tell whose file
    // survived.
    const std::string theirs = std::string(kUserHeader) + "\n[Software\\\\Theirs] 1700000000\n";
    // Between our flush of the new file and its rename, another program renames its own
    // complete file over the hive.
    setHiveSaveHook([&](HiveSaveStep step, const fs::path& temp) {
        // The hook sees the temporary file of every hive being saved; only the user.reg save
        // triggers the foreign rename.
        if (step == HiveSaveStep::BeforeRename &&
            temp.filename().string().find("user.reg") != std::string::npos) {
            spit(dir_ / "theirs.tmp", theirs);
            fs::rename(dir_ / "theirs.tmp", dir_ / "user.reg");
        }
        return true;
    });
    // The flush fails because the hive on disk is no longer the one the machine loaded. Their file
    // stays byte for byte, and the machine turns read-only.
    EXPECT_FALSE(m->flush());
    EXPECT_EQ(slurp(dir_ / "user.reg"), theirs);
    EXPECT_TRUE(m->readOnly());
    EXPECT_TRUE(mentions(*m, "changed on disk")) << testing::PrintToString(m->messages());
    // No temporary file of ours is left beside the hive.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

TEST_F(MachineGuard, WineStartingAfterTheMachineOpenedStopsTheNextChange) {
    auto m = open();
    ASSERT_FALSE(m->readOnly());
    ASSERT_EQ(put(*m, HKEY_CURRENT_USER, "Software\\Before", "v"), ERROR_SUCCESS);
    // Wine appears only after a successful write, so the check must run on each change and not
    // just at open.
    lx::test::FakeWineServer wine(dir_);
    EXPECT_EQ(put(*m, HKEY_CURRENT_USER, "Software\\During", "v"), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(m->readOnly());
    EXPECT_TRUE(mentions(*m, "Wine server")) << testing::PrintToString(m->messages());
    // Once Wine has ended the machine reads what it wrote and takes changes again.
    EXPECT_FALSE(m->resumeAfterWine());
    wine.Stop();
    EXPECT_TRUE(m->resumeAfterWine());
    EXPECT_EQ(put(*m, HKEY_CURRENT_USER, "Software\\After", "v"), ERROR_SUCCESS);
}

TEST_F(MachineGuard, HiveFilesThatAreNoRegularFilesAreRefusedAtOnce) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a link to an endless device",
         [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir_ / "user.reg");
        c.make(dir_ / "user.reg");
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        MachineOptions options;
        options.makeCurrent = false;
        EXPECT_FALSE(Machine::open(dir_, options, error)) << c.what;
        // Five seconds bounds the open, so a refusal that comes only after a hang or an endless
        // read still fails.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << c.what;
        EXPECT_NE(error.find("user.reg"), std::string::npos) << c.what << ": " << error;
    }
}

TEST_F(MachineGuard, HiveKeysDeeperThan512LevelsAreRefused) {
    // Builds a key path of the given depth, with escaped separators as the hive text uses them.
    // For example, 2 levels give "k\\\\k" in source, which is k\\k in the file.
    auto file = [](std::size_t levels) {
        std::string path;
        for (std::size_t i = 0; i < levels; ++i)
            path += (i ? "\\\\" : "") + std::string("k");
        return std::string(kUserHeader) + "\n[" + path + "] 1700000000\n\"v\"=\"x\"\n";
    };
    spit(dir_ / "user.reg", file(512));
    EXPECT_TRUE(open());
    spit(dir_ / "user.reg", file(513));
    std::string error;
    EXPECT_FALSE(Machine::open(dir_, {}, error));
    EXPECT_NE(error.find("deeper than 512"), std::string::npos) << error;
    EXPECT_NE(error.find("user.reg:6"), std::string::npos) << error;
    // A program may not make one either.
    spit(dir_ / "user.reg", file(512));
    auto m = open();
    ASSERT_TRUE(m);
    std::string deep;
    // Registry API paths use single backslashes; 513 levels is one beyond the accepted limit.
    for (int i = 0; i < 513; ++i)
        deep += (i ? "\\" : "") + std::string("k");
    EXPECT_NE(put(*m, HKEY_CURRENT_USER, deep, "v"), ERROR_SUCCESS);
}

TEST_F(MachineGuard, AWinePrefixsStoredHiveListKeyIsSavedWithoutOurValues) {
    // Wine stores the hivelist key (it is volatile only on Windows).
    std::ofstream(dir_ / "system.reg", std::ios::app)
        << "\n[System\\\\CurrentControlSet\\\\Control\\\\hivelist] 1700000000\n";
    auto m = open();
    HKEY h = nullptr;
    ASSERT_EQ(m->registry().openKey(HKEY_LOCAL_MACHINE,
                                    "System\\CurrentControlSet\\Control\\hivelist", 0, KEY_READ,
                                    &h),
              ERROR_SUCCESS);
    DWORD type = 0;
    // The machine fills hivelist with its own REG_SZ entries even though the file stored the key
    // empty.
    EXPECT_EQ(m->registry().queryValue(h, "\\REGISTRY\\USER\\S-1-5-21-0-0-0-1000",
                                       [&](const RegValue& v) {
                                           type = v.type();
                                           return ERROR_SUCCESS;
                                       }),
              ERROR_SUCCESS);
    m->registry().closeKey(h);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // A change to HKEY_LOCAL_MACHINE makes flush actually rewrite system.reg.
    ASSERT_EQ(put(*m, HKEY_LOCAL_MACHINE, "Software\\Changed", "v"), ERROR_SUCCESS);
    ASSERT_TRUE(m->flush());
    const std::string saved = slurp(dir_ / "system.reg");
    // The key as the file had it, time included; none of our values.
    EXPECT_NE(saved.find("[System\\\\CurrentControlSet\\\\Control\\\\hivelist] 1700000000\n"),
              std::string::npos);
    // The values the machine added in memory must not be written into the file.
    EXPECT_EQ(saved.find("REGISTRY\\\\USER"), std::string::npos) << saved;
}

TEST_F(MachineGuard, WhatAKilledProcessLeftIsRemovedAtTheNextOpen) {
    // A child that exits at once and is reaped gives a process id with no running process behind
    // it.
    const pid_t dead = ::fork();
    if (dead == 0)
        ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const std::string deadPid = std::to_string(dead), livePid = std::to_string(::getpid());
    const fs::path restore = dir_ / ".lumivex/restore";
    fs::create_directories(restore / (".partial-" + deadPid + "-0"));
    fs::create_directories(restore / (".partial-" + livePid + "-0"));
    spit(restore / (".partial-" + deadPid + "-0") / "system.reg", "x");
    // Temporary files are named "." + hive + "." + pid + "." + counter + ".tmp" beside the hive.
    // Only files of a dead process that match this name in the machine folder are removed; the
    // bool tells whether a file must survive.
    const std::vector<std::pair<fs::path, bool>> files = {
        {dir_ / (".system.reg." + deadPid + ".3.tmp"), false},
        {dir_ / (".user.reg." + deadPid + ".0.tmp"), false},
        {dir_ / (".user.reg." + livePid + ".0.tmp"), true},           // a process still writing
        {dir_ / (".other.reg." + deadPid + ".0.tmp"), true},          // not a name of ours
        {dir_ / ("drive_c/.system.reg." + deadPid + ".0.tmp"), true}, // not beside the hive
    };
    for (const auto& [file, kept] : files)
        spit(file, "x");
    auto m = open();
    for (const auto& [file, kept] : files)
        EXPECT_EQ(fs::exists(file), kept) << file;
    // Partial restore folders follow the same rule: the dead process's folder goes, while the live
    // process's folder stays.
    EXPECT_FALSE(fs::exists(restore / (".partial-" + deadPid + "-0")));
    EXPECT_TRUE(fs::exists(restore / (".partial-" + livePid + "-0")));
}

} // namespace
