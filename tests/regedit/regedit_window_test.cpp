/*
 * Opens a RegeditWindow on the fixture's machine and drives it as a user would: through its
 * actions, its tree and value list, and the scripted prompts. The registry is then checked through
 * the fixture's Win32 helpers. Start builds the window only after a test has written its keys and
 * LastKey, because the window reads LastKey when it is built and selects the deepest existing key
 * on that path. Rows and Click read and set the window's state the way the screen shows it. Modal
 * dialogs are answered from a zero-delay timer that fires inside the dialog's own event loop.
 */
#include "regedit/KeyTree.h"
#include "regedit/NumberValueDialog.h"
#include "regedit/RegeditWindow.h"
#include "regedit/StringValueDialog.h"
#include "regedit/ValueList.h"
#include "regedit/WindowPicture.h"
#include "regedit_fixture.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>
#include <fstream>

namespace lx::regedit {
namespace {

class RegeditWindowTest : public test::MachineTest {
protected:
    // The window is destroyed in this body, which runs before the base destructor releases the
    // machine and removes its folder.
    ~RegeditWindowTest() override { window_.reset(); }

    // Builds the window on the fixture's current machine with the shared scripted prompts. Any
    // earlier window is destroyed when it is replaced.
    RegeditWindow& Start() {
        window_ = std::make_unique<RegeditWindow>(*machine_, prompts_);
        return *window_;
    }
    // Rows of the value list as "name|type|data".
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        ValueList* list = window_->valueList();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const auto* item = list->topLevelItem(i);
            rows.push_back(
                (item->text(0) + "|" + item->text(1) + "|" + item->text(2)).toStdString());
        }
        return rows;
    }
    // Selects a key the way a click does.
    void Click(const RegKeyPath& path) {
        // itemFor finds only items already loaded into the tree, so tests expand a parent before
        // clicking a child beneath it.
        QTreeWidgetItem* item = window_->keyTree()->itemFor(path);
        ASSERT_TRUE(item) << path.fullPath();
        window_->keyTree()->setCurrentItem(item);
    }

    std::shared_ptr<test::ScriptedPrompts> prompts_ = std::make_shared<test::ScriptedPrompts>();
    std::unique_ptr<RegeditWindow> window_;
};

TEST_F(RegeditWindowTest, OpensAtTheDeepestExistingKeyOfLastKey) {
    ASSERT_EQ(MakeKey(HKEY_LOCAL_MACHINE, "Software\\Nordavin\\Lumivex\\Options"), ERROR_SUCCESS);
    ASSERT_EQ(MakeKey(HKEY_CURRENT_USER, "Software\\Vendor"), ERROR_SUCCESS);
    struct Case {
        const char* lastKey; // nullptr: no value at all
        const char* selected;
    } cases[] = {
        {"Computer\\HKEY_LOCAL_MACHINE\\Software\\Nordavin\\Lumivex\\Options",
         "Computer\\HKEY_LOCAL_MACHINE\\Software\\Nordavin\\Lumivex\\Options"},
        // Case as the registry spells it, whatever LastKey says.
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\NORDAVIN",
         "Computer\\HKEY_LOCAL_MACHINE\\Software\\Nordavin"},
        {"HKCU\\Software\\Vendor\\Gone\\Deeper", "Computer\\HKEY_CURRENT_USER\\Software\\Vendor"},
        {"My Computer\\HKEY_LOCAL_MACHINE\\Nothing", "Computer\\HKEY_LOCAL_MACHINE"},
        {"Computer\\HKEY_CURRENT_CONFIG", "Computer\\HKEY_CURRENT_CONFIG"},
        {"Computer", "Computer"},
        {"garbage\\more garbage\\x", "Computer"},
        {nullptr, "Computer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastKey ? c.lastKey : "(none)");
        // Destroying a window writes its own LastKey, as a later test shows. So the old window
        // goes first, and this case's value is written only after it is gone.
        window_.reset();
        if (c.lastKey)
            SetLastKey(c.lastKey);
        else
            RegDeleteKeyA(HKEY_CURRENT_USER, kRegeditKey);
        Start();
        // For HKCU\Software\Vendor\Gone\Deeper, Gone is missing, so the walk stops at Vendor.
        EXPECT_EQ(window_->currentPath().displayPath(), c.selected);
        EXPECT_EQ(window_->pathText().toStdString(), c.selected);
        // Every key on the way is open, so the selection is in sight.
        for (QTreeWidgetItem* up = window_->keyTree()->currentItem()->parent(); up;
             up = up->parent())
            EXPECT_TRUE(up->isExpanded());
        // Opening is no change of key: LastKey keeps what it said until the user moves.
        if (c.lastKey) {
            EXPECT_EQ(LastKey(), c.lastKey);
        }
    }
}

// Values are listed by name, not in the order they were written, after a (Default) row that shows
// (value not set) because it was never written.
TEST_F(RegeditWindowTest, ShowsTheValuesOfTheSelectedKey) {
    using namespace std::string_literals;
    const std::string app = "Software\\Nordavin\\Lumivex";
    SetString(HKEY_LOCAL_MACHINE, app, "InstallDir", "C:\\Program Files\\Nordavin\\Lumivex");
    // The bytes 2a 00 00 00 read little-endian are 42, shown as 0x0000002a (42).
    SetValue(HKEY_LOCAL_MACHINE, app, "Runs", REG_DWORD, "\x2a\0\0\0"s);
    SetValue(HKEY_LOCAL_MACHINE, app, "Blob", REG_BINARY, "\x01\x02"s);
    SetLastKey("HKEY_LOCAL_MACHINE\\" + app);
    Start();
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "(Default)|REG_SZ|(value not set)",
                          "Blob|REG_BINARY|01 02",
                          "InstallDir|REG_SZ|C:\\Program Files\\Nordavin\\Lumivex",
                          "Runs|REG_DWORD|0x0000002a (42)",
                      }));
    // The Computer node has no values.
    Click(RegKeyPath{});
    EXPECT_TRUE(Rows().empty());
}

// LastKey is written on each change of selection, on close and on destruction.
TEST_F(RegeditWindowTest, WritesLastKeyWhenTheKeyChangesAndAtTheEnd) {
    ASSERT_EQ(MakeKey(HKEY_LOCAL_MACHINE, "Software\\A\\B"), ERROR_SUCCESS);
    SetLastKey("HKLM\\Software");
    Start();
    // Expanding loads the children, so that Click can find them.
    window_->keyTree()->currentItem()->setExpanded(true);
    Click({HKEY_LOCAL_MACHINE, "Software\\A"});
    EXPECT_EQ(LastKey(), "Computer\\HKEY_LOCAL_MACHINE\\Software\\A");
    window_->keyTree()->currentItem()->setExpanded(true);
    Click({HKEY_LOCAL_MACHINE, "Software\\A\\B"});
    EXPECT_EQ(LastKey(), "Computer\\HKEY_LOCAL_MACHINE\\Software\\A\\B");
    // Someone else writes LastKey meanwhile; closing puts the editor's key back.
    SetLastKey("Computer\\HKEY_USERS");
    // Closing writes the editor's own key over what another writer left.
    window_->close();
    EXPECT_EQ(LastKey(), "Computer\\HKEY_LOCAL_MACHINE\\Software\\A\\B");
    // And so does ending without a close event.
    SetLastKey("Computer\\HKEY_USERS");
    window_.reset();
    EXPECT_EQ(LastKey(), "Computer\\HKEY_LOCAL_MACHINE\\Software\\A\\B");
}

TEST_F(RegeditWindowTest, TheViewSelectorReopensTheTreeInTheOtherView) {
    ASSERT_EQ(MakeKey(HKEY_LOCAL_MACHINE, "Software\\Only64\\Deep", KEY_WOW64_64KEY),
              ERROR_SUCCESS);
    // Only32 is created through the 32-bit view. In the 64-bit view it sits under Wow6432Node,
    // which is where the last step navigates to.
    ASSERT_EQ(MakeKey(HKEY_LOCAL_MACHINE, "Software\\Only32", KEY_WOW64_32KEY), ERROR_SUCCESS);
    SetLastKey("Computer\\HKEY_LOCAL_MACHINE\\Software\\Only64\\Deep");
    Start();
    EXPECT_EQ(window_->view(), RegistryView::Bits64);
    EXPECT_TRUE(window_->action("actView32")->isVisible());
    EXPECT_TRUE(window_->noteText().contains("64-bit view"));
    // Switching the view reopens the tree and selects the deepest part of the current path that
    // exists in the new view.
    window_->action("actView32")->trigger();
    EXPECT_EQ(window_->view(), RegistryView::Bits32);
    EXPECT_TRUE(window_->noteText().contains("32-bit view"));
    // The key does not exist in this view: its deepest existing ancestor is shown.
    EXPECT_EQ(window_->currentPath().displayPath(), "Computer\\HKEY_LOCAL_MACHINE\\Software");
    QTreeWidgetItem* software = window_->keyTree()->currentItem();
    QStringList names;
    for (int i = 0; i < software->childCount(); ++i)
        names << software->child(i)->text(0);
    EXPECT_TRUE(names.contains("Only32"));
    EXPECT_FALSE(names.contains("Only64"));
    // In the 32-bit view, Software shows what Wow6432Node holds, and not the Wow6432Node key
    // itself.
    EXPECT_FALSE(names.contains("Wow6432Node"));
    window_->action("actView64")->trigger();
    window_->navigateTo({HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\Only32"});
    EXPECT_EQ(window_->currentPath().fullPath(),
              "HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Only32");
}

// The first deleteKey takes false from the queue and deletes nothing. The second takes true and
// removes the key with all its subkeys.
TEST_F(RegeditWindowTest, DeletesAKeyWithItsSubKeysOnlyAfterYes) {
    ASSERT_EQ(MakeKey(HKEY_CURRENT_USER, "Software\\Doomed\\Child\\Grandchild"), ERROR_SUCCESS);
    SetLastKey("HKEY_CURRENT_USER\\Software\\Doomed");
    Start();
    prompts_->confirmAnswers = {false, true};
    window_->deleteKey();
    ASSERT_EQ(prompts_->asked.size(), 1u);
    EXPECT_EQ(prompts_->asked[0].caption, "Confirm Key Delete");
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Doomed\\Child\\Grandchild"));

    window_->deleteKey();
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Doomed"));
    EXPECT_TRUE(prompts_->shown.empty());
    // Once the key is gone, its parent is selected and written as LastKey.
    EXPECT_EQ(window_->currentPath().fullPath(), "HKEY_CURRENT_USER\\Software");
    EXPECT_FALSE(window_->keyTree()->itemFor({HKEY_CURRENT_USER, "Software\\Doomed"}));
    EXPECT_EQ(LastKey(), "Computer\\HKEY_CURRENT_USER\\Software");

    // A root cannot be deleted: nothing is even asked.
    Click({HKEY_CURRENT_USER, ""});
    window_->deleteKey();
    EXPECT_EQ(prompts_->asked.size(), 2u);
}

// The delete goes as far as it can. Free goes and Locked stays, one error prompt reports the
// failure, and Guarded stays selected with only Locked under it.
TEST_F(RegeditWindowTest, AKeyThatCannotGoIsReportedAndWhatIsLeftStaysInSight) {
    ASSERT_EQ(MakeKey(HKEY_CURRENT_USER, "Software\\Guarded\\Free"), ERROR_SUCCESS);
    ASSERT_EQ(MakeKey(HKEY_CURRENT_USER, "Software\\Guarded\\Locked"), ERROR_SUCCESS);
    // The machine is released before the hive file is appended to and reopened afterwards, so the
    // reopened machine reads the new entry.
    machine_.reset();
    {
        // A key that grants reading only, as a hive may say.
        std::ofstream out(dir_ / "user.reg", std::ios::app);
        out << "\n[Software\\\\Guarded\\\\Locked] 1700000000\n#access=0x20019\n";
    }
    Open();
    SetLastKey("HKEY_CURRENT_USER\\Software\\Guarded");
    Start();
    prompts_->confirmAnswers = {true};
    window_->deleteKey();
    ASSERT_EQ(prompts_->shown.size(), 1u);
    EXPECT_EQ(prompts_->shown[0].caption, "Error Deleting Key");
    // The message names Guarded, the key the user asked to delete, not Locked, where the refusal
    // came from.
    EXPECT_EQ(prompts_->shown[0].text, "Cannot delete Guarded: Access is denied.");
    EXPECT_EQ(prompts_->shown[0].kind, PromptKind::Error);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Guarded\\Locked"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Guarded\\Free"));
    EXPECT_EQ(window_->currentPath().fullPath(), "HKEY_CURRENT_USER\\Software\\Guarded");
    QTreeWidgetItem* guarded = window_->keyTree()->currentItem();
    guarded->setExpanded(true);
    ASSERT_EQ(guarded->childCount(), 1);
    EXPECT_EQ(guarded->child(0)->text(0), "Locked");
}

// Changes written through the fixture after the window opened appear only after a refresh.
TEST_F(RegeditWindowTest, RefreshShowsChangesMadeElsewhereAndKeepsThePlace) {
    ASSERT_EQ(MakeKey(HKEY_CURRENT_USER, "Software\\Seen\\Inner"), ERROR_SUCCESS);
    SetLastKey("HKEY_CURRENT_USER\\Software\\Seen\\Inner");
    Start();
    ASSERT_EQ(window_->currentPath().fullPath(), "HKEY_CURRENT_USER\\Software\\Seen\\Inner");
    ASSERT_EQ(MakeKey(HKEY_CURRENT_USER, "Software\\Seen\\Later"), ERROR_SUCCESS);
    SetString(HKEY_CURRENT_USER, "Software\\Seen\\Inner", "added", "yes");
    EXPECT_FALSE(window_->keyTree()->itemFor({HKEY_CURRENT_USER, "Software\\Seen\\Later"}));
    window_->action("actRefresh")->trigger();
    EXPECT_TRUE(window_->keyTree()->itemFor({HKEY_CURRENT_USER, "Software\\Seen\\Later"}));
    EXPECT_EQ(window_->currentPath().fullPath(), "HKEY_CURRENT_USER\\Software\\Seen\\Inner");
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"(Default)|REG_SZ|(value not set)", "added|REG_SZ|yes"}));
    // The key shown is gone: its parent is shown instead.
    ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Seen\\Inner"), ERROR_SUCCESS);
    // If the key on screen has vanished, refresh falls back to its parent.
    window_->refresh();
    EXPECT_EQ(window_->currentPath().fullPath(), "HKEY_CURRENT_USER\\Software\\Seen");
    EXPECT_FALSE(window_->keyTree()->itemFor({HKEY_CURRENT_USER, "Software\\Seen\\Inner"}));
}

// Names are popped in order: Child for the new key, Greeting for the new value, and Hello for the
// rename.
TEST_F(RegeditWindowTest, NewKeyAndValuesAndRenameGoThroughTheWindow) {
    ASSERT_EQ(MakeKey(HKEY_CURRENT_USER, "Software\\Work"), ERROR_SUCCESS);
    SetLastKey("HKEY_CURRENT_USER\\Software\\Work");
    Start();
    prompts_->names = {QString("Child"), QString("Greeting"), QString("Hello")};
    window_->newKey();
    // The name dialog is offered New Key #1 as its starting text.
    EXPECT_EQ(prompts_->nameInitials.back(), "New Key #1");
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Work\\Child"));
    EXPECT_EQ(window_->currentPath().fullPath(), "HKEY_CURRENT_USER\\Software\\Work\\Child");

    window_->newValue(REG_SZ);
    EXPECT_EQ(prompts_->nameCaptions.back(), "New String Value");
    // A new string value holds one NUL byte, which is an empty REG_SZ.
    EXPECT_EQ(Value(HKEY_CURRENT_USER, "Software\\Work\\Child", "Greeting"),
              std::make_pair(REG_SZ, std::string(1, '\0')));
    ASSERT_TRUE(window_->valueList()->currentEntry());
    EXPECT_EQ(window_->valueList()->currentEntry()->name, "Greeting");
    // In a QTreeWidget the current item and the selection are separate, so the value is selected
    // explicitly before renameValue.
    window_->valueList()->currentItem()->setSelected(true);

    window_->renameValue();
    EXPECT_FALSE(Value(HKEY_CURRENT_USER, "Software\\Work\\Child", "Greeting"));
    EXPECT_TRUE(Value(HKEY_CURRENT_USER, "Software\\Work\\Child", "Hello"));

    // A name that exists: the Windows message, nothing changed.
    prompts_->names = {QString("Child")};
    Click({HKEY_CURRENT_USER, "Software\\Work"});
    // The taken name Child is refused with the Windows message, and neither the key nor its value
    // is touched.
    window_->newKey();
    ASSERT_EQ(prompts_->shown.size(), 1u);
    EXPECT_EQ(prompts_->shown[0].caption, "Error Creating Key");
    EXPECT_TRUE(prompts_->shown[0].text.contains("already exists"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Work\\Child"));
    EXPECT_TRUE(Value(HKEY_CURRENT_USER, "Software\\Work\\Child", "Hello"));
}

TEST_F(RegeditWindowTest, DeletesSelectedValuesAfterConfirmation) {
    SetString(HKEY_CURRENT_USER, "Software\\Vals", "a", "1");
    SetString(HKEY_CURRENT_USER, "Software\\Vals", "b", "2");
    SetString(HKEY_CURRENT_USER, "Software\\Vals", "c", "3");
    SetLastKey("HKEY_CURRENT_USER\\Software\\Vals");
    Start();
    ValueList* list = window_->valueList();
    ASSERT_EQ(list->topLevelItemCount(), 4);
    // (Default) is row 0, so rows 1 and 3 are a and c, and b is left unselected.
    list->topLevelItem(1)->setSelected(true); // a
    list->topLevelItem(3)->setSelected(true); // c
    prompts_->confirmAnswers = {true};
    window_->deleteValues();
    ASSERT_EQ(prompts_->asked.size(), 1u);
    EXPECT_EQ(prompts_->asked[0].caption, "Confirm Value Delete");
    EXPECT_TRUE(prompts_->asked[0].text.contains("these values"));
    EXPECT_FALSE(Value(HKEY_CURRENT_USER, "Software\\Vals", "a"));
    EXPECT_TRUE(Value(HKEY_CURRENT_USER, "Software\\Vals", "b"));
    EXPECT_FALSE(Value(HKEY_CURRENT_USER, "Software\\Vals", "c"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"(Default)|REG_SZ|(value not set)", "b|REG_SZ|2"}));
}

// Typing 4000000000 in decimal gives 0xEE6B2800, which is stored little-endian as 00 28 6b ee.
TEST_F(RegeditWindowTest, ModifiesADwordTypedInDecimal) {
    using namespace std::string_literals;
    SetValue(HKEY_CURRENT_USER, "Software\\Num", "Limit", REG_DWORD, "\x10\0\0\0"s);
    SetLastKey("HKEY_CURRENT_USER\\Software\\Num");
    Start();
    ASSERT_TRUE(window_->valueList()->selectValue("Limit"));
    // The dialog is modal: answer it once it is up.
    bool seen = false;
    // A zero-delay singleShot runs the next time an event loop turns, which is the dialog's modal
    // loop. So the lambda finds the dialog as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<NumberValueDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        seen = true;
        // The stored 16 appears as 10 in hex, the base the dialog opens in.
        EXPECT_EQ(dialog->dataEdit()->text(), "10"); // hex
        dialog->setHex(false);
        EXPECT_EQ(dialog->dataEdit()->text(), "16");
        dialog->dataEdit()->setText("4000000000");
        dialog->accept();
    });
    window_->modifyValue();
    EXPECT_TRUE(seen);
    const auto v = Value(HKEY_CURRENT_USER, "Software\\Num", "Limit");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->first, REG_DWORD);
    EXPECT_EQ(v->second, "\x00\x28\x6b\xee"s);
    // The modified value stays the current entry after the write.
    EXPECT_EQ(window_->valueList()->currentEntry()->name, "Limit");
}

// Keys and values named in Cyrillic and CJK open, show and change like any other.
TEST_F(RegeditWindowTest, OpensAndEditsKeysAndValuesInOtherScripts) {
    // The key path and names are UTF-8 here. The fixture converts the path and string data to ANSI
    // before the Win32 calls.
    const std::string key = "Software\\Ключ\\鍵";
    SetString(HKEY_CURRENT_USER, key, "имя", "Привет");
    SetString(HKEY_CURRENT_USER, key, "名前", "你好，世界");
    SetLastKey("HKEY_CURRENT_USER\\" + key);
    Start();
    EXPECT_EQ(window_->currentPath().fullPath(), "HKEY_CURRENT_USER\\" + key);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"(Default)|REG_SZ|(value not set)",
                                                "имя|REG_SZ|Привет", "名前|REG_SZ|你好，世界"}));

    // Modify the Cyrillic value's data in its dialog.
    ASSERT_TRUE(window_->valueList()->selectValue("имя"));
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<StringValueDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        seen = true;
        EXPECT_EQ(dialog->dataEdit()->text(), QString::fromUtf8("Привет"));
        dialog->dataEdit()->setText(QString::fromUtf8("Здравствуй, 世界"));
        dialog->accept();
    });
    window_->modifyValue();
    EXPECT_TRUE(seen);
    EXPECT_EQ(StringValue(HKEY_CURRENT_USER, key, "имя"), "Здравствуй, 世界");

    // Rename the CJK value, then make a new key and value named in both scripts.
    ASSERT_TRUE(window_->valueList()->selectValue("名前"));
    window_->valueList()->currentItem()->setSelected(true);
    // Three names, popped in order: the rename, the new key, then the new value inside that key.
    prompts_->names = {QString::fromUtf8("名前 имя"), QString::fromUtf8("Новый 新"),
                       QString::fromUtf8("値")};
    window_->renameValue();
    EXPECT_FALSE(Value(HKEY_CURRENT_USER, key, "名前"));
    EXPECT_EQ(StringValue(HKEY_CURRENT_USER, key, "名前 имя"), "你好，世界");
    window_->newKey();
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, key + "\\Новый 新"));
    EXPECT_EQ(window_->currentPath().fullPath(), "HKEY_CURRENT_USER\\" + key + "\\Новый 新");
    window_->newValue(REG_SZ);
    EXPECT_TRUE(Value(HKEY_CURRENT_USER, key + "\\Новый 新", "値"));
    EXPECT_TRUE(prompts_->shown.empty());

    // And the key goes again, with what it holds.
    prompts_->confirmAnswers = {true};
    // Removes the newly selected key Новый 新 and leaves its parent in place.
    window_->deleteKey();
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key + "\\Новый 新"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, key));
}

// On a read-only machine the editing actions are disabled, and deleteKey asks nothing and changes
// nothing. LastKey keeps the short form written before, because the window writes nothing.
TEST_F(RegeditWindowTest, AReadOnlyMachineOpensForBrowsingOnly) {
    ASSERT_EQ(MakeKey(HKEY_CURRENT_USER, "Software\\Look\\Inside"), ERROR_SUCCESS);
    SetString(HKEY_CURRENT_USER, "Software\\Look", "v", "1");
    SetLastKey("HKEY_CURRENT_USER\\Software\\Look");
    Open(true);
    Start();
    EXPECT_FALSE(window_->editingEnabled());
    EXPECT_TRUE(window_->noteText().contains("Read-only"));
    for (const char* name :
         {"actNewKey", "actNewString", "actNewDword", "actDelete", "actModify", "actRename"})
        EXPECT_FALSE(window_->action(name)->isEnabled()) << name;
    // Two rows: (Default) and v.
    EXPECT_EQ(window_->valueList()->topLevelItemCount(), 2);
    prompts_->confirmAnswers = {true};
    window_->deleteKey();
    EXPECT_TRUE(prompts_->asked.empty());
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Look\\Inside"));
    // Browsing works, and LastKey is left alone.
    window_->keyTree()->currentItem()->setExpanded(true);
    Click({HKEY_CURRENT_USER, "Software\\Look\\Inside"});
    EXPECT_EQ(window_->currentPath().fullPath(), "HKEY_CURRENT_USER\\Software\\Look\\Inside");
    window_.reset();
    EXPECT_EQ(LastKey(), "HKEY_CURRENT_USER\\Software\\Look");
}

// The flush puts the hive on disk. Moving user.reg's modification time five seconds ahead makes
// the file look changed since it was read, so the next edit reads it again. The file only gained a
// blank line, so that read succeeds and editing stays on.
TEST_F(RegeditWindowTest, AHiveAnotherProgramWroteIsReadAgainBeforeEditing) {
    SetString(HKEY_CURRENT_USER, "Software\\Shared", "v", "1");
    SetLastKey("HKEY_CURRENT_USER\\Software\\Shared");
    ASSERT_TRUE(machine_->flush());
    Start();
    // Another program rewrote the user's hive since it was read; nothing of ours is unsaved.
    {
        std::ofstream out(dir_ / "user.reg", std::ios::app);
        out << "\n";
    }
    std::filesystem::last_write_time(
        dir_ / "user.reg", std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    prompts_->names = {QString("Fresh")};
    window_->newKey();
    EXPECT_TRUE(window_->editingEnabled());
    EXPECT_TRUE(prompts_->shown.empty());
}

// Here user.reg is replaced by text that is no hive, so reading it again fails. Editing is turned
// off, the note says Read-only, and an error naming user.reg is shown.
TEST_F(RegeditWindowTest, AHiveThatCannotBeReadAgainStopsEditingAndSaysWhy) {
    SetString(HKEY_CURRENT_USER, "Software\\Shared", "v", "1");
    SetLastKey("HKEY_CURRENT_USER\\Software\\Shared");
    ASSERT_TRUE(machine_->flush());
    Start();
    ASSERT_TRUE(window_->editingEnabled());
    // Another program left something that is not a registry file.
    std::ofstream(dir_ / "user.reg", std::ios::trunc) << "not a registry file\n";
    std::filesystem::last_write_time(
        dir_ / "user.reg", std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    prompts_->names = {QString("Fresh")};
    window_->newKey();
    EXPECT_FALSE(window_->editingEnabled());
    EXPECT_TRUE(window_->noteText().contains("Read-only"));
    ASSERT_FALSE(prompts_->shown.empty());
    EXPECT_TRUE(prompts_->shown.back().text.contains("user.reg"))
        << prompts_->shown.back().text.toStdString();
    EXPECT_EQ(prompts_->shown.back().kind, PromptKind::Error);
    EXPECT_FALSE(window_->action("actNewKey")->isEnabled());
}

// Fills one key with a value of each common type, then saves a picture of the window and checks
// that it loads at the window's size.
TEST_F(RegeditWindowTest, SavesAPictureOfTheWindow) {
    using namespace std::string_literals;
    const std::string app = "Software\\Nordavin\\Lumivex";
    for (const char* k :
         {"Software\\Classes", "Software\\Microsoft\\Windows\\CurrentVersion",
          "Software\\Nordavin\\Lumivex\\Options", "Software\\Nordavin\\Lumivex\\Scheduler",
          "Software\\Policies", "Software\\RegisteredApplications"})
        ASSERT_EQ(MakeKey(HKEY_LOCAL_MACHINE, k), ERROR_SUCCESS);
    SetString(HKEY_LOCAL_MACHINE, app, "", "Lumivex");
    SetString(HKEY_LOCAL_MACHINE, app, "InstallDir", "C:\\Program Files (x86)\\Nordavin\\Lumivex");
    SetValue(HKEY_LOCAL_MACHINE, app, "DataDir", REG_EXPAND_SZ, "%APPDATA%\\Lumivex"s + '\0');
    SetValue(HKEY_LOCAL_MACHINE, app, "ScanCount", REG_DWORD, "\x2a\0\0\0"s);
    SetValue(HKEY_LOCAL_MACHINE, app, "InstallTime", REG_QWORD,
             "\x00\x80\x3e\xd5\xde\xb1\xd9\x01"s);
    SetValue(HKEY_LOCAL_MACHINE, app, "Sections", REG_MULTI_SZ,
             "Shared DLLs\0App Paths\0Fonts\0\0"s);
    SetValue(HKEY_LOCAL_MACHINE, app, "Signature", REG_BINARY, "\x4c\x58\x01\x00\xde\xad\xbe\xef"s);
    SetLastKey("Computer\\HKEY_LOCAL_MACHINE\\" + app);
    Start();
    // The picture is written under the build directory that the LUMIVEX_BINARY_DIR macro gives.
    const QString file = QString(LUMIVEX_BINARY_DIR) + "/screenshots/regedit.png";
    ASSERT_TRUE(saveWindowPicture(*window_, file));
    QImage picture(file);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), window_->size());
}

} // namespace
} // namespace lx::regedit

namespace lx::regedit {
namespace {

using Win32RegeditWindowTest = test::Win32MachineTest;

// A 32-bit machine has one registry view. The 32-bit action is hidden, the note says so, and
// setView(Bits32) leaves the view at Bits64.
TEST_F(Win32RegeditWindowTest, AWin32MachineHasNoViewToChoose) {
    ASSERT_EQ(MakeKey(HKEY_LOCAL_MACHINE, "Software\\Plain"), ERROR_SUCCESS);
    // Built on the stack, so the window is destroyed before the fixture's destructor releases the
    // machine.
    RegeditWindow window(*machine_, std::make_shared<test::ScriptedPrompts>());
    EXPECT_FALSE(window.action("actView32")->isVisible());
    EXPECT_TRUE(window.noteText().contains("32-bit machine"));
    window.setView(RegistryView::Bits32);
    EXPECT_EQ(window.view(), RegistryView::Bits64);
    EXPECT_TRUE(window.navigateTo({HKEY_LOCAL_MACHINE, "Software\\Plain"}));
}

} // namespace
} // namespace lx::regedit
