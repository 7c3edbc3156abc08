#pragma once
// The two exclusion dialogs that keep a typed list: TfrmFolderExcluded ("ExcludeFolder", with a
// folder dialog over the machine's drives) and TfrmRegExclude ("ExcludeKeys", with the registry
// path picker). "Add" and "Remove" write the list at once, so Cancel keeps what they did; OK
// writes it once more. An empty entry or one already listed (letter case ignored) is not added.

#include "shell/ExclusionList.h"
#include "shell/ui/ParentForm.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lx::ui {

class TExclusionEntryDialog : public TfrmParentForm {
public:
    // The dialog's own texts.
    struct Texts {
        const char* objectName;
        const char* caption;
        const char* text;
        const char* pathLabel;
        const char* browseCaption;
    };

    void AddClick();
    void RemoveClick();
    void OkClick();
    void BrowseClick();

    // The entries as the list shows them, top to bottom.
    std::vector<std::string> Entries() const;

    // What the browse button offers; the text it answers replaces the box's (tests set it).
    std::function<std::optional<std::string>()> Browse;

    QLabel* lblText = nullptr;
    QLineEdit* txtPath = nullptr;
    QPushButton* btnBrowse = nullptr;
    QListWidget* lstItems = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    TExclusionEntryDialog(shell::ExclusionKind kind, const Texts& texts, QWidget* owner);
    // The typed text as the list keeps it.
    virtual std::string EntryOf(const std::string& typed) const;

private:
    void save();
    void updateButtons();

    shell::ExclusionKind kind_;
};

class TfrmFolderExcluded final : public TExclusionEntryDialog {
public:
    explicit TfrmFolderExcluded(QWidget* owner = nullptr);
    // Shows the dialog modally; true when it was closed with OK.
    static bool Execute(QWidget* owner);
};

class TfrmRegExclude final : public TExclusionEntryDialog {
public:
    explicit TfrmRegExclude(QWidget* owner = nullptr);
    static bool Execute(QWidget* owner);

protected:
    // A key written with a root the editor knows is kept with the root in full, as the
    // scanners compare full key paths.
    std::string EntryOf(const std::string& typed) const override;
};

} // namespace lx::ui
