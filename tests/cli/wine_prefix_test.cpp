// A Wine prefix made by wineboot, scanned as a user's prefix would be: every problem names a
// file that neither the prefix nor the Wine installation holds. Skipped without Wine.
#include "Common/ScanState.h"
#include "cli/Cli.h"
#include "platform/system/HostProcess.h"
#include "platform/system/MachineFacts.h"
#include "platform/system/WineFonts.h"
#include "platform/text/Encoding.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs a host program with WINEPREFIX set and waits up to `limit` for it.
bool runWine(const std::string& program, std::vector<std::string> args, const fs::path& prefix,
             std::chrono::seconds limit) {
    const auto path = lx::platform::findHostProgram(program);
    if (!path)
        return false;
    lx::platform::SpawnRequest request;
    request.argv = {path->string()};
    request.argv.insert(request.argv.end(), args.begin(), args.end());
    request.setEnv = {{"WINEPREFIX", prefix.string()}, {"WINEDEBUG", "-all"}};
    int error = 0;
    const auto process = lx::platform::spawnHost(request, error);
    if (!process)
        return false;
    lx::platform::ProcessObject::watch(process);
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!process->exited() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!process->exited())
        process->terminate(1);
    return process->exited() && process->exitCode() == 0;
}

// A file of that name (any letter case) in one of the folders.
bool inAnyFolder(const std::string& name, const std::vector<fs::path>& folders) {
    for (const fs::path& folder : folders) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (lx::text::equalsNoCase(it->path().filename().string(), name))
                return true;
    }
    return false;
}

// The host file a "C:\..." path names in the prefix, matching names ignoring case.
bool onDriveC(const fs::path& prefix, const std::string& winPath) {
    if (winPath.size() < 3 || lx::text::asciiUpper(winPath.substr(0, 3)) != "C:\\")
        return false;
    fs::path cur = prefix / "drive_c";
    std::istringstream parts(winPath.substr(3));
    std::string part;
    while (std::getline(parts, part, '\\')) {
        if (part.empty())
            continue;
        bool found = false;
        std::error_code ec;
        for (fs::directory_iterator it(cur, ec), end; !ec && it != end; it.increment(ec))
            if (lx::text::equalsNoCase(it->path().filename().string(), part)) {
                cur = it->path();
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    return true;
}

TEST(WinePrefix, ReportsOnlyFilesNeitherThePrefixNorWineHolds) {
    if (!lx::platform::findHostProgram("wine") || !lx::platform::findHostProgram("wineboot"))
        GTEST_SKIP() << "Wine is not installed";
    const fs::path prefix =
        fs::temp_directory_path() / ("lumivex-wine-" + std::to_string(::getpid())) / "prefix";
    fs::remove_all(prefix.parent_path());
    fs::create_directories(prefix.parent_path());
    // A Wine without its 32-bit half makes the prefix and then fails on a 32-bit program, so
    // wineboot's exit code says little: the hives it leaves decide.
    runWine("wineboot", {"-i"}, prefix, std::chrono::seconds(300));
    // The scan opens a prefix whose server still runs read-only; wait for it to end.
    runWine("wineserver", {"-w"}, prefix, std::chrono::seconds(60));
    ASSERT_TRUE(fs::exists(prefix / "system.reg") && fs::exists(prefix / "user.reg"))
        << "wineboot made no prefix";

    std::ostringstream out, err;
    lx::cli::Console io{out, err, [](const std::string&) { return false; }};
    const int rc = lx::cli::runCli({"--machine", prefix.string(), "scan"}, io);
    EXPECT_TRUE(rc == 0 || rc == 1) << err.str();

    std::vector<fs::path> fonts = {prefix / "drive_c" / "windows" / "Fonts"};
    for (const std::string& f : lx::platform::wineFontFolders(prefix, {}))
        fonts.emplace_back(f);
    std::set<std::tuple<int, std::string, std::string>> seen;
    auto& problems = lx::common::ScanProblems();
    for (std::size_t i = 0; i < problems.Count(); ++i) {
        const auto* p = problems.At(i);
        const std::string what = std::to_string(p->SectionId) + " " + p->KeyPath + " [" +
                                 p->ValueName + "] = " + p->ValueData;
        // A key both views share is listed once.
        EXPECT_TRUE(seen.insert({p->SectionId, p->KeyPath, p->ValueName}).second) << what;
        if (p->SectionId == 5 && p->ValueData.find('\\') == std::string::npos) {
            EXPECT_FALSE(inAnyFolder(p->ValueData, fonts)) << what;
        } else {
            EXPECT_FALSE(onDriveC(prefix, p->ValueData)) << what;
            EXPECT_EQ(lx::text::asciiUpper(p->ValueData.substr(0, 3)), "C:\\") << what;
        }
        std::cout << "remaining: " << what << "\n";
    }
    fs::remove_all(prefix.parent_path());
}

} // namespace
