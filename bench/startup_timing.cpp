// The startup manager on a demo machine (scale 30 unless told): the enumerator alone, the page
// from its creation until its rows are shown (icons included), and "lumivex-cli startup list".
// Goal: the list appears in under 0.5 s.
//
//   startup_timing [--scale N] [--machine DIR]

#include "BenchDemoMachine.h"
#include "Common/PromptService.h"
#include "Common/ScriptedPromptService.h"
#include "manager/StartupInfo.h"
#include "manager/ui/ManagerPages.h"
#include "manager/ui/StartupManagerFrame.h"
#include "shell/ui/ActiveFrame.h"
#include "shell/ui/LumivexSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const lx::bench::BenchOptions options = lx::bench::benchOptions(argc, argv, 30);
    const int scale = options.scale;
    const lx::bench::BenchDemoMachine machine("startup-timing", options.machine, scale);
    if (!machine.ok())
        return 2;
    const std::filesystem::path dir = machine.dir();
    lx::common::SetPrompts(std::make_shared<lx::common::ScriptedPromptService>());
    lx::ui::MainServices services;
    lx::manager::ui::RegisterManagerPages(services);
    lx::ui::StartOptions start;
    start.MachineDir = dir;
    start.SplashMs = 0;
    int exitCode = 0;
    auto session = lx::ui::LumivexSession::Start(start, exitCode, services);
    if (!session)
        return 2;

    std::vector<double> engine, page;
    std::size_t records = 0;
    int rows = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer clock;
        clock.start();
        auto info = lx::common::TNVLXRegistryCommon::Create<lx::manager::TNVLXStartupInfo>(false);
        // Its notifications run on this thread: handle them while it works.
        while (!info->Finished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        engine.push_back(clock.nsecsElapsed() / 1e9);
        records = info->Records().size();

        lx::ui::TNVLXActiveFrame::ShowPage(0);
        QCoreApplication::processEvents();
        clock.restart();
        auto* shown = dynamic_cast<lx::manager::ui::TframeWindowsStartupManger*>(
            lx::ui::TNVLXActiveFrame::ShowPage(lx::manager::ui::kStartupPageIndex));
        if (!shown)
            return 2;
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (shown->Enumerating());
        page.push_back(clock.nsecsElapsed() / 1e9);
        rows = shown->lstStartupProgram->rowCount();
    }
    std::printf("demo machine scale %d: %zu records, %d rows\n", scale, records, rows);
    std::printf("enumerator alone: %.3f s (median of 5)\n", lx::bench::median(engine));
    std::printf("page until its rows are shown: %.3f s (median of 5; goal under 0.5 s)\n",
                lx::bench::median(page));
    session.reset();
    return 0;
}
