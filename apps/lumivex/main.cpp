// lumivex: the desktop program.

#include "Common/NotifierService.h"
#include "Common/PromptService.h"
#include "Common/ScriptedPromptService.h"
#include "SystemRestore/ui/SystemRestorePages.h"
#include "backup/ui/BackupPages.h"
#include "scan/results/ScanResultsPages.h"
#include "scan/ui/ScanPages.h"
#include "shell/settings/SettingsPages.h"
#include "shell/ui/Art.h"
#include "shell/ui/LumivexSession.h"
#include "shell/ui/QtNotifier.h"
#include "shell/ui/QtPromptService.h"
#include "tools/ui/ToolsPages.h"

#include <QApplication>
#include <iostream>

int main(int argc, char** argv) {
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
    lx::tools::ui::RegisterToolsPages(services);
    int exitCode = 0;
    auto session = lx::ui::LumivexSession::Start(*options, exitCode, std::move(services));
    if (session)
        exitCode = session->Run();
    for (const std::string& text : unattended->MessageTexts())
        std::cerr << "lumivex: " << text << '\n';
    return exitCode;
}
