#include "shell/ui/LumivexSession.h"

#include "Common/PromptService.h"
#include "Common/ScanNotify.h"
#include "Common/SharedAppFolder.h"
#include "platform/demo/DemoMachine.h"
#include "platform/machine/Machine.h"
#include "platform/win32/KernelApi.h"
#include "platform/win32/SystemApi.h"
#include "shell/LXSettings.h"
#include "shell/ui/ActiveFrame.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/QtNotifyDispatcher.h"
#include "shell/ui/Splash.h"
#include "shell/ui/WineBar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <iostream>

namespace lx::ui {
namespace {

std::unique_ptr<platform::Machine> openMachine(const StartOptions& options) {
    std::filesystem::path dir =
        options.MachineDir ? *options.MachineDir : platform::demo::defaultDemoFolder();
    if (!options.MachineDir && !platform::Machine::isMachine(dir)) {
        const auto made = platform::demo::createDemoMachine(dir, platform::demo::DemoOptions{});
        if (!made.ok) {
            std::cerr << "lumivex: " << made.error << '\n';
            return nullptr;
        }
    }
    std::string error;
    auto machine = platform::Machine::open(dir, platform::MachineOptions{}, error);
    if (!machine) {
        std::cerr << "lumivex: " << error << '\n';
        return nullptr;
    }
    for (const std::string& message : machine->messages())
        std::cerr << "lumivex: " << message << '\n';
    return machine;
}

void settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

} // namespace

std::optional<StartOptions> ParseStartOptions(const QStringList& args, std::string& error) {
    StartOptions options;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--machine" && hasValue) {
            options.MachineDir = std::filesystem::path(args[++i].toStdString());
        } else if (a == "--screenshot" && hasValue) {
            options.Screenshot = args[++i];
        } else if (a == "--page" && hasValue) {
            bool ok = false;
            options.Page = args[++i].toInt(&ok);
            if (!ok || options.Page < 0 || options.Page > 255) {
                error = "--page wants a page index from 0 to 255";
                return std::nullopt;
            }
        } else {
            error = "unknown argument " + a.toStdString();
            return std::nullopt;
        }
    }
    return options;
}

std::unique_ptr<LumivexSession> LumivexSession::Start(const StartOptions& options, int& exitCode,
                                                      MainServices services) {
    std::unique_ptr<LumivexSession> session(new LumivexSession);
    session->options_ = options;
    session->machine_ = openMachine(options);
    if (!session->machine_) {
        exitCode = 2;
        return nullptr;
    }
    common::EnsureApplicationFolder();
    // The settings store exists before the entry sequence runs.
    shell::SetLXSettings(std::make_shared<shell::TNVLXSettings>());
    exitCode = 1;
    if (!IsUserAnAdmin()) {
        common::ShowMessageBox(kNotAdminText, std::string(common::kAppCaption),
                               common::PromptIcon::Information);
        return nullptr;
    }
    SetLastError(0);
    session->mutex_ = CreateMutexA(nullptr, TRUE, kMutexName);
    if (!session->mutex_ || GetLastError() != 0) {
        common::ShowMessageBox(kSecondInstanceText, std::string(common::kAppCaption),
                               common::PromptIcon::Error);
        return nullptr;
    }
    session->previousDispatcher_ = common::CurrentNotifyDispatcher();
    common::SetNotifyDispatcher(std::make_shared<QtNotifyDispatcher>(qApp));
    {
        TfrmSplash splash;
        splash.ShowFor(options.SplashMs);
        splash.hide();
        QApplication::setApplicationName("Lumivex");
        QApplication::setApplicationDisplayName("Lumivex");
        session->main_ = std::make_unique<TfrmMain>(std::move(services));
        session->main_->ShowMachineBar(new WineBar(*session->machine_));
        // The file-properties dialog of the startup manager comes with that page.
    }
    exitCode = 0;
    return session;
}

LumivexSession::~LumivexSession() {
    main_.reset();
    // Released pages waiting for the loop go now, while the machine still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    if (mutex_)
        CloseHandle(mutex_);
    if (previousDispatcher_)
        common::SetNotifyDispatcher(previousDispatcher_);
    shell::SetLXSettings(nullptr);
    if (machine_)
        machine_->flush();
}

bool LumivexSession::SaveScreenshot(const QString& file, int page) {
    main_->show();
    TNVLXActiveFrame::ShowPage(page);
    // Let the statistics refresh and the layout run once.
    settle(250);
    return main_->Picture().save(file, "PNG");
}

int LumivexSession::Run() {
    if (options_.Screenshot)
        return SaveScreenshot(*options_.Screenshot, options_.Page) ? 0 : 1;
    if (!main_->StartsInTray())
        main_->show();
    main_->setAttribute(Qt::WA_QuitOnClose);
    return QApplication::exec();
}

} // namespace lx::ui
