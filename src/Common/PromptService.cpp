#include "Common/PromptService.h"

#include "Common/TerminalPromptService.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace lx::common {

namespace {

std::mutex gPromptMutex;

std::shared_ptr<PromptService>& installed() {
    static std::shared_ptr<PromptService> service;
    return service;
}

std::shared_ptr<PromptService> terminalService() {
    static const std::shared_ptr<PromptService> service = TerminalPromptService::ForConsole();
    return service;
}

} // namespace

std::vector<PromptButton> ButtonsOf(PromptButtons set) {
    using B = PromptButton;
    switch (set) {
    case PromptButtons::Ok:
        return {B::Ok};
    case PromptButtons::OkCancel:
        return {B::Ok, B::Cancel};
    case PromptButtons::YesNo:
        return {B::Yes, B::No};
    case PromptButtons::YesNoCancel:
        return {B::Yes, B::No, B::Cancel};
    case PromptButtons::RetryCancel:
        return {B::Retry, B::Cancel};
    case PromptButtons::AbortRetryIgnore:
        return {B::Abort, B::Retry, B::Ignore};
    }
    return {B::Ok};
}

PromptButton DefaultButtonOf(const MessageRequest& request) {
    const auto buttons = ButtonsOf(request.Buttons);
    if (std::find(buttons.begin(), buttons.end(), request.DefaultButton) != buttons.end())
        return request.DefaultButton;
    return buttons.front();
}

std::string_view ButtonName(PromptButton button) {
    switch (button) {
    case PromptButton::None:
        return {};
    case PromptButton::Ok:
        return "OK";
    case PromptButton::Cancel:
        return "Cancel";
    case PromptButton::Yes:
        return "Yes";
    case PromptButton::No:
        return "No";
    case PromptButton::Abort:
        return "Abort";
    case PromptButton::Retry:
        return "Retry";
    case PromptButton::Ignore:
        return "Ignore";
    }
    return {};
}

std::string_view IconName(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::None:
        return {};
    case PromptIcon::Information:
        return "information";
    case PromptIcon::Warning:
        return "warning";
    case PromptIcon::Error:
        return "error";
    case PromptIcon::Question:
        return "question";
    }
    return {};
}

std::shared_ptr<PromptService> Prompts() {
    std::lock_guard lock(gPromptMutex);
    if (installed())
        return installed();
    return terminalService();
}

void SetPrompts(std::shared_ptr<PromptService> service) {
    std::lock_guard lock(gPromptMutex);
    installed() = std::move(service);
}

ScopedPrompts::ScopedPrompts(std::shared_ptr<PromptService> service) {
    std::lock_guard lock(gPromptMutex);
    previous_ = std::exchange(installed(), std::move(service));
}

ScopedPrompts::~ScopedPrompts() {
    std::lock_guard lock(gPromptMutex);
    installed() = std::move(previous_);
}

PromptButton ShowMessageBox(std::string text, std::string caption, PromptIcon icon,
                            PromptButtons buttons, PromptButton defaultButton) {
    return Prompts()->ShowMessage(
        {std::move(text), std::move(caption), icon, buttons, defaultButton});
}

std::optional<std::string> ShowInputBox(std::string caption, std::string prompt,
                                        std::string defaultText) {
    return Prompts()->AskText({std::move(caption), std::move(prompt), std::move(defaultText)});
}

void ShowGeneralError(std::string_view message) {
    ShowMessageBox(std::string(message), std::string(kAppTitle), PromptIcon::Error);
}

} // namespace lx::common
