#pragma once
// The prompt service of the desktop program: Qt message boxes and input dialogs.

#include "Common/PromptService.h"

namespace lx::ui {

class QtPromptService final : public common::PromptService {
public:
    common::PromptButton ShowMessage(const common::MessageRequest& request) override;
    std::optional<std::string> AskText(const common::InputRequest& request) override;

private:
    static common::PromptButton showMessageHere(const common::MessageRequest& request);
    static std::optional<std::string> askTextHere(const common::InputRequest& request);
};

} // namespace lx::ui
