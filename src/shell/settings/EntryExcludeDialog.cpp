#include "shell/settings/EntryExcludeDialog.h"

#include "Common/PromptService.h"
#include "platform/registry/TRegistry.h"
#include "platform/text/Encoding.h"
#include "regedit/RegKeyPath.h"
#include "shell/settings/MachineFolderDialog.h"
#include "shell/settings/RegPathDialog.h"
#include "shell/settings/SettingsStore.h"
#include "shell/ui/AnsiText.h"
#include "shell/ui/PageStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace lx::ui {

namespace {

constexpr TExclusionEntryDialog::Texts kFolderTexts{
    "frmFolderExcluded", "Files and folders to be excluded",
    "Please select files and folders and click \"Add\" to add them to your files and folders to "
    "be excluded list",
    "Path:", "..."};

constexpr TExclusionEntryDialog::Texts kKeyTexts{
    "frmRegExclude", "Registry keys to be excluded",
    "Please enter a registry key below and click \"Add\" to add to your registry keys to be "
    "excluded list",
    "Key:", "Select"};

template <class Dialog> bool executeModal(QWidget* owner) {
    Dialog dialog(owner);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

TExclusionEntryDialog::TExclusionEntryDialog(shell::ExclusionKind kind, const Texts& texts,
                                             QWidget* owner)
    : TfrmParentForm(owner), kind_(kind) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName(texts.objectName);
    setWindowTitle(texts.caption);
    auto* layout = new QVBoxLayout(pnlBorder);
    layout->setContentsMargins(12, 12, 12, 12);
    lblText = new QLabel(texts.text, pnlBorder);
    lblText->setObjectName("lblText");
    lblText->setWordWrap(true);
    layout->addWidget(lblText);

    auto* pathRow = new QHBoxLayout;
    auto* pathLabel = new QLabel(texts.pathLabel, pnlBorder);
    txtPath = new QLineEdit(pnlBorder);
    txtPath->setObjectName("txtPath");
    pathLabel->setBuddy(txtPath);
    btnBrowse = new QPushButton(texts.browseCaption, pnlBorder);
    btnBrowse->setObjectName("btnBrowse");
    pathRow->addWidget(pathLabel);
    pathRow->addWidget(txtPath, 1);
    pathRow->addWidget(btnBrowse);
    layout->addLayout(pathRow);

    auto* listRow = new QHBoxLayout;
    lstItems = new QListWidget(pnlBorder);
    lstItems->setObjectName("lstItems");
    listRow->addWidget(lstItems, 1);
    auto* side = new QVBoxLayout;
    btnAdd = new QPushButton("Add", pnlBorder);
    btnAdd->setObjectName("btnAdd");
    btnRemove = new QPushButton("Remove", pnlBorder);
    btnRemove->setObjectName("btnRemove");
    side->addWidget(btnAdd);
    side->addWidget(btnRemove);
    side->addStretch(1);
    btnOK = new QPushButton("OK", pnlBorder);
    btnOK->setObjectName("btnOK");
    btnCancel = new QPushButton("Cancel", pnlBorder);
    btnCancel->setObjectName("btnCancel");
    side->addWidget(btnOK);
    side->addWidget(btnCancel);
    listRow->addLayout(side);
    layout->addLayout(listRow, 1);
    for (QPushButton* b : {btnAdd, btnRemove, btnOK})
        b->setStyleSheet(kActionButtonStyle);
    for (QPushButton* b : {btnBrowse, btnCancel})
        b->setStyleSheet(kQuietButtonStyle);

    for (const std::string& entry : shell::ReadExclusions(*SettingsStore(), kind_))
        lstItems->addItem(FromAnsi(entry));

    connect(txtPath, &QLineEdit::textChanged, this, [this] { updateButtons(); });
    connect(lstItems, &QListWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { RemoveClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBrowse, &QPushButton::clicked, this, [this] { BrowseClick(); });
    updateButtons();
    resize(520, 360);
}

std::vector<std::string> TExclusionEntryDialog::Entries() const {
    std::vector<std::string> entries;
    for (int i = 0; i < lstItems->count(); ++i)
        entries.push_back(ToAnsi(lstItems->item(i)->text()));
    return entries;
}

std::string TExclusionEntryDialog::EntryOf(const std::string& typed) const {
    return shell::CleanExclusionEntry(kind_, typed);
}

void TExclusionEntryDialog::updateButtons() {
    btnAdd->setEnabled(!txtPath->text().isEmpty());
    btnRemove->setEnabled(!lstItems->selectedItems().isEmpty());
}

void TExclusionEntryDialog::save() {
    try {
        shell::WriteExclusions(*SettingsStore(), kind_, Entries());
    } catch (const platform::ERegistryException& e) {
        common::ShowGeneralError(e.what());
    }
}

void TExclusionEntryDialog::AddClick() {
    const std::string entry = EntryOf(ToAnsi(txtPath->text()));
    const shell::EntryCheck check = shell::CheckNewEntry(kind_, Entries(), entry);
    if (check != shell::EntryCheck::Ok) {
        common::ShowMessageBox(shell::EntryCheckText(check, entry),
                               std::string(common::kAppCaption), common::PromptIcon::Information);
        return;
    }
    lstItems->addItem(FromAnsi(entry));
    lstItems->setCurrentRow(lstItems->count() - 1);
    txtPath->clear();
    save();
}

void TExclusionEntryDialog::RemoveClick() {
    const QList<QListWidgetItem*> selected = lstItems->selectedItems();
    if (selected.isEmpty())
        return;
    delete lstItems->takeItem(lstItems->row(selected.front()));
    save();
    updateButtons();
}

void TExclusionEntryDialog::OkClick() {
    save();
    accept();
}

void TExclusionEntryDialog::BrowseClick() {
    if (!Browse)
        return;
    if (const auto chosen = Browse())
        txtPath->setText(FromAnsi(*chosen));
}

TfrmFolderExcluded::TfrmFolderExcluded(QWidget* owner)
    : TExclusionEntryDialog(shell::ExclusionKind::Folder, kFolderTexts, owner) {
    Browse = [this] {
        return MachineFolderDialog::Choose(this, "Select a folder to exclude",
                                           ToAnsi(txtPath->text()));
    };
}

bool TfrmFolderExcluded::Execute(QWidget* owner) {
    return executeModal<TfrmFolderExcluded>(owner);
}

TfrmRegExclude::TfrmRegExclude(QWidget* owner)
    : TExclusionEntryDialog(shell::ExclusionKind::Key, kKeyTexts, owner) {
    Browse = [this]() -> std::optional<std::string> {
        if (auto key = TfrmRegPath::Pick(this))
            return text::utf8ToAnsi(*key);
        return std::nullopt;
    };
}

std::string TfrmRegExclude::EntryOf(const std::string& typed) const {
    std::string entry = TExclusionEntryDialog::EntryOf(typed);
    if (const auto path = regedit::parseKeyPath(text::ansiToUtf8(entry));
        path && !path->isComputer())
        entry = text::utf8ToAnsi(path->fullPath());
    return entry;
}

bool TfrmRegExclude::Execute(QWidget* owner) {
    return executeModal<TfrmRegExclude>(owner);
}

} // namespace lx::ui
