// Links Wine writes (WScript.Shell's CreateShortcut in a fresh prefix) read to the target they
// were made for. Skipped without Wine; LUMIVEX_WINE_PREFIX names a prefix to reuse.

#include "platform/files/FileSystem.h"
#include "platform/system/HostProcess.h"
#include "platform/system/ShellLink.h"
#include "platform/text/Encoding.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace lx::platform::test {
namespace {

bool runWine(const std::string& program, std::vector<std::string> args, const fs::path& prefix,
             std::chrono::seconds limit) {
    const auto path = findHostProgram(program);
    if (!path)
        return false;
    SpawnRequest request;
    request.argv = {path->string()};
    request.argv.insert(request.argv.end(), args.begin(), args.end());
    request.setEnv = {{"WINEPREFIX", prefix.string()}, {"WINEDEBUG", "-all"}};
    int error = 0;
    const auto process = spawnHost(request, error);
    if (!process)
        return false;
    ProcessObject::watch(process);
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!process->exited() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!process->exited())
        process->terminate(1);
    return process->exited() && process->exitCode() == 0;
}

TEST(ShellLinkWineTest, LinksWineWritesReadToTheirTargets) {
    if (!findHostProgram("wine"))
        GTEST_SKIP() << "wine is not installed";
    const char* reuse = std::getenv("LUMIVEX_WINE_PREFIX");
    const fs::path prefix =
        reuse && *reuse ? fs::path(reuse)
                        : fs::temp_directory_path() / ("lx-lnk-wine-" + std::to_string(getpid()));
    // A prefix made here goes at the end, however the test ends.
    struct Cleanup {
        fs::path dir;
        ~Cleanup() {
            std::error_code ec;
            if (!dir.empty())
                fs::remove_all(dir, ec);
        }
    } cleanup{reuse && *reuse ? fs::path() : prefix};
    if (!fs::exists(prefix / "system.reg")) {
        // wineboot's exit code says little: the hives it leaves decide.
        runWine("wineboot", {"-i"}, prefix, std::chrono::seconds(300));
        runWine("wineserver", {"-w"}, prefix, std::chrono::seconds(60));
        ASSERT_TRUE(fs::exists(prefix / "system.reg")) << "wineboot made no prefix";
    }
    const fs::path folder = prefix / "drive_c" / "lxlinks";
    fs::remove_all(folder);
    fs::create_directories(folder);

    struct Case {
        const char* link;
        const char* target;
    };
    const Case cases[] = {
        {"local", "C:\\windows\\notepad.exe"},
        {"missing", "C:\\Program Files\\Gone App\\gone.exe"},
    };
    // The script is ASCII: other characters are spelled with ChrW, so that no code page of
    // Wine's script reader stands between the name and the link.
    std::string script = "Set sh = CreateObject(\"WScript.Shell\")\r\n";
    const auto literal = [](const std::string& utf8) {
        std::string out = "\"";
        for (char16_t c : text::utf8ToUtf16(utf8))
            out += c < 0x80 ? std::string(1, static_cast<char>(c))
                            : "\" & ChrW(" + std::to_string(c) + ") & \"";
        return out + "\"";
    };
    for (const Case& c : cases)
        script += std::string("Set s = sh.CreateShortcut(\"C:\\lxlinks\\") + c.link +
                  ".lnk\")\r\ns.TargetPath = " + literal(c.target) + "\r\ns.Save\r\n";
    std::ofstream(folder / "make.vbs", std::ios::binary) << script;
    // wscript's exit code is not reliable under Wine; the links it wrote are what counts.
    runWine("wine", {"wscript", "C:\\lxlinks\\make.vbs"}, prefix, std::chrono::seconds(120));
    runWine("wineserver", {"-w"}, prefix, std::chrono::seconds(60));

    auto files = std::make_shared<FileSystem>(prefix, MachineArch::Win64);
    FileSystem::setCurrent(files);
    for (const Case& c : cases) {
        ShellLink link;
        ASSERT_EQ(link.Load((std::string("C:\\lxlinks\\") + c.link + ".lnk").c_str()), S_OK)
            << c.link;
        char buffer[261];
        link.GetPath(buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer), c.target) << c.link;
    }
    FileSystem::setCurrent(nullptr);
}

} // namespace
} // namespace lx::platform::test
