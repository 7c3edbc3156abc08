// The registry tools on a demo machine, timed (run by hand, never by ctest):
//  - a search of keys, value names and data in every root for a text that matches nothing:
//    the raw walk alone, the search engine alone, and the Registry Locator page offscreen
//    (goal: the page within the walk's time plus 20%);
//  - a search with 100,000 and more matches in the page: its time and the longest stretch the
//    event loop was kept from running (the window's responsiveness);
//  - arming the watchdog on 500 keys (goal: under 1 s) and its CPU time while nothing changes
//    for 3 s (goal: none beyond the machine's own check).
//
//   tools_timing [--scale N] [--machine DIR]

#include "BenchDemoMachine.h"
#include "Common/NotifyDispatcher.h"
#include "Common/RegistryCommon.h"
#include "Common/ScanNotify.h"
#include "Common/ScanState.h"
#include "Common/ScriptedPromptService.h"
#include "shell/ui/ActiveFrame.h"
#include "shell/ui/LumivexSession.h"
#include "tools/RegistrySearch.h"
#include "tools/RegistryWatchdog.h"
#include "tools/ui/SearchRegistryFrame.h"
#include "tools/ui/SearchResultModel.h"
#include "tools/ui/ToolsPages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

constexpr const char* kNoMatch = "zq-nothing-matches-this-qz";

// The search's walk with nothing to do per key or value.
class BareWalk final : public lx::common::TNVLXRegistryCommon {
protected:
    void ScanRoots(bool countOnly) override {
        if (countOnly)
            return;
        for (HKEY root : lx::tools::SearchRoots())
            WalkKeysRaw(root, "", false, true, 0, 0, "");
    }
};

template <class T> double engineRun(const std::function<void(T&)>& setup) {
    const auto previous = lx::common::CurrentNotifyDispatcher();
    lx::common::SetNotifyDispatcher(std::make_shared<lx::common::DirectDispatcher>());
    lx::common::SetNotifyTarget(nullptr);
    auto scanner = lx::common::TNVLXRegistryCommon::Create<T>(true);
    setup(*scanner);
    const auto t0 = Clock::now();
    scanner->Resume();
    scanner->WaitFor(std::chrono::hours(1));
    const double s = seconds(Clock::now() - t0);
    lx::common::SetNotifyDispatcher(previous);
    return s;
}

lx::tools::SearchOptions everything(const std::string& text) {
    lx::tools::SearchOptions o;
    o.Text = text;
    o.Roots = {true, true, true, true, true};
    o.Data = o.Keys = o.Values = true;
    return o;
}

// Runs the page's search; the longest gap between two turns of the event loop in `stall`.
double pageRun(lx::tools::ui::TframeSearchRegistry& page, const QString& text, double& stall) {
    page.txtToSearch->setText(text);
    for (int i = 0; i < 5; ++i)
        page.chkSearchReg->item(i)->setCheckState(Qt::Checked);
    for (int i = 0; i < 3; ++i)
        page.chkSearchOpt->item(i)->setCheckState(Qt::Checked);
    QEventLoop loop;
    QTimer tick;
    QElapsedTimer gap;
    gap.start();
    stall = 0;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        stall = std::max(stall, gap.nsecsElapsed() / 1e9);
        gap.restart();
        if (!page.Searching())
            loop.quit();
    });
    const auto t0 = Clock::now();
    page.SearchReg();
    tick.start(10);
    loop.exec();
    return seconds(Clock::now() - t0);
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const lx::bench::BenchOptions options = lx::bench::benchOptions(argc, argv, 30);
    const int scale = options.scale;
    const lx::bench::BenchDemoMachine machine("tools-timing", options.machine, scale);
    if (!machine.ok())
        return 2;
    const std::filesystem::path dir = machine.dir();
    lx::common::SetPrompts(std::make_shared<lx::common::ScriptedPromptService>());
    lx::ui::MainServices services;
    lx::tools::ui::RegisterToolsPages(services);
    services.StartMonitor = nullptr; // timed separately below
    services.StopMonitor = nullptr;
    lx::ui::StartOptions start;
    start.MachineDir = dir;
    start.SplashMs = 0;
    int exitCode = 0;
    auto session = lx::ui::LumivexSession::Start(start, exitCode, services);
    if (!session)
        return 2;

    const double walk = engineRun<BareWalk>([](BareWalk&) {});
    const int visited = lx::common::VisitedCounter().load();
    const double engine = engineRun<lx::tools::TNVLXRegistrySearch>(
        [](lx::tools::TNVLXRegistrySearch& s) { s.Setup(everything(kNoMatch)); });

    auto* page = dynamic_cast<lx::tools::ui::TframeSearchRegistry*>(
        lx::ui::TNVLXActiveFrame::ShowPage(lx::tools::ui::kSearchPageIndex));
    if (!page)
        return 2;
    double stall = 0;
    const double window = pageRun(*page, kNoMatch, stall);
    double manyStall = 0;
    const double many = pageRun(*page, "e", manyStall);
    const int manyRows = page->Results().rowCount();

    // 500 keys of the machine, as the monitor page's recursive add lists them.
    std::vector<std::string> keys;
    lx::common::TNVLXRegistryCommon::CollectSubKeys(keys, HKEY_LOCAL_MACHINE, "SOFTWARE", false);
    if (keys.size() > 500)
        keys.resize(500);
    std::filesystem::path stats = std::filesystem::temp_directory_path() /
                                  ("lumivex-tools-timing-" + std::to_string(::getpid()) + ".ini");
    const auto a0 = Clock::now();
    lx::tools::TRegistryWatchdog dog(static_cast<int>(keys.size()), nullptr, {},
                                     lx::common::StatFile(stats));
    for (std::size_t i = 0; i < keys.size(); ++i)
        dog.Snapshot("HKEY_LOCAL_MACHINE\\" + keys[i], static_cast<int>(i));
    dog.Arm();
    dog.Resume();
    const double arm = seconds(Clock::now() - a0);
    const double cpu0 = cpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double idleCpu = cpuSeconds() - cpu0;
    dog.Stop();

    std::printf("demo machine scale %d: %d values visited\n", scale, visited);
    std::printf("raw walk alone:                 %7.3f s\n", walk);
    std::printf("search engine, no match:        %7.3f s\n", engine);
    std::printf("Registry Locator, no match:     %7.3f s (%.1f%% over the walk; goal 20%%: %s)\n",
                window, 100.0 * (window - walk) / walk, window <= walk * 1.2 ? "met" : "MISSED");
    std::printf(
        "Registry Locator, \"e\":         %7.3f s, %d rows, longest event-loop stall %.3f s\n",
        many, manyRows, manyStall);
    std::printf("watchdog on %zu keys armed in:  %7.3f s (goal 1 s: %s)\n", keys.size(), arm,
                arm < 1.0 ? "met" : "MISSED");
    std::printf("process CPU over 3 s idle:      %7.3f s (machine's own check included)\n",
                idleCpu);
    session.reset();
    std::filesystem::remove(stats);
    return 0;
}
