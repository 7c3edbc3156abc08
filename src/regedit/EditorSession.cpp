/*
 * Owns the machine and the editor window on it, and rebuilds both when another machine is chosen.
 * start resolves the folder, either from the argument or through the chooser at startup, and open
 * then makes the machine, the window on it, and the link for the window's open-machine request.
 * switchTo closes both and opens the new folder. When that fails it falls back first to the
 * previous folder and then to the demo machine. A shared flag lets queued callbacks detect that
 * the session has already been destroyed.
 */
#include "regedit/EditorSession.h"

#include "platform/discovery/MachineNames.h"
#include "platform/machine/Machine.h"
#include "regedit/RegeditWindow.h"
#include "shell/ui/MachineChooser.h"

#include <QApplication>
#include <QTimer>

namespace lx::regedit {

namespace fs = std::filesystem;

std::unique_ptr<EditorSession> EditorSession::start(const EditorOptions& options,
                                                    std::string& error,
                                                    std::shared_ptr<EditorPrompts> prompts) {
    std::unique_ptr<EditorSession> session(new EditorSession);
    session->prompts_ = std::move(prompts);
    std::optional<fs::path> dir;
    if (options.machineDir) {
        dir = platform::resolveMachineArgument(options.machineDir->string(),
                                               platform::DiscoveryPlaces::fromEnvironment(), error);
        if (!dir)
            return nullptr;
    } else {
        dir = ui::MachineAtStart(options.screenshot.has_value());
    }
    if (!session->open(dir, error))
        return nullptr;
    return session;
}

EditorSession::~EditorSession() {
    // Resetting alive_ first expires the weak copies held by queued callbacks, so a timer that
    // fires after destruction does nothing.
    alive_.reset();
    close();
}

bool EditorSession::open(const std::optional<fs::path>& dir, std::string& error) {
    EditorOptions options;
    options.machineDir = dir;
    machine_ = openEditorMachine(options, error);
    if (!machine_)
        return false;
    dir_ = dir;
    window_ = std::make_unique<RegeditWindow>(*machine_, prompts_);
    window_->setMachineName(ui::CaptionOfMachine(machine_->dir()).Name);
    // The switch closes this window, so it waits until the menu command is over.
    std::weak_ptr<bool> alive = alive_;
    QObject::connect(window_.get(), &RegeditWindow::openMachineRequested, qApp, [this, alive] {
        QTimer::singleShot(0, qApp, [this, alive] {
            if (!alive.expired())
                chooseMachine();
        });
    });
    return true;
}

void EditorSession::close() {
    // The window is reset before the machine because it was built on *machine_.
    window_.reset();
    machine_.reset();
}

void EditorSession::chooseMachine() {
    if (!machine_)
        return;
    const fs::path current = machine_->dir();
    const auto chosen = ui::ChooseMachine(window_.get(), current);
    // Cancelling, or choosing the current folder again, leaves everything as it is.
    if (chosen && !platform::sameFolder(*chosen, current))
        switchTo(ui::UnlessDemo(*chosen));
}

bool EditorSession::switchTo(const std::optional<fs::path>& dir) {
    const bool quitOnClose = QGuiApplication::quitOnLastWindowClosed();
    // Keeps Qt from quitting while no window exists between the close and the reopen; the setting
    // is restored on every return.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const bool visible = window_ && window_->isVisible();
    const auto previous = dir_;
    close();
    std::string error;
    const bool switched = open(dir, error);
    if (switched) {
        ui::RememberMachine(dir);
    } else {
        prompts_->message(nullptr, "Registry Editor",
                          QString::fromStdString("Cannot open the machine.\n\n" + error),
                          PromptKind::Error);
        std::string ignored;
        // Falls back to the previous machine and then to the demo machine. Only if both fail does
        // the application exit with code 1.
        if (!open(previous, ignored) && !open(std::nullopt, ignored)) {
            QGuiApplication::setQuitOnLastWindowClosed(quitOnClose);
            QCoreApplication::exit(1);
            return false;
        }
    }
    if (visible)
        window_->show();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnClose);
    return switched;
}

} // namespace lx::regedit
