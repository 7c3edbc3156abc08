// lumivex: the desktop program.

#include "BHOManager/ui/BhoPages.h"
#include "Common/NotifierService.h"
#include "Common/PromptService.h"
#include "Common/ScriptedPromptService.h"
#include "SystemRestore/ui/SystemRestorePages.h"
#include "backup/ui/BackupPages.h"
#include "defrag/ui/DefragPages.h"
#include "manager/ui/ManagerPages.h"
#include "manager/ui/UninstallPages.h"
#include "platform/machine/Machine.h"
#include "scan/results/ScanResultsPages.h"
#include "scan/ui/ScanPages.h"
#include "shell/settings/SettingsPages.h"
#include "shell/ui/Art.h"
#include "shell/ui/LumivexSession.h"
#include "shell/ui/QtNotifier.h"
#include "shell/ui/QtPromptService.h"
#include "tools/ui/ToolsPages.h"

#include <QApplication>
#include <cstdlib>
#include <iostream>

namespace {

// Without a display Qt ends the process with a message about platform plugins; a user on a
// server or a plain console is told what works instead.
bool displayFound() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (!displayFound()) {
        std::cerr << "lumivex: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                     "Work without a window with lumivex-cli (lumivex-cli --help lists scan, fix, "
                     "reg, defrag, monitor and the rest),\n"
                     "or picture a page without a display: QT_QPA_PLATFORM=offscreen lumivex "
                     "--screenshot FILE [--page N]\n";
        return 1;
    }
    // Qt's dialogs need the application object before the first message box.
    QApplication app(argc, argv);
    QApplication::setWindowIcon(lx::ui::AppIcon());
    std::string error;
    const auto options = lx::ui::ParseStartOptions(QApplication::arguments(), error);
    if (!options) {
        std::cerr << "lumivex: " << error << "\n"
                  << "usage: lumivex [--machine DIR|NAME] [--screenshot FILE [--page N]]\n";
        return 2;
    }
    // A screenshot run is unattended: boxes answer their default and are reported on stderr.
    auto unattended = std::make_shared<lx::common::ScriptedPromptService>();
    if (options->Screenshot)
        lx::common::SetPrompts(unattended);
    else
        lx::common::SetPrompts(std::make_shared<lx::ui::QtPromptService>());
    lx::common::SetNotifier(std::make_shared<lx::ui::QtNotifier>());
    lx::ui::MainServices services;
    lx::scan::ui::RegisterScanPages(services);
    lx::scan::results::RegisterScanResultsPages();
    lx::backup::ui::RegisterBackupPages();
    lx::ui::RegisterSettingsPages();
    lx::systemrestore::ui::RegisterSystemRestorePages();
    lx::defrag::ui::RegisterDefragPages(services);
    lx::tools::ui::RegisterToolsPages(services);
    lx::bho::ui::RegisterBhoPages();
    // A command run under Wine changed the hive files: the open machine reads them again.
    std::unique_ptr<lx::ui::LumivexSession> session;
    lx::manager::ui::RegisterUninstallPages([&session] {
        if (session)
            session->Machine().resumeAfterWine();
    });
    lx::manager::ui::RegisterManagerPages(services);
    int exitCode = 0;
    session = lx::ui::LumivexSession::Start(*options, exitCode, std::move(services));
    if (session)
        exitCode = session->Run();
    for (const std::string& text : unattended->MessageTexts())
        std::cerr << "lumivex: " << text << '\n';
    return exitCode;
}
