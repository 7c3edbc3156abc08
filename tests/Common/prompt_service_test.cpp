#include "Common/NotifierService.h"
#include "Common/PromptService.h"
#include "Common/ScriptedPromptService.h"
#include "Common/TerminalPromptService.h"

#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace lx::common {
namespace {

using B = PromptButton;

TEST(ScriptedPrompts, TranscriptHoldsEveryBoxWithTheAnswerGiven) {
    auto script = std::make_shared<ScriptedPromptService>();
    ScopedPrompts scope(script);
    script->Press(B::No);
    script->Enter("before update");

    EXPECT_EQ(ShowMessageBox("Remove selected key?", std::string(kAppCaption), PromptIcon::Question,
                             PromptButtons::YesNo, B::No),
              B::No);
    EXPECT_EQ(ShowInputBox("Create new restore point", "Enter restore point description:"),
              "before update");
    // The queue is empty now: the default button, and a cancelled input box.
    EXPECT_EQ(ShowMessageBox("Disable selected Windows startup program?", "", PromptIcon::Question,
                             PromptButtons::OkCancel),
              B::Ok);
    EXPECT_EQ(ShowInputBox("c", "p", "default"), std::nullopt);

    const auto t = script->Transcript();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].What, PromptRecord::Kind::Message);
    EXPECT_EQ(t[0].Message.Caption, "Nordavin Lumivex");
    EXPECT_EQ(t[0].Message.Icon, PromptIcon::Question);
    EXPECT_EQ(t[0].Message.Buttons, PromptButtons::YesNo);
    EXPECT_EQ(t[0].Pressed, B::No);
    EXPECT_EQ(t[1].What, PromptRecord::Kind::Input);
    EXPECT_EQ(t[1].Input.Prompt, "Enter restore point description:");
    EXPECT_EQ(t[1].Entered, "before update");
    EXPECT_EQ(t[2].Pressed, B::Ok);
    EXPECT_EQ(t[3].Input.DefaultText, "default");
    EXPECT_EQ(t[3].Entered, std::nullopt);
    EXPECT_EQ(script->MessageTexts(),
              (std::vector<std::string>{"Remove selected key?",
                                        "Disable selected Windows startup program?"}));
}

TEST(ScriptedPrompts, AnswerThatDoesNotFitTheBoxFailsTheTest) {
    ScriptedPromptService script;
    script.Press(B::Yes);
    EXPECT_THROW(script.ShowMessage({"Info", "", PromptIcon::Information, PromptButtons::Ok}),
                 std::logic_error);
    script.Clear();
    script.Enter("text");
    EXPECT_THROW(script.ShowMessage({"Question", "", PromptIcon::Question, PromptButtons::YesNo}),
                 std::logic_error);
    script.Clear();
    script.Press(B::Ok);
    EXPECT_THROW(script.AskText({"c", "p", ""}), std::logic_error);
}

TEST(ScriptedPrompts, ScopeAndGeneralErrorMessage) {
    auto outer = std::make_shared<ScriptedPromptService>();
    auto inner = std::make_shared<ScriptedPromptService>();
    ScopedPrompts outerScope(outer);
    {
        ScopedPrompts innerScope(inner);
        ShowGeneralError("Failed to set data for 'Enable'");
    }
    ShowGeneralError("second");
    const auto transcript = inner->Transcript();
    ASSERT_EQ(transcript.size(), 1u);
    const MessageRequest& m = transcript[0].Message;
    EXPECT_EQ(m.Text, "Failed to set data for 'Enable'");
    EXPECT_EQ(m.Caption, "Lumivex");
    EXPECT_EQ(m.Icon, PromptIcon::Error);
    EXPECT_EQ(m.Buttons, PromptButtons::Ok);
    EXPECT_EQ(outer->MessageTexts(), std::vector<std::string>{"second"});
}

TEST(TerminalPrompts, AnswersFromTypedLines) {
    const struct {
        PromptButtons buttons;
        PromptButton byDefault;
        const char* typed;
        bool interactive;
        PromptButton expected;
    } cases[] = {
        {PromptButtons::YesNo, B::No, "\n", true, B::No},
        {PromptButtons::YesNo, B::No, "y\n", true, B::Yes},
        {PromptButtons::YesNo, B::None, "YES\n", true, B::Yes},
        {PromptButtons::YesNoCancel, B::Yes, "maybe\ncancel\n", true, B::Cancel},
        {PromptButtons::AbortRetryIgnore, B::Ignore, "r\r\n", true, B::Retry},
        {PromptButtons::OkCancel, B::Cancel, "", true, B::Cancel}, // end of input
        {PromptButtons::OkCancel, B::Yes, "", true, B::Ok},        // default not in the set
        {PromptButtons::YesNo, B::No, "yes\n", false, B::No},      // nobody to ask
        {PromptButtons::Ok, B::None, "whatever\n", true, B::Ok},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.typed);
        std::ostringstream out;
        TerminalPromptService terminal(in, out, c.interactive);
        EXPECT_EQ(terminal.ShowMessage({"Remove selected key?", "Nordavin Lumivex",
                                        PromptIcon::Question, c.buttons, c.byDefault}),
                  c.expected)
            << c.typed;
        EXPECT_NE(out.str().find("Nordavin Lumivex [question]\nRemove selected key?\n"),
                  std::string::npos)
            << out.str();
        if (!c.interactive || c.buttons == PromptButtons::Ok) {
            EXPECT_EQ(in.tellg(), 0) << "nothing may be read: " << c.typed;
        }
    }
}

TEST(TerminalPrompts, InputBoxConfirmsDefaultOrCancels) {
    const struct {
        const char* typed;
        bool interactive;
        std::optional<std::string> expected;
    } cases[] = {
        {"\n", true, "weekly"},
        {"before driver update\n", true, "before driver update"},
        {"", true, std::nullopt},
        {"typed\n", false, std::nullopt},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.typed);
        std::ostringstream out;
        TerminalPromptService terminal(in, out, c.interactive);
        EXPECT_EQ(terminal.AskText(
                      {"Create new restore point", "Enter restore point description:", "weekly"}),
                  c.expected)
            << c.typed;
        EXPECT_NE(out.str().find("Enter restore point description: [weekly]"), std::string::npos);
    }
}

TEST(Notifier, BalloonsReachTheInstalledNotifierWithTheirTimeout) {
    auto recorder = std::make_shared<RecordingNotifier>();
    {
        ScopedNotifier scope(recorder);
        ShowBalloon("Schedule Scan Complete", "No errors found");
        ShowBalloon("Lumivex", "Lumivex is currently performing scheduled registry scan",
                    BalloonIcon::Error);
    }
    EXPECT_NE(Notifier(), recorder);
    const auto b = recorder->Balloons();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].Title, "Schedule Scan Complete");
    EXPECT_EQ(b[0].Text, "No errors found");
    EXPECT_EQ(b[0].Icon, BalloonIcon::Information);
    EXPECT_EQ(b[0].TimeoutMs, 5000);
    EXPECT_EQ(b[1].Icon, BalloonIcon::Error);
}

} // namespace
} // namespace lx::common
