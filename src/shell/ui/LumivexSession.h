#pragma once
// One run of the desktop program: the machine, the process-wide objects, the start-up checks,
// the splash and the main window, and their orderly end.

#include "Common/NotifyDispatcher.h"
#include "platform/win32/WinTypes.h"
#include "shell/ui/MainServices.h"

#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace lx::platform {
class Machine;
}

namespace lx::ui {

class TfrmMain;

struct StartOptions {
    // A folder, or the name of a prefix discovery finds. None: the machine chosen last, else
    // (on the first start, when prefixes are found) the chooser's choice, else the demo machine.
    std::optional<std::filesystem::path> MachineDir;
    int SplashMs = 500;
    std::optional<QString> Screenshot;
    int Page = 0;
};

// "--machine DIR", "--screenshot FILE", "--page N"; nothing (and `error`) for anything else.
std::optional<StartOptions> ParseStartOptions(const QStringList& args, std::string& error);

inline constexpr const char* kNotAdminText =
    "You must have administrative privileges in order to run Lumivex";
inline constexpr const char* kSecondInstanceText = "There is another instance of Lumivex running";
inline constexpr const char* kMutexName = "Lumivex";

class LumivexSession {
public:
    // Runs the start-up sequence up to the main window (the QApplication must exist). Null when
    // the program may not run; `exitCode` then says why (1: refused, 2: no machine).
    static std::unique_ptr<LumivexSession> Start(const StartOptions& options, int& exitCode,
                                                 MainServices services = {});
    ~LumivexSession();
    LumivexSession(const LumivexSession&) = delete;
    LumivexSession& operator=(const LumivexSession&) = delete;

    TfrmMain& Main() { return *main_; }
    platform::Machine& Machine() { return *machine_; }
    // The name the window shows for the open machine.
    const QString& MachineName() const { return machineName_; }

    // Lets the user choose another machine and switches to it: the page shown must agree to be
    // left; then the main window goes (pages released), the hives are written and the machine
    // closed, and the window comes back on the other machine. When that one cannot be opened,
    // the user is told why and the previous machine opens again.
    void ChooseMachine();
    // The switch itself, to `dir` (none: the demo machine). False when it stayed where it was.
    bool SwitchMachine(const std::optional<std::filesystem::path>& dir);
    // Runs the message loop until the main window closes, or makes the screenshot the options
    // asked for. The process's exit code.
    int Run();
    // Shows page N, lets the window settle and saves it as a PNG; false when it cannot be saved.
    bool SaveScreenshot(const QString& file, int page);

private:
    LumivexSession() = default;
    // Opens the machine, the settings store, the start-up checks and the main window.
    bool begin(const std::optional<std::filesystem::path>& dir, int& exitCode, bool startUp,
               std::string& error);
    // Closes them in the reverse order.
    void end();

    StartOptions options_;
    MainServices services_;
    std::optional<std::filesystem::path> machineDir_; // none: the demo machine
    QString machineName_;
    std::unique_ptr<platform::Machine> machine_;
    std::shared_ptr<common::NotifyDispatcher> previousDispatcher_;
    HANDLE mutex_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // for deferred calls
    std::unique_ptr<TfrmMain> main_;
};

} // namespace lx::ui
