#pragma once
// Message boxes and input boxes, without a window toolkit: the engine and the pages ask through
// the process-wide prompt service, which the GUI answers with dialogs, the command line on the
// terminal and the tests from a script.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx::common {

// The caption of the application's own message boxes.
inline constexpr std::string_view kAppCaption = "Nordavin Lumivex";
// The application title, the caption of the general error message.
inline constexpr std::string_view kAppTitle = "Lumivex";

enum class PromptIcon { None, Information, Warning, Error, Question };

enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

// A pressed button; None only as "no default chosen" in a request.
enum class PromptButton { None, Ok, Cancel, Yes, No, Abort, Retry, Ignore };

struct MessageRequest {
    std::string Text;
    std::string Caption; // empty: the toolkit's captionless dialog
    PromptIcon Icon = PromptIcon::None;
    PromptButtons Buttons = PromptButtons::Ok;
    PromptButton DefaultButton = PromptButton::None; // None: the first button of the set
    // The user must do something by hand before answering (insert a disk): a service with no
    // person to do it (a command line told to say yes) answers Cancel or No.
    bool NeedsHand = false;
};

struct InputRequest {
    std::string Caption;
    std::string Prompt;
    std::string DefaultText;
};

class PromptService {
public:
    virtual ~PromptService() = default;
    // The button the user pressed; closing the box counts as Cancel where the set has one, else
    // as its default button.
    virtual PromptButton ShowMessage(const MessageRequest& request) = 0;
    // The confirmed text, or nothing when the user cancelled.
    virtual std::optional<std::string> AskText(const InputRequest& request) = 0;
};

// The buttons of a set, in the order a dialog shows them.
std::vector<PromptButton> ButtonsOf(PromptButtons set);
// The request's default button when it belongs to the set, else the set's first button.
PromptButton DefaultButtonOf(const MessageRequest& request);
// "OK", "Cancel", "Yes", "No", "Abort", "Retry", "Ignore"; empty for None.
std::string_view ButtonName(PromptButton button);
// "information", "warning", "error", "question"; empty for None.
std::string_view IconName(PromptIcon icon);

// The process-wide service. Until one is installed, the terminal service on stdin and stderr.
std::shared_ptr<PromptService> Prompts();
// Null puts the terminal service back.
void SetPrompts(std::shared_ptr<PromptService> service);

// Installs a service for a scope and puts the previous one back afterwards.
class ScopedPrompts {
public:
    explicit ScopedPrompts(std::shared_ptr<PromptService> service);
    ~ScopedPrompts();
    ScopedPrompts(const ScopedPrompts&) = delete;
    ScopedPrompts& operator=(const ScopedPrompts&) = delete;

private:
    std::shared_ptr<PromptService> previous_;
};

// Shorthands over Prompts().
PromptButton ShowMessageBox(std::string text, std::string caption, PromptIcon icon,
                            PromptButtons buttons = PromptButtons::Ok,
                            PromptButton defaultButton = PromptButton::None);
std::optional<std::string> ShowInputBox(std::string caption, std::string prompt,
                                        std::string defaultText = {});
// The application's general error message for an error nobody caught: the error's text under
// the application title, error icon, one OK button.
void ShowGeneralError(std::string_view message);

} // namespace lx::common
