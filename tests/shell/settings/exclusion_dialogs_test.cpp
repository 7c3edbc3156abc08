// The three exclusion dialogs and the registry path picker: each dialog writes its own list,
// a scan honours the list at once, and the picker answers keys of either view.

#include "regedit/KeyTree.h"
#include "regedit/ValueList.h"
#include "settings_fixture.h"
#include "shell/settings/DriveExcludeDialog.h"
#include "shell/settings/EntryExcludeDialog.h"
#include "shell/settings/MachineFolderDialog.h"
#include "shell/settings/RegPathDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <fstream>

namespace lx::ui::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGoneDll = "C:\\Program Files\\Gone App\\gone.dll";

class ExclusionDialogTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        StartMain();
    }
    void Plant() {
        const DWORD one = 1;
        SetValue(kSharedDlls, kGoneDll, REG_DWORD,
                 std::string(reinterpret_cast<const char*>(&one), 4), HKEY_LOCAL_MACHINE,
                 KEY_WOW64_64KEY);
    }
};

// Folder and key dialogs: Add and Remove write at once, so a scan right after sees the list;
// Cancel keeps what they did; empty and duplicate entries are not added.
TEST_F(ExclusionDialogTest, EntryDialogsWriteTheirListsAndAScanHonoursThem) {
    Plant();
    ASSERT_GT(ScanSharedPrograms(), 0u);
    struct Case {
        std::function<std::unique_ptr<TExclusionEntryDialog>()> make;
        const char* value;
        const char* typed;
        const char* kept; // as the list keeps it
        const char* stored;
        const char* shot;
    };
    const Case cases[] = {
        {[] { return std::make_unique<TfrmFolderExcluded>(); }, "ExcludeFolder",
         "  C:\\Program Files\\Gone App ", "C:\\Program Files\\Gone App",
         "\"C:\\Program Files\\Gone App\"", "dialog-folders.png"},
        {[] { return std::make_unique<TfrmRegExclude>(); }, "ExcludeKeys",
         "hklm\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
         "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
         "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
         "dialog-keys.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        prompts_->Clear();
        auto dialog = c.make();
        EXPECT_FALSE(dialog->btnAdd->isEnabled());
        dialog->txtPath->setText(c.typed);
        dialog->btnAdd->click();
        EXPECT_EQ(dialog->Entries(), std::vector<std::string>{c.kept});
        EXPECT_TRUE(dialog->txtPath->text().isEmpty());
        EXPECT_EQ(Stored(kOptionsKey, c.value), c.stored);
        EXPECT_EQ(ScanSharedPrograms(), 0u);

        // The same entry in another case, and blanks only: not added, and said why.
        dialog->txtPath->setText(QString(c.kept).toLower());
        dialog->btnAdd->click();
        dialog->txtPath->setText("   ");
        dialog->btnAdd->click();
        EXPECT_EQ(dialog->Entries().size(), 1u);
        EXPECT_EQ(prompts_->MessageTexts().size(), 2u);
        dialog->txtPath->setText("Second entry");
        dialog->btnAdd->click();
        SaveShot(*dialog, c.shot);

        dialog->lstItems->setCurrentRow(0);
        dialog->btnRemove->click();
        EXPECT_EQ(dialog->Entries(), std::vector<std::string>{"Second entry"});
        EXPECT_GT(ScanSharedPrograms(), 0u);
        // Cancel keeps what Add and Remove wrote.
        dialog->btnCancel->click();
        EXPECT_EQ(Stored(kOptionsKey, c.value), "\"Second entry\"");
    }
}

TEST_F(ExclusionDialogTest, DriveDialogWritesTheTickedDrivesOnOkOnly) {
    // A CD drive with a disc in it, and its label (the machine cannot show an empty one).
    fs::create_directories(dir_ / "disc");
    std::ofstream(dir_ / "disc" / ".windows-label") << "Setup Disc";
    fs::create_symlink("../disc", dir_ / "dosdevices" / "d:");
    SetString("Software\\Wine\\Drives", "d:", "cdrom", HKEY_LOCAL_MACHINE);
    Plant();
    {
        TfrmDriveExclude dialog;
        ASSERT_EQ(dialog.Rows().size(), 2u);
        EXPECT_EQ(dialog.Rows()[0].Drive, "C:\\");
        EXPECT_EQ(dialog.Rows()[0].DriveType, "Fixed");
        EXPECT_NE(dialog.Rows()[0].Capacity.find(" MB"), std::string::npos);
        EXPECT_EQ(dialog.Rows()[1].DriveType, "CD ROM");
        EXPECT_EQ(dialog.Rows()[1].VolumeName, "SETUP DISC");
        EXPECT_NE(dialog.Rows()[1].FreeSpace.find(" MB"), std::string::npos);
        dialog.lstDrives->topLevelItem(0)->setCheckState(0, Qt::Checked);
        SaveShot(dialog, "dialog-drives.png");
        dialog.btnCancel->click();
    }
    EXPECT_EQ(Stored(kOptionsKey, "ExcludeDrive"), std::nullopt);
    {
        TfrmDriveExclude dialog;
        dialog.lstDrives->topLevelItem(0)->setCheckState(0, Qt::Checked);
        dialog.btnOK->click();
    }
    EXPECT_EQ(Stored(kOptionsKey, "ExcludeDrive"), "C:\\");
    EXPECT_EQ(ScanSharedPrograms(), 0u);
    {
        TfrmDriveExclude dialog;
        EXPECT_EQ(dialog.lstDrives->topLevelItem(0)->checkState(0), Qt::Checked);
        EXPECT_EQ(dialog.lstDrives->topLevelItem(1)->checkState(0), Qt::Unchecked);
        dialog.lstDrives->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        dialog.btnOK->click();
    }
    EXPECT_EQ(Stored(kOptionsKey, "ExcludeDrive"), "");
    EXPECT_GT(ScanSharedPrograms(), 0u);
}

TEST_F(ExclusionDialogTest, EditButtonsOpenTheDialogsModallyAndEnableApply) {
    TframeSettings& page = OpenPage();
    page.OpenExclusionDialog = nullptr;
    page.ApplyClick();
    ASSERT_FALSE(page.btnApply->isEnabled());
    // The real dialog, closed with Cancel once it shows.
    page.OpenExclusionDialog = [&page](shell::ExclusionKind) {
        QString shown;
        QTimer::singleShot(0, [&shown] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shown = dialog->windowTitle();
                dialog->reject();
            }
        });
        const bool ok = TfrmFolderExcluded::Execute(&page);
        EXPECT_EQ(shown, "Files and folders to be excluded");
        return ok;
    };
    page.pgSettings->setCurrentIndex(kTabExcludeList);
    page.btnEditFolders->click();
    EXPECT_TRUE(page.btnApply->isEnabled());
}

TEST_F(ExclusionDialogTest, KeyDialogTakesThePickersKey) {
    TfrmRegExclude dialog;
    dialog.Browse = [] { return std::optional<std::string>("HKEY_CURRENT_USER\\Software"); };
    dialog.btnBrowse->click();
    EXPECT_EQ(dialog.txtPath->text(), "HKEY_CURRENT_USER\\Software");
}

TEST_F(ExclusionDialogTest, PickerAnswersAKeyOfEitherView) {
    SetString("SOFTWARE\\Only64", "v", "x", HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY);
    SetString("SOFTWARE\\Only32", "v", "x", HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY);
    TfrmRegPath picker;
    EXPECT_EQ(picker.windowTitle(), kRegPathCaption);
    EXPECT_TRUE(picker.cbView->isVisibleTo(&picker));
    EXPECT_EQ(picker.txtSelectedPath->text(), kMyComputerNode);
    EXPECT_FALSE(picker.btnOK->isEnabled());

    struct Case {
        regedit::RegistryView view;
        const char* key;
        const char* missing; // the other view's key
    };
    for (const Case& c :
         {Case{regedit::RegistryView::Bits64, "SOFTWARE\\Only64", "HKLM\\SOFTWARE\\Only32"},
          Case{regedit::RegistryView::Bits32, "SOFTWARE\\Only32", "HKLM\\SOFTWARE\\Only64"}}) {
        picker.SetView(c.view);
        prompts_->Clear();
        // A typed key that does not exist in this view is refused; the picker stays open.
        picker.txtSelectedPath->setText(c.missing);
        picker.OkClick();
        EXPECT_EQ(prompts_->MessageTexts().size(), 1u);
        EXPECT_TRUE(picker.ChosenPath().empty());
        // Selecting the key in the tree shows its path; Enter in the tree takes it.
        ASSERT_TRUE(picker.tvRegistry->navigateTo(
            *regedit::parseKeyPath(std::string("HKEY_LOCAL_MACHINE\\") + c.key)));
        EXPECT_EQ(picker.txtSelectedPath->text().toStdString(),
                  std::string("HKEY_LOCAL_MACHINE\\") + c.key);
        EXPECT_TRUE(picker.btnOK->isEnabled());
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(picker.tvRegistry, &enter);
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_EQ(picker.ChosenPath(), std::string("HKEY_LOCAL_MACHINE\\") + c.key);
        EXPECT_EQ(picker.lvValues->topLevelItemCount(), 2); // the default value and "v"
        picker.setResult(QDialog::Rejected);
    }
    // A typed short form takes the registry's spelling.
    picker.SetView(regedit::RegistryView::Bits64);
    picker.txtSelectedPath->setText("hkcu\\software");
    picker.OkClick();
    EXPECT_EQ(picker.ChosenPath(), "HKEY_CURRENT_USER\\Software");
    picker.tvRegistry->navigateTo(*regedit::parseKeyPath("HKEY_LOCAL_MACHINE\\SOFTWARE\\Only64"));
    SaveShot(picker, "dialog-registry-path.png");
}

TEST_F(ExclusionDialogTest, FolderChooserShowsTheMachinesDrives) {
    fs::create_directories(HostPath("Data/Inner"));
    MachineFolderDialog chooser(kBackupFolderTitle);
    ASSERT_GE(chooser.tvFolders->topLevelItemCount(), 1);
    EXPECT_EQ(chooser.tvFolders->topLevelItem(0)->text(0), "C:\\");
    EXPECT_TRUE(chooser.OpenAt("c:\\data\\inner"));
    EXPECT_EQ(chooser.SelectedFolder(), "C:\\Data\\Inner");
    EXPECT_FALSE(chooser.OpenAt("C:\\Data\\Nowhere"));
    EXPECT_EQ(chooser.SelectedFolder(), "C:\\Data");
}

} // namespace
} // namespace lx::ui::test
