#include "Common/TerminalPromptService.h"

#include "platform/text/Encoding.h"

#include <iostream>
#include <string>
#include <unistd.h>

namespace lx::common {

namespace {

// The button a typed answer names, or None.
PromptButton buttonFor(const std::string& answer, const std::vector<PromptButton>& buttons) {
    for (PromptButton b : buttons) {
        const std::string_view name = ButtonName(b);
        if (text::equalsNoCase(answer, name) ||
            (answer.size() == 1 && text::asciiUpper(answer[0]) == name[0]))
            return b;
    }
    return PromptButton::None;
}

std::string header(const std::string& caption, PromptIcon icon) {
    std::string line = caption;
    if (icon != PromptIcon::None) {
        if (!line.empty())
            line += ' ';
        line.append("[").append(IconName(icon)).append("]");
    }
    return line;
}

} // namespace

TerminalPromptService::TerminalPromptService(std::istream& in, std::ostream& out, bool interactive)
    : in_(in), out_(out), interactive_(interactive) {}

std::shared_ptr<TerminalPromptService> TerminalPromptService::ForConsole() {
    return std::make_shared<TerminalPromptService>(std::cin, std::cerr, ::isatty(STDIN_FILENO));
}

PromptButton TerminalPromptService::ShowMessage(const MessageRequest& request) {
    std::lock_guard lock(mutex_);
    const auto buttons = ButtonsOf(request.Buttons);
    const PromptButton byDefault = DefaultButtonOf(request);
    const std::string head = header(request.Caption, request.Icon);
    if (!head.empty())
        out_ << head << '\n';
    out_ << request.Text << '\n';
    if (!interactive_ || buttons.size() == 1) {
        // Nothing to choose: the box is shown and answered at once.
        out_ << "-> " << ButtonName(byDefault) << std::endl;
        return byDefault;
    }
    for (;;) {
        std::string choices;
        for (PromptButton b : buttons) {
            if (!choices.empty())
                choices += " / ";
            const std::string_view name = ButtonName(b);
            choices.append("[").append(name.substr(0, 1)).append("]").append(name.substr(1));
        }
        out_ << choices << " (default " << ButtonName(byDefault) << "): " << std::flush;
        std::string line;
        if (!std::getline(in_, line)) {
            out_ << "\n-> " << ButtonName(byDefault) << std::endl;
            return byDefault;
        }
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.empty())
            return byDefault;
        if (const PromptButton b = buttonFor(line, buttons); b != PromptButton::None)
            return b;
    }
}

std::optional<std::string> TerminalPromptService::AskText(const InputRequest& request) {
    std::lock_guard lock(mutex_);
    if (!request.Caption.empty())
        out_ << request.Caption << '\n';
    out_ << request.Prompt;
    if (!request.DefaultText.empty())
        out_ << " [" << request.DefaultText << "]";
    if (!interactive_) {
        out_ << "\n-> cancelled" << std::endl;
        return std::nullopt;
    }
    out_ << ' ' << std::flush;
    std::string line;
    if (!std::getline(in_, line)) {
        out_ << "\n-> cancelled" << std::endl;
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line.empty() ? request.DefaultText : line;
}

} // namespace lx::common
