#pragma once
// The prompt service of a command run from lumivex-cli: messages are printed on the console's
// error stream, questions go to Console::confirm, or are answered Yes with --yes.

#include "Common/PromptService.h"
#include "cli/Console.h"

#include <mutex>

namespace lx::cli {

class ConsolePrompts final : public common::PromptService {
public:
    ConsolePrompts(Console& io, bool assumeYes) : io_(io), assumeYes_(assumeYes) {}
    // One-button boxes are printed and answered; Yes/No and OK/Cancel sets ask confirm (or take
    // Yes/OK with assumeYes, except for a question that needs a hand: No/Cancel); other sets
    // take their default button.
    common::PromptButton ShowMessage(const common::MessageRequest& request) override;
    // Nothing is typed on this console: cancelled.
    std::optional<std::string> AskText(const common::InputRequest& request) override;

private:
    Console& io_;
    bool assumeYes_;
    std::mutex mutex_;
};

} // namespace lx::cli
