#pragma once
// The prompt service of the command line: boxes are printed, answers read line by line. Without
// a terminal to ask (stdin closed or redirected) a message box answers its default button and
// an input box is cancelled, so unattended runs never wait.

#include "Common/PromptService.h"

#include <iosfwd>
#include <memory>
#include <mutex>

namespace lx::common {

class TerminalPromptService final : public PromptService {
public:
    // Both streams must outlive the service. `interactive` false: nothing is read.
    TerminalPromptService(std::istream& in, std::ostream& out, bool interactive);

    // stdin and stderr; interactive when stdin is a terminal.
    static std::shared_ptr<TerminalPromptService> ForConsole();

    // A message box with one button is printed and answered at once. Otherwise an empty line takes
    // the default button; a button's name or its first letter, ignoring case, takes that button;
    // anything else asks again. End of input takes the default button.
    PromptButton ShowMessage(const MessageRequest& request) override;
    // An empty line confirms the default text; end of input cancels.
    std::optional<std::string> AskText(const InputRequest& request) override;

private:
    std::istream& in_;
    std::ostream& out_;
    bool interactive_;
    std::mutex mutex_; // one box at a time
};

} // namespace lx::common
