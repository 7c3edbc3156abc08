#include "cli/ConsolePrompts.h"

#include "platform/text/Encoding.h"

namespace lx::cli {

namespace {

// A box's Windows line breaks ("\r\n", and a lone "\r") as the terminal's.
std::string TerminalLines(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
        } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
            out += '\n';
        }
    }
    return out;
}

} // namespace

using common::PromptButton;
using common::PromptButtons;

PromptButton ConsolePrompts::ShowMessage(const common::MessageRequest& request) {
    std::lock_guard lock(mutex_);
    const std::string text = TerminalLines(text::ansiToUtf8(request.Text));
    const bool yesNo = request.Buttons == PromptButtons::YesNo;
    const bool okCancel = request.Buttons == PromptButtons::OkCancel;
    if (!yesNo && !okCancel) {
        if (request.Buttons == PromptButtons::Ok)
            io_.err << "lumivex-cli: " << text << '\n';
        return request.Buttons == PromptButtons::Ok ? PromptButton::Ok
                                                    : common::DefaultButtonOf(request);
    }
    bool agreed = assumeYes_ && !request.NeedsHand;
    if (assumeYes_)
        io_.err << text << (agreed ? " (yes)\n" : " (no)\n");
    else
        agreed = io_.confirm && io_.confirm(text);
    if (yesNo)
        return agreed ? PromptButton::Yes : PromptButton::No;
    return agreed ? PromptButton::Ok : PromptButton::Cancel;
}

std::optional<std::string> ConsolePrompts::AskText(const common::InputRequest&) {
    return std::nullopt;
}

} // namespace lx::cli
