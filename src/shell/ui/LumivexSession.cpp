#include "shell/ui/LumivexSession.h"

#include "Common/PromptService.h"
#include "Common/ScanNotify.h"
#include "Common/SharedAppFolder.h"
#include "platform/demo/DemoMachine.h"
#include "platform/discovery/MachineChoice.h"
#include "platform/discovery/MachineNames.h"
#include "platform/machine/Machine.h"
#include "platform/win32/KernelApi.h"
#include "platform/win32/SystemApi.h"
#include "shell/LXSettings.h"
#include "shell/ui/ActiveFrame.h"
#include "shell/ui/MachineChooser.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/QtNotifyDispatcher.h"
#include "shell/ui/Splash.h"
#include "shell/ui/UserGuide.h"
#include "shell/ui/WineBar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <iostream>

namespace lx::ui {
namespace {

namespace fs = std::filesystem;

// Opens the machine in `dir`, or the demo machine (made on first use); null with `error`.
std::unique_ptr<platform::Machine> openMachine(const std::optional<fs::path>& dir,
                                               std::string& error) {
    const fs::path folder = dir ? *dir : platform::demo::defaultDemoFolder();
    if (!dir && !platform::Machine::isMachine(folder)) {
        const auto made = platform::demo::createDemoMachine(folder, platform::demo::DemoOptions{});
        if (!made.ok) {
            error = made.error;
            return nullptr;
        }
    }
    auto machine = platform::Machine::open(folder, platform::MachineOptions{}, error);
    if (!machine)
        return nullptr;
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
    session->services_ = std::move(services);
    // Switching destroys the main window, so it waits until the link's click is over.
    std::weak_ptr<bool> alive = session->alive_;
    LumivexSession* self = session.get();
    session->services_.ChooseMachine = [alive, self] {
        QTimer::singleShot(0, qApp, [alive, self] {
            if (!alive.expired())
                self->ChooseMachine();
        });
    };
    std::optional<fs::path> dir;
    if (options.MachineDir) {
        std::string error;
        dir = platform::resolveMachineArgument(options.MachineDir->string(),
                                               platform::DiscoveryPlaces::fromEnvironment(), error);
        if (!dir) {
            std::cerr << "lumivex: " << error << '\n';
            exitCode = 2;
            return nullptr;
        }
    } else {
        dir = MachineAtStart(options.Screenshot.has_value());
    }
    std::string error;
    if (!session->begin(dir, exitCode, true, error)) {
        if (!error.empty())
            std::cerr << "lumivex: " << error << '\n';
        return nullptr;
    }
    return session;
}

bool LumivexSession::begin(const std::optional<fs::path>& dir, int& exitCode, bool startUp,
                           std::string& error) {
    machine_ = openMachine(dir, error);
    if (!machine_) {
        exitCode = 2;
        return false;
    }
    machineDir_ = dir;
    if (common::EnsureApplicationFolder())
        InstallUserGuide();
    // The settings store exists before the entry sequence runs.
    shell::SetLXSettings(std::make_shared<shell::TNVLXSettings>());
    exitCode = 1;
    if (!IsUserAnAdmin()) {
        common::ShowMessageBox(kNotAdminText, std::string(common::kAppCaption),
                               common::PromptIcon::Information);
        return false;
    }
    SetLastError(0);
    mutex_ = CreateMutexA(nullptr, TRUE, kMutexName);
    if (!mutex_ || GetLastError() != 0) {
        common::ShowMessageBox(kSecondInstanceText, std::string(common::kAppCaption),
                               common::PromptIcon::Error);
        return false;
    }
    if (startUp) {
        previousDispatcher_ = common::CurrentNotifyDispatcher();
        common::SetNotifyDispatcher(std::make_shared<QtNotifyDispatcher>(qApp));
        TfrmSplash splash;
        splash.ShowFor(options_.SplashMs);
        splash.hide();
        QApplication::setApplicationName("Lumivex");
        QApplication::setApplicationDisplayName("Lumivex");
    }
    main_ = std::make_unique<TfrmMain>(services_);
    main_->ShowMachineBar(new WineBar(*machine_));
    // The file-properties dialog of the startup manager, made once.
    if (services_.CreateAtStart)
        services_.CreateAtStart(main_.get());
    const MachineCaption caption = CaptionOfMachine(machine_->dir());
    machineName_ = caption.Name;
    main_->SetMachineCaption(caption.Name, caption.WineRunning);
    exitCode = 0;
    return true;
}

void LumivexSession::end() {
    main_.reset();
    // Released pages waiting for the loop go now, while the machine still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    if (mutex_) {
        CloseHandle(mutex_);
        mutex_ = nullptr;
    }
    shell::SetLXSettings(nullptr);
    if (machine_) {
        machine_->flush();
        machine_.reset();
    }
}

LumivexSession::~LumivexSession() {
    alive_.reset();
    end();
    if (previousDispatcher_)
        common::SetNotifyDispatcher(previousDispatcher_);
}

void LumivexSession::ChooseMachine() {
    if (!main_ || !machine_)
        return;
    if (TframeParentFrame* page = main_->ActiveFrame(); page && !page->CanLeave())
        return;
    const fs::path current = machine_->dir();
    const auto chosen = lx::ui::ChooseMachine(main_.get(), current);
    if (!chosen || platform::sameFolder(*chosen, current))
        return;
    SwitchMachine(UnlessDemo(*chosen));
}

bool LumivexSession::SwitchMachine(const std::optional<fs::path>& dir) {
    if (!machine_)
        return false;
    if (!machine_->flush()) {
        std::string text =
            "The changes to " + machineName_.toStdString() + " could not all be written:";
        for (const std::string& message : machine_->messages())
            text += "\n" + message;
        common::ShowMessageBox(text, std::string(common::kAppCaption), common::PromptIcon::Warning);
    }
    // No window is shown for a moment; that must not end the program.
    const bool quitOnClose = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const bool visible = main_ && main_->isVisible();
    const auto previous = machineDir_;
    end();
    int exitCode = 0;
    std::string error;
    bool switched = begin(dir, exitCode, false, error);
    if (switched) {
        RememberMachine(dir);
    } else {
        if (!error.empty())
            common::ShowMessageBox("The machine " + (dir ? dir->string() : std::string("demo")) +
                                       " cannot be opened.\n\n" + error,
                                   std::string(common::kAppCaption), common::PromptIcon::Error);
        end();
        std::string ignored;
        if (!begin(previous, exitCode, false, ignored)) {
            end();
            if (!begin(std::nullopt, exitCode, false, ignored)) {
                QGuiApplication::setQuitOnLastWindowClosed(quitOnClose);
                QCoreApplication::exit(exitCode);
                return false;
            }
        }
    }
    main_->setAttribute(Qt::WA_QuitOnClose);
    if (visible)
        main_->show();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnClose);
    return switched;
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
