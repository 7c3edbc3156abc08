#include "cli/ConsolePrompts.h"

#include "platform/text/Encoding.h"

namespace lx::cli {

using common::PromptButton;
using common::PromptButtons;

PromptButton ConsolePrompts::ShowMessage(const common::MessageRequest& request) {
    std::lock_guard lock(mutex_);
    const std::string text = text::ansiToUtf8(request.Text);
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
