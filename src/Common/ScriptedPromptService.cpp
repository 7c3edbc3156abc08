#include "Common/ScriptedPromptService.h"

#include <algorithm>
#include <stdexcept>

namespace lx::common {

void ScriptedPromptService::Press(PromptButton button) {
    std::lock_guard lock(mutex_);
    answers_.emplace_back(button);
}

void ScriptedPromptService::Enter(std::string text) {
    std::lock_guard lock(mutex_);
    answers_.emplace_back(std::optional<std::string>(std::move(text)));
}

void ScriptedPromptService::CancelInput() {
    std::lock_guard lock(mutex_);
    answers_.emplace_back(std::optional<std::string>());
}

PromptButton ScriptedPromptService::ShowMessage(const MessageRequest& request) {
    std::lock_guard lock(mutex_);
    PromptRecord record;
    record.What = PromptRecord::Kind::Message;
    record.Message = request;
    record.Pressed = DefaultButtonOf(request);
    if (!answers_.empty()) {
        const auto* button = std::get_if<PromptButton>(&answers_.front());
        const auto buttons = ButtonsOf(request.Buttons);
        if (!button || std::find(buttons.begin(), buttons.end(), *button) == buttons.end())
            throw std::logic_error("scripted answer does not fit the message box \"" +
                                   request.Text + "\"");
        record.Pressed = *button;
        answers_.pop_front();
    }
    transcript_.push_back(record);
    return record.Pressed;
}

std::optional<std::string> ScriptedPromptService::AskText(const InputRequest& request) {
    std::lock_guard lock(mutex_);
    PromptRecord record;
    record.What = PromptRecord::Kind::Input;
    record.Input = request;
    if (!answers_.empty()) {
        const auto* text = std::get_if<std::optional<std::string>>(&answers_.front());
        if (!text)
            throw std::logic_error("scripted answer does not fit the input box \"" +
                                   request.Prompt + "\"");
        record.Entered = *text;
        answers_.pop_front();
    }
    transcript_.push_back(record);
    return record.Entered;
}

std::vector<PromptRecord> ScriptedPromptService::Transcript() const {
    std::lock_guard lock(mutex_);
    return transcript_;
}

std::vector<std::string> ScriptedPromptService::MessageTexts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const auto& r : transcript_)
        if (r.What == PromptRecord::Kind::Message)
            texts.push_back(r.Message.Text);
    return texts;
}

std::size_t ScriptedPromptService::PendingAnswers() const {
    std::lock_guard lock(mutex_);
    return answers_.size();
}

void ScriptedPromptService::Clear() {
    std::lock_guard lock(mutex_);
    answers_.clear();
    transcript_.clear();
}

} // namespace lx::common
