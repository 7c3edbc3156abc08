#pragma once
// The prompt service of the tests: every box is recorded in a transcript, and answers come from
// a queue the test fills beforehand. With the queue empty a message box answers its default
// button and an input box is cancelled, as on a terminal nobody watches; an answer of the wrong
// kind (text for a message box, a button for an input box or a button the box does not have)
// throws, so a script that no longer fits the dialogue fails loudly.

#include "Common/PromptService.h"

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace lx::common {

struct PromptRecord {
    enum class Kind { Message, Input };
    Kind What = Kind::Message;
    MessageRequest Message; // for Kind::Message
    InputRequest Input;     // for Kind::Input
    PromptButton Pressed = PromptButton::None;
    std::optional<std::string> Entered; // for Kind::Input: nothing when cancelled
};

class ScriptedPromptService final : public PromptService {
public:
    // Queues the answer to the next box.
    void Press(PromptButton button);
    void Enter(std::string text);
    void CancelInput();

    PromptButton ShowMessage(const MessageRequest& request) override;
    std::optional<std::string> AskText(const InputRequest& request) override;

    std::vector<PromptRecord> Transcript() const;
    // The texts of the message boxes shown, in order.
    std::vector<std::string> MessageTexts() const;
    std::size_t PendingAnswers() const;
    void Clear();

private:
    using Answer = std::variant<PromptButton, std::optional<std::string>>;

    mutable std::mutex mutex_;
    std::deque<Answer> answers_;
    std::vector<PromptRecord> transcript_;
};

} // namespace lx::common
