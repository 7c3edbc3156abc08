/*
 * Drives three editor dialogs without showing them, by setting text in their edit widgets and
 * reading back what each dialog offers. The number dialog is checked for its hex and decimal
 * switch and for range checks at each bit width. The name dialog is checked for which names enable
 * OK. The multi-string dialog is checked for its split into one item per line. okEnabled reads the
 * state of the OK button, so each test sees what a user would see.
 */
#include "regedit/MultiStringDialog.h"
#include "regedit/NameDialog.h"
#include "regedit/NumberValueDialog.h"
#include "regedit_fixture.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace lx::regedit {
namespace {

// Finds the first QDialogButtonBox child and asks its standard Ok button whether it is enabled.
bool okEnabled(QDialog& dialog) {
    return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled();
}

TEST(NumberValueDialog, SwitchingTheBaseRewritesTheNumberAndBadInputBlocksOk) {
    NumberValueDialog dword("Limit", 255, 32);
    EXPECT_EQ(dword.windowTitle(), "Edit DWORD (32-bit) Value");
    EXPECT_TRUE(dword.hex());
    EXPECT_EQ(dword.dataEdit()->text(), "ff");
    dword.setHex(false);
    EXPECT_EQ(dword.dataEdit()->text(), "255");
    EXPECT_EQ(dword.value(), 255u);
    // 4294967296 is 2^32, one more than the largest DWORD 4294967295, so value() yields nothing
    // and OK turns grey.
    dword.dataEdit()->setText("4294967296"); // one past the range
    EXPECT_FALSE(dword.value());
    EXPECT_FALSE(okEnabled(dword));
    // Unreadable text stays as typed when the base changes.
    dword.setHex(true);
    EXPECT_EQ(dword.dataEdit()->text(), "4294967296");
    // Hex input is accepted in upper case. 0xDEADBEEF is 3735928559, which is what the switch back
    // to decimal shows.
    dword.dataEdit()->setText("DEADBEEF");
    EXPECT_TRUE(okEnabled(dword));
    EXPECT_EQ(dword.value(), 0xdeadbeefu);
    dword.setHex(false);
    EXPECT_EQ(dword.dataEdit()->text(), "3735928559");

    // The 64-bit dialog also opens in hex, and 0xffffffffffffffff, the largest QWORD, is accepted
    // whole.
    NumberValueDialog qword("Stamp", 0x1d9b1ded53e8000ull, 64);
    EXPECT_EQ(qword.windowTitle(), "Edit QWORD (64-bit) Value");
    EXPECT_EQ(qword.dataEdit()->text(), "1d9b1ded53e8000");
    qword.dataEdit()->setText("ffffffffffffffff");
    EXPECT_EQ(qword.value(), ~0ull);
}

TEST(NameDialog, KeyNamesNeedTextWithoutBackslashValueNamesOnlyText) {
    struct Case {
        bool keyName;
        const char* text;
        bool ok;
    } cases[] = {
        {true, "New Key #1", true}, {true, "", false},  {true, "a\\b", false},
        {false, "a\\b", true},      {false, "", false}, {false, " ", true},
    };
    // Each case builds a fresh dialog, so no text carries over. A key name may not contain a
    // backslash but a value name may, and a single space counts as a name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NameDialog dialog("New", "Name:", "x", c.keyName);
        dialog.edit()->setText(c.text);
        EXPECT_EQ(okEnabled(dialog), c.ok);
        EXPECT_EQ(dialog.problem().isEmpty(), c.ok);
        EXPECT_EQ(dialog.name(), c.text);
    }
}

TEST(MultiStringDialog, GivesOneItemPerLine) {
    MultiStringDialog dialog("List", {"one", "two"});
    EXPECT_EQ(dialog.dataEdit()->toPlainText(), "one\ntwo");
    dialog.dataEdit()->setPlainText("a\n\nb c");
    EXPECT_EQ(dialog.lines(), (std::vector<std::string>{"a", "", "b c"}));
    dialog.dataEdit()->setPlainText("");
    EXPECT_TRUE(dialog.lines().empty());
}

} // namespace
} // namespace lx::regedit
