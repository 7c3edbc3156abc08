/*
 * Builds the registry key picker: a 32/64-bit view selector, a key tree beside its value list, and
 * a path box with OK and Cancel. Selecting a key in the tree writes its full path into the path
 * box and shows its values; each text change in the box decides whether OK is enabled, and Enter
 * in the box moves the tree to the typed key. OK parses the typed text, checks it against the
 * registry in the view shown and stores the browser's form of the path before accepting. Pick runs
 * the dialog modally on the stack and reads the stored path after exec returns.
 */
#include "shell/settings/RegPathDialog.h"

#include "Common/PromptService.h"
#include "platform/win32/RegistryApi.h"
#include "regedit/KeyTree.h"
#include "regedit/ValueList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace lx::ui {

using regedit::RegistryView;

namespace {

// The editor's columns are Name, Type, Data; the picker shows Name, Data, Type.
void showDataBeforeType(regedit::ValueList* list) {
    // moveSection works on visual positions: the section at position 2 (Type) moves to position 1,
    // so Name, Type, Data is shown as Name, Data, Type. Only the header order changes; the list
    // keeps its logical column indices.
    list->header()->moveSection(2, 1);
}

} // namespace

TfrmRegPath::TfrmRegPath(QWidget* owner) : TfrmParentForm(owner) {
    // Held by its caller, so that the result can be read after it closed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName("frmRegPath");
    setWindowTitle(kRegPathCaption);
    auto* layout = new QVBoxLayout(pnlBorder);
    layout->setContentsMargins(10, 10, 10, 10);

    // When IsWow64 is false the selector stays hidden, and SetView forces the 64-bit view whatever
    // is asked.
    const bool win64 = IsWow64();
    cbView = new QComboBox(pnlBorder);
    cbView->setObjectName("cbView");
    cbView->addItem("64-bit view");
    cbView->addItem("32-bit view");
    cbView->setVisible(win64);
    layout->addWidget(cbView, 0, Qt::AlignLeft);

    auto* split = new QSplitter(Qt::Horizontal, pnlBorder);
    split->setChildrenCollapsible(false);
    // The tree starts in the 64-bit view, which matches the combo's default index 0.
    tvRegistry = new regedit::KeyTree(RegistryView::Bits64, split);
    tvRegistry->setObjectName("tvRegistry");
    tvRegistry->topLevelItem(0)->setText(0, kMyComputerNode);
    lvValues = new regedit::ValueList(split);
    lvValues->setObjectName("lvValues");
    showDataBeforeType(lvValues);
    split->addWidget(tvRegistry);
    split->addWidget(lvValues);
    split->setSizes({280, 360});
    layout->addWidget(split, 1);

    auto* bottom = new QHBoxLayout;
    auto* label = new QLabel("Selected Path", pnlBorder);
    bottom->addWidget(label);
    txtSelectedPath = new QLineEdit(pnlBorder);
    txtSelectedPath->setObjectName("txtSelectedPath");
    label->setBuddy(txtSelectedPath);
    bottom->addWidget(txtSelectedPath, 1);
    btnOK = new QPushButton("OK", pnlBorder);
    btnOK->setObjectName("btnOK");
    btnCancel = new QPushButton("Cancel", pnlBorder);
    btnCancel->setObjectName("btnCancel");
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);

    // OK stays disabled until updateOk sees usable text. The keyChanged call below fills the box,
    // and the textChanged signal then runs updateOk.
    btnOK->setEnabled(false);
    connect(tvRegistry, &regedit::KeyTree::currentKeyChanged, this,
            [this](const regedit::RegKeyPath& path) { keyChanged(path); });
    connect(txtSelectedPath, &QLineEdit::textChanged, this, [this] { updateOk(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Index 1 selects the 32-bit view and any other index selects the 64-bit view.
    connect(cbView, &QComboBox::currentIndexChanged, this, [this](int index) {
        SetView(index == 1 ? RegistryView::Bits32 : RegistryView::Bits64);
    });
    resize(700, 460);
    // Syncs the path box and the value list with the tree's starting key before the dialog is
    // first shown.
    keyChanged(tvRegistry->currentPath());
    tvRegistry->setFocus();
}

void TfrmRegPath::SetView(RegistryView view) {
    // On a machine where IsWow64 is false, every request becomes the 64-bit view.
    if (!IsWow64())
        view = RegistryView::Bits64;
    // setCurrentIndex emits currentIndexChanged, which calls SetView again. On that nested call
    // the index already matches, so the recursion stops there.
    if (cbView->currentIndex() != (view == RegistryView::Bits32 ? 1 : 0))
        cbView->setCurrentIndex(view == RegistryView::Bits32 ? 1 : 0);
    tvRegistry->setView(view);
    tvRegistry->topLevelItem(0)->setText(0, kMyComputerNode);
    keyChanged(tvRegistry->currentPath());
}

void TfrmRegPath::keyChanged(const regedit::RegKeyPath& path) {
    // The computer root has no values. The list is cleared and the box shows the root label, which
    // updateOk refuses.
    if (path.isComputer()) {
        txtSelectedPath->setText(kMyComputerNode);
        lvValues->clearKey();
        return;
    }
    txtSelectedPath->setText(QString::fromStdString(path.fullPath()));
    // Values are read in the tree's current view, so the list and the tree show the same 32- or
    // 64-bit registry.
    lvValues->showKey(path, tvRegistry->view());
}

void TfrmRegPath::updateOk() {
    const QString text = txtSelectedPath->text().trimmed();
    // The text is compared after trimming, so "  My Computer " keeps OK disabled. Text such as
    // "HKLM\Nope" enables OK, because existence is only checked in OkClick.
    btnOK->setEnabled(!text.isEmpty() && text != kMyComputerNode);
}

void TfrmRegPath::pathTyped() {
    // Text that does not parse is ignored and the tree stays where it is.
    if (const auto path = regedit::parseKeyPath(txtSelectedPath->text().trimmed().toStdString()))
        tvRegistry->navigateTo(*path);
}

void TfrmRegPath::OkClick() {
    // Cleared first, so a refused OK leaves ChosenPath empty.
    chosen_.clear();
    const std::string typed = txtSelectedPath->text().trimmed().toStdString();
    const auto path = regedit::parseKeyPath(typed);
    const regedit::RegistryBrowser browser(tvRegistry->view());
    // Refuses three cases: text that does not parse, the computer root, and a key missing in the
    // view shown. The message quotes the trimmed text as typed.
    if (!path || path->isComputer() || !browser.exists(*path)) {
        common::ShowMessageBox("The registry key \"" + typed + "\" does not exist",
                               std::string(common::kAppCaption), common::PromptIcon::Error);
        return;
    }
    // The stored path comes from the browser's deepestExisting result, not from the typed text.
    chosen_ = browser.deepestExisting(*path).fullPath();
    accept();
}

bool TfrmRegPath::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both the main Return key and the keypad Enter key are handled.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the tree presses OK; in the path box it opens the tree at the path typed.
            if (watched == tvRegistry || watched == tvRegistry->viewport()) {
                if (btnOK->isEnabled())
                    OkClick();
                // The key is consumed even while OK is disabled, so it never reaches the tree.
                return true;
            }
            if (watched == txtSelectedPath) {
                pathTyped();
                return true;
            }
        }
    }
    return TfrmParentForm::eventFilter(watched, event);
}

std::optional<std::string> TfrmRegPath::Pick(QWidget* owner) {
    // The picker lives on the stack, so ChosenPath is copied into the optional before the picker
    // is destroyed.
    TfrmRegPath picker(owner);
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return picker.ChosenPath();
}

} // namespace lx::ui
