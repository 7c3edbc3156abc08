// The version-resource reader and the BHO manager, timed (run by hand, never by ctest):
//  - version information (size, block, fixed information, translations, three strings) of
//    1,000 PE files our writer made, half i386 and half AMD64 (goal: under 1 s), and of every
//    module of the Wine installation when one is found;
//  - the BHO list of a scale-30 demo machine: the enumerator alone, and the BHO Manager page
//    offscreen from its creation to its last row (goal: under 0.5 s).
//
//   bho_timing [--scale N] [--machine DIR] [--files N]

#include "BHOManager/BhoObjects.h"
#include "BHOManager/VerInfo.h"
#include "BHOManager/ui/BHOManagerFrame.h"
#include "BHOManager/ui/BhoPages.h"
#include "BenchDemoMachine.h"
#include "Common/NotifyDispatcher.h"
#include "Common/ScanNotify.h"
#include "Common/ScriptedPromptService.h"
#include "platform/demo/PeFileWriter.h"
#include "platform/files/FileSystem.h"
#include "platform/system/HostProcess.h"
#include "shell/ui/ActiveFrame.h"
#include "shell/ui/LumivexSession.h"

#include <QApplication>
#include <QTableWidget>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using lx::platform::demo::PeFileOptions;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Reads what the BHO manager reads of each file; returns how many had version information.
int readAll(const std::vector<std::string>& paths) {
    int withVersion = 0;
    for (const std::string& path : paths) {
        const lx::bho::TNVLXVerInfo info(path);
        if (!info.HasVersionInfo())
            continue;
        ++withVersion;
        for (int i = 0; i < info.TranslationCount(); ++i) {
            const std::string t = info.TranslationString(i);
            (void)info.StringValue(t, "FileVersion");
            (void)info.StringValue(t, "CompanyName");
            (void)info.StringValue(t, "Comments");
        }
    }
    return withVersion;
}

// A machine folder of its own: C: holds the generated files, W: (when given) a host folder.
fs::path makeFileMachine(int files, const fs::path& wineModules, std::vector<std::string>& made,
                         std::vector<std::string>& wine) {
    const fs::path root =
        fs::temp_directory_path() / ("lumivex-pe-timing-" + std::to_string(::getpid()));
    fs::create_directories(root / "drive_c" / "Modules");
    fs::create_directories(root / "dosdevices");
    fs::create_symlink("../drive_c", root / "dosdevices" / "c:");
    for (int i = 0; i < files; ++i) {
        PeFileOptions o;
        o.machine = i % 2 ? PeFileOptions::Machine::Amd64 : PeFileOptions::Machine::I386;
        o.tables.front().strings = {{"CompanyName", "Timing Co. " + std::to_string(i)},
                                    {"Comments", "module " + std::to_string(i)},
                                    {"FileVersion", "1.0." + std::to_string(i)}};
        const std::string name = "module" + std::to_string(i) + ".dll";
        std::ofstream(root / "drive_c" / "Modules" / name, std::ios::binary)
            << lx::platform::demo::peFileBytes(o);
        made.push_back("C:\\Modules\\" + name);
    }
    if (!wineModules.empty()) {
        fs::create_symlink(wineModules, root / "dosdevices" / "w:");
        for (const auto& e : fs::directory_iterator(wineModules))
            if (e.path().extension() == ".dll" || e.path().extension() == ".exe")
                wine.push_back("W:\\" + e.path().filename().string());
    }
    lx::platform::FileSystem::setCurrent(
        std::make_shared<lx::platform::FileSystem>(root, lx::platform::MachineArch::Win32));
    return root;
}

fs::path wineModuleFolder() {
    const auto wine = lx::platform::findHostProgram("wine");
    if (!wine)
        return {};
    std::error_code ec;
    const fs::path install = fs::canonical(*wine, ec).parent_path().parent_path();
    for (const char* lib : {"lib/x86_64-linux-gnu/wine", "lib/wine", "lib64/wine"})
        if (fs::is_directory(install / lib / "x86_64-windows", ec))
            return install / lib / "x86_64-windows";
    return {};
}

void timeVersionInfo(int files) {
    std::vector<std::string> made, wine;
    const fs::path root = makeFileMachine(files, wineModuleFolder(), made, wine);
    readAll(made); // the page cache warm, as for a list shown a second time
    auto t0 = Clock::now();
    const int found = readAll(made);
    const double generated = seconds(Clock::now() - t0);
    std::printf("version information of %d generated PE files: %.3f s (%d with version)\n", files,
                generated, found);
    if (!wine.empty()) {
        readAll(wine);
        t0 = Clock::now();
        const int withVersion = readAll(wine);
        const double s = seconds(Clock::now() - t0);
        std::printf("version information of %zu Wine modules: %.3f s (%d with version), "
                    "%.3f s per 1,000\n",
                    wine.size(), s, withVersion, s * 1000.0 / static_cast<double>(wine.size()));
    }
    lx::platform::FileSystem::setCurrent(nullptr);
    fs::remove_all(root);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const lx::bench::BenchOptions options = lx::bench::benchOptions(argc, argv, 30);
    const int scale = options.scale;
    int files = 1000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--files")
            files = std::stoi(argv[i + 1]);
    timeVersionInfo(files);

    const lx::bench::BenchDemoMachine machine("bho-timing", options.machine, scale);
    if (!machine.ok())
        return 2;
    const std::filesystem::path dir = machine.dir();
    lx::common::SetPrompts(std::make_shared<lx::common::ScriptedPromptService>());
    lx::bho::ui::RegisterBhoPages();
    lx::ui::StartOptions start;
    start.MachineDir = dir;
    start.SplashMs = 0;
    int exitCode = 0;
    auto session = lx::ui::LumivexSession::Start(start, exitCode, {});
    if (!session)
        return 2;

    {
        const auto previous = lx::common::CurrentNotifyDispatcher();
        lx::common::SetNotifyDispatcher(std::make_shared<lx::common::DirectDispatcher>());
        auto enumerator = lx::common::TNVLXRegistryCommon::Create<lx::bho::TNVLXBhoObjects>(true);
        const auto t0 = Clock::now();
        enumerator->Resume();
        enumerator->WaitFor(std::chrono::hours(1));
        std::printf("BHO enumeration, scale %d demo machine: %.3f s (%zu BHOs)\n", scale,
                    seconds(Clock::now() - t0), enumerator->Records().size());
        lx::common::SetNotifyDispatcher(previous);
    }
    const auto t0 = Clock::now();
    auto* page = dynamic_cast<lx::bho::ui::TframeBHOManager*>(
        lx::ui::TNVLXActiveFrame::ShowPage(lx::bho::ui::kBhoPageIndex));
    if (!page)
        return 2;
    // The list is made once the event loop turns; it is done when its enumeration has ended.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    } while (page->lstBHO->rowCount() == 0 || page->Enumerating());
    QCoreApplication::processEvents();
    std::printf("BHO Manager page, scale %d demo machine: %.3f s from creation to its %d rows\n",
                scale, seconds(Clock::now() - t0), page->lstBHO->rowCount());
    session.reset();
    return 0;
}
