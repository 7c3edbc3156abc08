// A timed run of the scan page against the engine on a demo machine: the page's scan (with the
// interactive pauses it keeps: 2 ms every 7 entries, 300 ms between sections, 2 s at the end)
// and the same sixteen sections run by the engine alone without any pause. Prints both times,
// the pauses the page is meant to add, and the page's own overhead.
//
//   scan_page_timing [--scale N] [--machine DIR] [--no-throttle]

#include "BenchDemoMachine.h"
#include "Common/NotifyDispatcher.h"
#include "Common/ScanNotify.h"
#include "Common/ScanSectionTable.h"
#include "Common/ScanState.h"
#include "Common/ScriptedPromptService.h"
#include "Common/scanners/SectionScanner.h"
#include "scan/ui/ScanPage.h"
#include "scan/ui/ScanPages.h"
#include "shell/ui/ActiveFrame.h"
#include "shell/ui/LumivexSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double engineSeconds(std::uint8_t divisor) {
    using namespace lx::common;
    ScanProblems().Clear();
    VisitedCounter() = 0;
    PauseDivisor() = divisor;
    const auto previous = CurrentNotifyDispatcher();
    SetNotifyDispatcher(std::make_shared<DirectDispatcher>());
    SetNotifyTarget(nullptr);
    const auto start = Clock::now();
    for (const ScanSectionRow& row : kScanSectionRows) {
        auto scanner = CreateSectionScanner(row.Id);
        scanner->Resume();
        while (!scanner->WaitFor(std::chrono::milliseconds(50))) {
        }
    }
    const double elapsed = seconds(Clock::now() - start);
    SetNotifyDispatcher(previous);
    ScanProblems().Clear();
    return elapsed;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const lx::bench::BenchOptions options = lx::bench::benchOptions(argc, argv, 1);
    const int scale = options.scale;
    bool throttle = true;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--no-throttle")
            throttle = false;
    const lx::bench::BenchDemoMachine machine("scan-timing", options.machine, scale);
    if (!machine.ok())
        return 2;
    const std::filesystem::path dir = machine.dir();
    auto prompts = std::make_shared<lx::common::ScriptedPromptService>();
    lx::common::SetPrompts(prompts);

    lx::ui::MainServices services;
    lx::scan::ui::RegisterScanPages(services);
    lx::ui::StartOptions start;
    start.MachineDir = dir;
    start.SplashMs = 0;
    int exitCode = 0;
    auto session = lx::ui::LumivexSession::Start(start, exitCode, services);
    if (!session)
        return 2;
    auto* page = dynamic_cast<lx::scan::ui::TframeScanforRegistryErrors*>(
        lx::ui::TNVLXActiveFrame::ShowPage(lx::scan::ui::kScanPageIndex));
    if (!page)
        return 2;
    const auto t0 = Clock::now();
    page->StartScanClick();
    // Without the throttle the run shows the page's own cost more plainly.
    if (!throttle)
        lx::common::PauseDivisor() = 0;
    // The program's own event loop, as the window runs it: idle waits, no spinning.
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (!page->ScanRunning())
            loop.quit();
    });
    check.start(20);
    loop.exec();
    const double window = seconds(Clock::now() - t0);
    const int visited = lx::common::VisitedCounter().load();
    const int found = page->FoundCount();

    const double engine = engineSeconds(0);
    // The throttle's pauses depend on where the visited counter stands at each call: the engine
    // run with the page's divisor has exactly the pauses the page's scan has.
    const double engineThrottled = throttle ? engineSeconds(7) : engine;
    const int sections = static_cast<int>(lx::common::kScanSectionRows.size());
    const double throttleTime = engineThrottled - engine;
    const double pauses = (sections - 1) * 0.3 + 2.0 + throttleTime;
    const double budget = (engine + pauses) * 1.2;
    std::printf("demo machine scale %d: %d entries visited, %d problems\n", scale, visited, found);
    std::printf("engine alone, no pauses:        %7.3f s\n", engine);
    std::printf("engine with the page's throttle: %6.3f s\n", engineThrottled);
    std::printf("prescribed pauses:              %7.3f s (sections %.1f s, end 2.0 s, "
                "throttle %.3f s)\n",
                pauses, (sections - 1) * 0.3, throttleTime);
    std::printf("scan page in the window:        %7.3f s\n", window);
    std::printf("page overhead:                  %7.3f s (%.1f%% of engine + pauses)\n",
                window - engine - pauses, 100.0 * (window - engine - pauses) / (engine + pauses));
    std::printf("goal (engine + pauses + 20%%):   %7.3f s: %s\n", budget,
                window <= budget ? "met" : "MISSED");
    session.reset();
    return window <= budget ? 0 : 1;
}
