#pragma once
// One run of the registry editor: the machine and the window on it, and switching both to
// another machine chosen in the machine chooser (File > Open Machine...).

#include "regedit/EditorPrompts.h"
#include "regedit/EditorStart.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace lx::platform {
class Machine;
}

namespace lx::regedit {

class RegeditWindow;

class EditorSession {
public:
    // Opens the machine the options name (a folder or a found prefix's name); without one the
    // machine chosen last, the chooser's choice on the first start, or the demo machine. Null,
    // with `error`, when it cannot be opened.
    static std::unique_ptr<EditorSession>
    start(const EditorOptions& options, std::string& error,
          std::shared_ptr<EditorPrompts> prompts = std::make_shared<QtEditorPrompts>());
    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    RegeditWindow& window() { return *window_; }
    platform::Machine& machine() { return *machine_; }

    // Shows the chooser and switches to the machine chosen.
    void chooseMachine();
    // Closes the window (it writes "LastKey") and the machine (its hives are written), and
    // opens `dir` (none: the demo machine) with a new window. When that fails the user is told
    // and the previous machine opens again; false then.
    bool switchTo(const std::optional<std::filesystem::path>& dir);

private:
    EditorSession() = default;
    bool open(const std::optional<std::filesystem::path>& dir, std::string& error);
    void close();

    std::shared_ptr<EditorPrompts> prompts_;
    std::optional<std::filesystem::path> dir_;
    std::unique_ptr<platform::Machine> machine_;
    std::unique_ptr<RegeditWindow> window_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace lx::regedit
