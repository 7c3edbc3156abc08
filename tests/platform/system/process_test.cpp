#include "platform/system/CommandLine.h"
#include "platform/system/HostProcess.h"
#include "platform/system/ShutdownState.h"
#include "platform/system/TestSystem.h"
#include "platform/win32/KernelApi.h"
#include "platform/win32/SystemApi.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/file.h>
#include <thread>

namespace lx::platform::test {
namespace {

TEST(CommandLines, SplitWithWindowsRules) {
    struct Case {
        const char* line;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {R"("C:\Program Files\App\un.exe" /S /D="C:\x y")",
         {R"(C:\Program Files\App\un.exe)", "/S", "/D=C:\\x y"}},
        {R"(C:\dir\prog.exe a b)", {R"(C:\dir\prog.exe)", "a", "b"}},
        {R"(p "a b" c)", {"p", "a b", "c"}},
        {R"(p a\\\"b)", {"p", R"(a\"b)"}},
        {R"(p a\\"b c")", {"p", R"(a\b c)"}},
        {R"(p a\b\c)", {"p", R"(a\b\c)"}},
        {R"(p "a""b")", {"p", R"(a"b)"}},
        {R"(C:\dir\ "x")", {R"(C:\dir\)", "x"}},
        {"  p\t\tq  ", {"p", "q"}},
        {R"(p "")", {"p", ""}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitCommandLine(c.line), c.args) << c.line;
}

// Fake host programs that write their arguments (and WINEPREFIX) to a file and exit with the
// code in EXIT_CODE of their environment, so no real Wine, browser or editor is started.
class Launching : public ::testing::Test {
protected:
    void SetUp() override {
        bin_ = sys_.root() / "host-bin";
        std::filesystem::create_directories(bin_);
        record_ = sys_.root() / "record.txt";
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", bin_.c_str(), 1);
        setenv("LX_TEST_RECORD", record_.c_str(), 1);
        setCompanionProgramFolder(bin_);
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        unsetenv("LX_TEST_RECORD");
        setCompanionProgramFolder(std::nullopt);
    }
    void fake(const std::string& name, int exitCode = 0) {
        const auto p = bin_ / name;
        std::ofstream(p) << "#!/bin/sh\n"
                            "{ printf '%s\\n' \"${0##*/}\" \"$@\"; "
                            "printf 'WINEPREFIX=%s\\n' \"$WINEPREFIX\"; } > \"$LX_TEST_RECORD\"\n"
                            "exit "
                         << exitCode << "\n";
        std::filesystem::permissions(p, std::filesystem::perms::owner_all);
    }
    // Lines the fake program recorded (waits a little for a program started without a handle).
    std::vector<std::string> recorded() {
        for (int i = 0; i < 200 && !std::filesystem::exists(record_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(record_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    TestSystem sys_;
    std::filesystem::path bin_;
    std::filesystem::path record_;
    std::string oldPath_;
};

TEST_F(Launching, WindowsProgramsRunUnderWineAndCanBeWaitedFor) {
    fake("wine", 3);
    sys_.file("Program Files/Old App/uninst.exe");
    char commandLine[] = R"(C:\Program Files\Old App\uninst.exe /S "/D=C:\Program Files\Old App")";
    STARTUPINFOA si;
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &si, &pi));
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 3u);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(recorded(),
              (std::vector<std::string>{"wine", R"(C:\Program Files\Old App\uninst.exe)", "/S",
                                        R"(/D=C:\Program Files\Old App)",
                                        "WINEPREFIX=" + sys_.root().string()}));
}

TEST_F(Launching, MissingProgramsAndMissingWineFailLikeWindows) {
    fake("wine");
    char missing[] = R"(C:\Program Files\Gone\uninst.exe /S)";
    PROCESS_INFORMATION pi;
    EXPECT_FALSE(CreateProcessA(nullptr, missing, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                nullptr, &pi));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(
        ShellExecuteA(nullptr, "open", "C:\\nothing\\here.exe", nullptr, nullptr, SW_SHOWNORMAL),
        reinterpret_cast<HINSTANCE>(SE_ERR_PNF));
    EXPECT_EQ(ShellExecuteA(nullptr, "open", "C:\\here.exe", nullptr, nullptr, SW_SHOWNORMAL),
              reinterpret_cast<HINSTANCE>(SE_ERR_FNF));

    std::filesystem::remove(bin_ / "wine");
    sys_.file("app.exe");
    char present[] = R"(C:\app.exe)";
    EXPECT_FALSE(CreateProcessA(nullptr, present, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                nullptr, &pi));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_LE(reinterpret_cast<std::uintptr_t>(
                  ShellExecuteA(nullptr, "open", "C:\\app.exe", nullptr, nullptr, SW_SHOWNORMAL)),
              32u);
}

TEST_F(Launching, RegeditStartsTheMachinesEditor) {
    fake("lumivex-regedit");
    const auto result =
        ShellExecuteA(nullptr, "open", "regedit.exe", nullptr, nullptr, SW_SHOWNORMAL);
    EXPECT_GT(reinterpret_cast<std::uintptr_t>(result), 32u);
    EXPECT_EQ(recorded(), (std::vector<std::string>{"lumivex-regedit", "--machine",
                                                    sys_.root().string(), "WINEPREFIX="}));
}

TEST_F(Launching, UrlsDocumentsAndFoldersOpenOnTheHost) {
    fake("xdg-open");
    const char* url = "https://example.org/search?q=a b&x=\"1\"";
    EXPECT_GT(reinterpret_cast<std::uintptr_t>(
                  ShellExecuteA(nullptr, "open", url, nullptr, nullptr, SW_SHOWNORMAL)),
              32u);
    EXPECT_EQ(recorded(), (std::vector<std::string>{"xdg-open", url, "WINEPREFIX="}));

    std::filesystem::remove(record_);
    sys_.file("Program Files/Nordavin/Lumivex/Help/lumivex.chm");
    EXPECT_GT(reinterpret_cast<std::uintptr_t>(ShellExecuteA(
                  nullptr, "Open", "C:\\Program Files\\Nordavin\\Lumivex\\Help\\lumivex.chm",
                  nullptr, nullptr, SW_SHOWDEFAULT)),
              32u);
    EXPECT_EQ(recorded(),
              (std::vector<std::string>{
                  "xdg-open",
                  (sys_.root() / "dosdevices/c:/Program Files/Nordavin/Lumivex/Help/lumivex.chm")
                      .string(),
                  "WINEPREFIX="}));

    std::filesystem::remove(bin_ / "xdg-open");
    EXPECT_EQ(ShellExecuteA(nullptr, "explore", "C:\\windows", nullptr, nullptr, SW_SHOWNORMAL),
              reinterpret_cast<HINSTANCE>(SE_ERR_NOASSOC));
}

TEST(Mutexes, SecondCreationAndOtherProcessesSeeTheLock) {
    TestSystem sys;
    HANDLE first = CreateMutexA(nullptr, TRUE, "Lumivex");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_TRUE(std::filesystem::exists(sys.root() / ".lumivex" / "Lumivex.lock"));
    HANDLE second = CreateMutexA(nullptr, TRUE, "Lumivex");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

    // Owned by this thread: another thread waits in vain until it is released.
    DWORD otherWait = 0;
    std::thread([&] { otherWait = WaitForSingleObject(second, 50); }).join();
    EXPECT_EQ(otherWait, WAIT_TIMEOUT);
    std::thread([&] {
        EXPECT_FALSE(ReleaseMutex(first));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    }).join();
    EXPECT_TRUE(ReleaseMutex(first));
    std::thread([&] {
        otherWait = WaitForSingleObject(second, 1000);
        ReleaseMutex(second);
    }).join();
    EXPECT_EQ(otherWait, WAIT_OBJECT_0);
    CloseHandle(second);
    CloseHandle(first);

    // Another process holding the lock file (an flock on another open of it).
    const auto lockFile = sys.root() / ".lumivex" / "Other.lock";
    const int fd = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    HANDLE other = CreateMutexA(nullptr, TRUE, "Other");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(WaitForSingleObject(other, 20), WAIT_TIMEOUT);
    close(fd); // the other process ends
    EXPECT_EQ(WaitForSingleObject(other, 0), WAIT_OBJECT_0);
    ReleaseMutex(other);
    CloseHandle(other);
}

TEST(Shutdown, RestartIsRecordedForTheProgramAndTheMachine) {
    TestSystem sys;
    ShutdownState::clear();
    ASSERT_TRUE(ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0));
    EXPECT_TRUE(ShutdownState::requested());
    EXPECT_EQ(ShutdownState::flags(), EWX_REBOOT | EWX_FORCE);
    std::ifstream marker(ShutdownState::markerFile(sys.root()));
    std::string text;
    marker >> text;
    EXPECT_EQ(text, "0x6");
    ShutdownState::clear();
}

} // namespace
} // namespace lx::platform::test
