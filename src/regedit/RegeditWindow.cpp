/*
 * Main Registry Editor window: an address line above a splitter holding the key tree and the value
 * list, plus menus, context menus and a status bar with the path and a view and read-only note.
 * Selecting a key refreshes the address, path label and values, and saves LastKey. Every edit goes
 * through editing_, then re-reads the affected list or tree level and calls checkMachine. A
 * one-second timer polls the machine for new messages and for turning read-only, which disables
 * editing and prompts the user. LastKey is also saved on close and on destruction, never while
 * read-only.
 */
#include "regedit/RegeditWindow.h"

#include "platform/machine/Machine.h"
#include "regedit/EditorArt.h"
#include "regedit/ErrorText.h"
#include "regedit/KeyTree.h"
#include "regedit/LastKey.h"
#include "regedit/MultiStringDialog.h"
#include "regedit/NumberValueDialog.h"
#include "regedit/StringValueDialog.h"
#include "regedit/ValueList.h"
#include "regedit/ValueText.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace lx::regedit {
namespace {

constexpr const char* kCaption = "Registry Editor";

QString q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Only the string, multi-string and number types have an editor dialog; any other type leaves
// Modify disabled.
bool canModify(const ValueEntry& v) {
    if (!v.present)
        return true; // an unset default value is made a REG_SZ
    switch (v.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ:
    case REG_DWORD:
    case REG_QWORD:
        return true;
    default:
        return false;
    }
}

} // namespace

// readOnly_ is a snapshot that checkMachine updates; messagesSeen_ starts at the current count, so
// messages from before the window opened appear in the tooltip but are not prompted.
RegeditWindow::RegeditWindow(platform::Machine& machine, std::shared_ptr<EditorPrompts> prompts,
                             QWidget* parent)
    : QMainWindow(parent), machine_(machine), prompts_(std::move(prompts)),
      editing_(RegistryView::Bits64), readOnly_(machine.readOnly()),
      messagesSeen_(machine.messages().size()) {
    setObjectName("frmRegedit");
    setWindowTitle(kCaption);
    setWindowIcon(editorAppIcon());

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    address_ = new QLineEdit(central);
    address_->setObjectName("edtAddress");
    address_->setFrame(false);
    address_->setTextMargins(6, 3, 6, 3);
    address_->setStyleSheet("QLineEdit { background: #ffffff; border-bottom: 1px solid #c9d6e3; }");
    layout->addWidget(address_);
    auto* split = new QSplitter(Qt::Horizontal, central);
    split->setChildrenCollapsible(false);
    // The tree starts in the same view as editing_, the 64-bit one.
    tree_ = new KeyTree(editing_.view(), split);
    values_ = new ValueList(split);
    split->addWidget(tree_);
    split->addWidget(values_);
    split->setStretchFactor(1, 1);
    split->setSizes({300, 680});
    layout->addWidget(split, 1);
    setCentralWidget(central);

    pathLabel_ = new QLabel(this);
    pathLabel_->setObjectName("lblPath");
    pathLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    noteLabel_ = new QLabel(this);
    noteLabel_->setObjectName("lblNote");
    statusBar()->addWidget(pathLabel_, 1);
    statusBar()->addPermanentWidget(noteLabel_);

    buildMenus();
    buildContextMenus();

    // Runs before currentKeyChanged is connected, so moving to the saved key neither calls
    // keyChanged nor writes LastKey; showKey below fills the panes once instead.
    openAtLastKey();
    connect(tree_, &KeyTree::currentKeyChanged, this,
            [this](const RegKeyPath& path) { keyChanged(path); });
    connect(values_, &QTreeWidget::itemActivated, this, [this] { modifyValue(); });
    // Selecting values changes which of Modify, Rename and Delete apply.
    connect(values_, &QTreeWidget::itemSelectionChanged, this, [this] { updateActions(); });
    connect(address_, &QLineEdit::returnPressed, this, [this] { addressEntered(); });

    // A hive the flusher could not write shows up here too, not only after an edit.
    machineTimer_ = new QTimer(this);
    machineTimer_->setInterval(1000);
    connect(machineTimer_, &QTimer::timeout, this, [this] { checkMachine(); });
    machineTimer_->start();

    resize(980, 640);
    tree_->setFocus();
    // Opening where "LastKey" points is no change of key: nothing is written yet.
    showKey(tree_->currentPath());
    updateNote();
}

RegeditWindow::~RegeditWindow() {
    saveLastKey();
}

QAction* RegeditWindow::makeAction(QMenu* menu, const QString& name, const QString& text,
                                   const QKeySequence& keys) {
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    if (!keys.isEmpty())
        a->setShortcut(keys);
    if (menu)
        menu->addAction(a);
    QWidget::addAction(a); // shortcuts work without the menu open
    return a;
}

QAction* RegeditWindow::action(const QString& name) const {
    // Found by object name, so each name given to makeAction must be unique; the context menus
    // reuse the same actions this way.
    return findChild<QAction*>(name);
}

void RegeditWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    connect(makeAction(file, "actOpenMachine", tr("Open &Machine...")), &QAction::triggered, this,
            [this] { emit openMachineRequested(); });
    file->addSeparator();
    connect(makeAction(file, "actExit", tr("E&xit"), QKeySequence(Qt::ALT | Qt::Key_F4)),
            &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    // Enter and double-click reach it through the list's itemActivated.
    connect(makeAction(edit, "actModify", tr("&Modify...")), &QAction::triggered, this,
            [this] { modifyValue(); });
    edit->addSeparator();
    newMenu_ = edit->addMenu(tr("&New"));
    connect(makeAction(newMenu_, "actNewKey", tr("&Key")), &QAction::triggered, this,
            [this] { newKey(); });
    newMenu_->addSeparator();
    // Each New entry pairs its action name and label with the registry type newValue creates.
    const std::pair<const char*, std::pair<QString, DWORD>> kinds[] = {
        {"actNewString", {tr("&String Value"), REG_SZ}},
        {"actNewDword", {tr("&DWORD (32-bit) Value"), REG_DWORD}},
        {"actNewQword", {tr("&QWORD (64-bit) Value"), REG_QWORD}},
        {"actNewMultiString", {tr("&Multi-String Value"), REG_MULTI_SZ}},
        {"actNewExpandString", {tr("&Expandable String Value"), REG_EXPAND_SZ}},
    };
    for (const auto& [name, kind] : kinds) {
        const DWORD type = kind.second;
        connect(makeAction(newMenu_, name, kind.first), &QAction::triggered, this,
                [this, type] { newValue(type); });
    }
    edit->addSeparator();
    // Delete is shared by tree and list; deleteFromFocus picks which one it acts on.
    connect(makeAction(edit, "actDelete", tr("&Delete"), QKeySequence::Delete), &QAction::triggered,
            this, [this] { deleteFromFocus(); });
    connect(makeAction(edit, "actRename", tr("&Rename"), QKeySequence(Qt::Key_F2)),
            &QAction::triggered, this, [this] { renameValue(); });
    edit->addSeparator();
    connect(makeAction(edit, "actCopyKeyName", tr("&Copy Key Name")), &QAction::triggered, this,
            [this] { copyKeyName(); });

    QMenu* viewMenu = menuBar()->addMenu(tr("&View"));
    auto* views = new QActionGroup(this);
    QAction* v64 = makeAction(viewMenu, "actView64", tr("&64-bit View"));
    QAction* v32 = makeAction(viewMenu, "actView32", tr("&32-bit View"));
    for (QAction* a : {v64, v32}) {
        a->setCheckable(true);
        views->addAction(a);
    }
    v64->setChecked(true);
    connect(v64, &QAction::triggered, this, [this] { setView(RegistryView::Bits64); });
    connect(v32, &QAction::triggered, this, [this] { setView(RegistryView::Bits32); });
    // On a 32-bit machine there is one view; setView maps every request to Bits64 there.
    if (!machine_.isWin64()) {
        // One view on a 32-bit machine.
        v64->setText(tr("Registry View (32-bit machine)"));
        v32->setVisible(false);
        v32->setEnabled(false);
    }
    viewMenu->addSeparator();
    connect(makeAction(viewMenu, "actRefresh", tr("&Refresh"), QKeySequence(Qt::Key_F5)),
            &QAction::triggered, this, [this] { refresh(); });

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    connect(makeAction(help, "actAbout", tr("&About Registry Editor")), &QAction::triggered, this,
            [this] { aboutEditor(); });
}

void RegeditWindow::buildContextMenus() {
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QTreeWidgetItem* item = tree_->itemAt(at);
        if (!item)
            return;
        // A right-click first selects the key, so the actions below act on it.
        tree_->setCurrentItem(item);
        QMenu menu(this);
        QAction* expand = menu.addAction(item->isExpanded() ? tr("Collapse") : tr("Expand"));
        // Enabled while the key may have children, read or not.
        expand->setEnabled(item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator ||
                           item->childCount() > 0);
        connect(expand, &QAction::triggered, this,
                [item] { item->setExpanded(!item->isExpanded()); });
        // The same New submenu as in the Edit menu, kept enabled or disabled by updateActions.
        menu.addMenu(newMenu_);
        menu.addSeparator();
        QAction* del = menu.addAction(tr("&Delete"));
        // Roots and the Computer node cannot be deleted.
        del->setEnabled(editingEnabled() && !currentPath().isComputer() && !currentPath().isRoot());
        connect(del, &QAction::triggered, this, [this] { deleteKey(); });
        menu.addSeparator();
        menu.addAction(action("actCopyKeyName"));
        // exec blocks until the menu closes, so the local menu lives as long as it is used.
        menu.exec(tree_->viewport()->mapToGlobal(at));
    });
    values_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(values_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        // On a value the menu offers Modify, Delete and Rename; on empty space only New.
        if (values_->itemAt(at)) {
            menu.addAction(action("actModify"));
            menu.addSeparator();
            QAction* del = menu.addAction(tr("&Delete"));
            del->setEnabled(editingEnabled() && !values_->selectedEntries().empty());
            // Deletes the selected values directly, whatever has focus.
            connect(del, &QAction::triggered, this, [this] { deleteValues(); });
            menu.addAction(action("actRename"));
        } else {
            menu.addMenu(newMenu_);
        }
        menu.exec(values_->viewport()->mapToGlobal(at));
    });
}

RegKeyPath RegeditWindow::currentPath() const {
    return tree_->currentPath();
}

QString RegeditWindow::pathText() const {
    return pathLabel_->text();
}

QString RegeditWindow::noteText() const {
    return noteLabel_->text();
}

void RegeditWindow::openAtLastKey() {
    // Nothing happens when LastKey is absent or names no root, and the tree stays at Computer.
    if (const auto last = readLastKey())
        tree_->navigateTo(*last);
}

bool RegeditWindow::navigateTo(const RegKeyPath& path) {
    return tree_->navigateTo(path);
}

void RegeditWindow::showKey(const RegKeyPath& path) {
    const QString shown = q(path.displayPath());
    pathLabel_->setText(shown);
    address_->setText(shown);
    showValues();
}

void RegeditWindow::keyChanged(const RegKeyPath& path) {
    // Only key changes announced by the tree save LastKey; the constructor calls showKey alone.
    showKey(path);
    saveLastKey();
}

void RegeditWindow::showValues(const std::optional<std::string>& select) {
    const RegKeyPath path = currentPath();
    // A key that cannot be opened shows its error for five seconds; a later successful read clears
    // it.
    const LONG rc = values_->showKey(path, view());
    if (rc != ERROR_SUCCESS)
        statusBar()->showMessage(tr("Cannot open %1: %2").arg(q(path.leafName()), q(errorText(rc))),
                                 5000);
    else
        statusBar()->clearMessage();
    // Reselects a value by name after the list is re-read, such as the value just created, edited
    // or renamed.
    if (select)
        values_->selectValue(*select);
    updateActions();
}

void RegeditWindow::updateActions() {
    const RegKeyPath path = currentPath();
    const bool onKey = !path.isComputer();
    const bool edit = editingEnabled();
    const auto selected = values_->selectedEntries();
    const ValueEntry* current = values_->currentEntry();
    // The New items are disabled on the Computer node, which has no key to create in.
    for (QAction* a : newMenu_->actions())
        a->setEnabled(edit && onKey);
    newMenu_->setEnabled(edit && onKey);
    action("actModify")->setEnabled(edit && current && canModify(*current));
    // Rename needs exactly one present, named value, so the default value with its empty name is
    // never renamed.
    action("actRename")
        ->setEnabled(edit && selected.size() == 1 && selected.front().present &&
                     !selected.front().name.empty());
    // Delete stays on for any key; deleteFromFocus chooses between values and key, and deleteKey
    // refuses roots itself.
    action("actDelete")->setEnabled(edit && onKey);
    action("actCopyKeyName")->setEnabled(onKey);
}

void RegeditWindow::updateNote() {
    QString note = machine_.isWin64()
                       ? (view() == RegistryView::Bits64 ? tr("64-bit view") : tr("32-bit view"))
                       : tr("32-bit machine");
    if (readOnly_)
        note = tr("Read-only: editing is disabled") + "   |   " + note;
    noteLabel_->setText(note);
    noteLabel_->setStyleSheet(readOnly_ ? "color: #a4262c;" : "");
    // Why it is read-only, and which machine this is, on hovering the note.
    QStringList tip{q(machine_.dir().string())};
    for (const std::string& message : machine_.messages())
        tip << q(message);
    noteLabel_->setToolTip(tip.join('\n'));
    QString title = kCaption;
    if (!machineName_.isEmpty())
        title += " - " + machineName_;
    if (readOnly_)
        title += tr(" (read-only)");
    setWindowTitle(title);
}

void RegeditWindow::setMachineName(const QString& name) {
    machineName_ = name;
    updateNote();
}

void RegeditWindow::setView(RegistryView view) {
    // Every request becomes Bits64 on a 32-bit machine, so the menu check stays on its only view.
    if (!machine_.isWin64())
        view = RegistryView::Bits64;
    // The check is set even when the view is unchanged, so the action group always agrees with the
    // view in use.
    action(view == RegistryView::Bits64 ? "actView64" : "actView32")->setChecked(true);
    if (view == editing_.view())
        return;
    // A new RegistryEditing for the view; the tree is rebuilt in that view, then the values are
    // re-read.
    editing_ = RegistryEditing(view);
    tree_->setView(view);
    showValues();
    updateNote();
}

void RegeditWindow::refresh() {
    const ValueEntry* current = values_->currentEntry();
    // Only the name is kept; the tree refresh can re-show the values, and showValues then
    // reselects a value of that name if it is there.
    const std::optional<std::string> keep =
        current ? std::optional<std::string>(current->name) : std::nullopt;
    tree_->refresh();
    showValues(keep);
}

void RegeditWindow::saveLastKey() {
    // machine_ is asked too, since readOnly_ only catches up on the next timer tick.
    if (readOnly_ || machine_.readOnly())
        return;
    // Writing what is there already would only rewrite the hive file.
    if (readLastKeyText() != currentPath().displayPath())
        writeLastKey(currentPath());
}

void RegeditWindow::closeEvent(QCloseEvent* event) {
    // Saved on close as well as in the destructor; an unchanged LastKey is not written again.
    saveLastKey();
    QMainWindow::closeEvent(event);
}

void RegeditWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show scrolls, so later shows keep the user's scroll position.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // The tree knows its height only now: bring the key LastKey named to the middle.
    QTimer::singleShot(0, this, [this] {
        if (QTreeWidgetItem* item = tree_->currentItem())
            tree_->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    });
}

void RegeditWindow::checkMachine() {
    const auto messages = machine_.messages();
    QStringList fresh;
    // Messages past messagesSeen_ are new: with 2 seen and 3 now, only the third is shown.
    for (size_t i = messagesSeen_; i < messages.size(); ++i)
        fresh << q(messages[i]);
    messagesSeen_ = messages.size();
    // Read-only only ever turns on here, never back off.
    const bool turnedReadOnly = !readOnly_ && machine_.readOnly();
    if (turnedReadOnly) {
        readOnly_ = true;
        // The editing actions are disabled at once.
        updateActions();
    }
    if (turnedReadOnly || !fresh.isEmpty())
        updateNote();
    // Turning read-only prompts as an error, other new messages as a warning; each batch is joined
    // into one prompt.
    if (!fresh.isEmpty())
        prompts_->message(this, kCaption, fresh.join('\n'),
                          turnedReadOnly ? PromptKind::Error : PromptKind::Warning);
}

void RegeditWindow::fail(const QString& caption, const QString& text, LONG rc) {
    // The caption and sentence are followed by the system's text for rc.
    prompts_->message(this, caption, text + " " + q(errorText(rc)), PromptKind::Error);
}

void RegeditWindow::newKey() {
    const RegKeyPath parent = currentPath();
    if (!editingEnabled() || parent.isComputer())
        return;
    const auto name = prompts_->askName(this, tr("New Key"), tr("Key name:"),
                                        q(editing_.freeKeyName(parent)), true);
    if (!name)
        return;
    const std::string utf8 = name->toStdString();
    const LONG rc = editing_.createKey(parent, utf8);
    // An existing name gets its own message instead of the system text.
    if (rc == ERROR_ALREADY_EXISTS) {
        prompts_->message(this, tr("Error Creating Key"),
                          tr("Cannot create %1: The specified key name already exists. Type "
                             "another name and try again.")
                              .arg(*name),
                          PromptKind::Error);
    } else if (rc != ERROR_SUCCESS) {
        fail(tr("Error Creating Key"), tr("Cannot create %1:").arg(*name), rc);
    } else {
        // The parent level is re-read so the new key appears, then the key is selected, which
        // announces it and saves LastKey.
        tree_->reload(parent);
        tree_->navigateTo(parent.child(utf8));
    }
    // Called after each edit so that a write problem is reported at once instead of on the next
    // tick.
    checkMachine();
}

void RegeditWindow::newValue(DWORD type) {
    const RegKeyPath path = currentPath();
    if (!editingEnabled() || path.isComputer())
        return;
    QString caption;
    switch (type) {
    case REG_DWORD:
        caption = tr("New DWORD (32-bit) Value");
        break;
    case REG_QWORD:
        caption = tr("New QWORD (64-bit) Value");
        break;
    case REG_MULTI_SZ:
        caption = tr("New Multi-String Value");
        break;
    case REG_EXPAND_SZ:
        caption = tr("New Expandable String Value");
        break;
    // Any other type, REG_SZ included, is offered as a string value.
    default:
        caption = tr("New String Value");
        break;
    }
    const auto name =
        prompts_->askName(this, caption, tr("Value name:"), q(editing_.freeValueName(path)), false);
    if (!name)
        return;
    const std::string utf8 = name->toStdString();
    const LONG rc = editing_.createValue(path, utf8, type);
    if (rc == ERROR_ALREADY_EXISTS)
        prompts_->message(this, tr("Error Creating Value"),
                          tr("Cannot create %1: The specified value name already exists. Type "
                             "another name and try again.")
                              .arg(*name),
                          PromptKind::Error);
    else if (rc != ERROR_SUCCESS)
        fail(tr("Error Creating Value"), tr("Cannot create %1:").arg(*name), rc);
    // The list is re-read with the typed name selected, whatever the result.
    showValues(utf8);
    checkMachine();
}

void RegeditWindow::modifyValue() {
    const ValueEntry* current = values_->currentEntry();
    if (!editingEnabled() || !current || !canModify(*current))
        return;
    // A copy, so name, type and data stay as they were when the dialog opened.
    const ValueEntry value = *current;
    const RegKeyPath path = currentPath();
    const QString shownName = q(valueNameText(value));
    // An unset default value is edited and written as REG_SZ.
    const DWORD type = value.present ? value.type : REG_SZ;
    LONG rc = ERROR_SUCCESS;
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        StringValueDialog dialog(shownName, q(stringFromData(value.data)), this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        rc = editing_.setString(path, value.name, type, dialog.data().toStdString());
    } else if (type == REG_DWORD || type == REG_QWORD) {
        // Unreadable number data starts the dialog at 0; the width follows the type, 64 bits for a
        // QWORD.
        NumberValueDialog dialog(shownName, numberFromData(type, value.data).value_or(0),
                                 type == REG_QWORD ? 64 : 32, this);
        // OK is disabled while the text is no number, and value() is still tested before use.
        if (dialog.exec() != QDialog::Accepted || !dialog.value())
            return;
        rc = editing_.setNumber(path, value.name, type, *dialog.value());
    } else if (type == REG_MULTI_SZ) {
        MultiStringDialog dialog(shownName, multiStringFromData(value.data), this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        auto lines = dialog.lines();
        const auto before = lines.size();
        // Example: lines {a, "", b} become {a, b} and the warning is shown once.
        std::erase_if(lines, [](const std::string& s) { return s.empty(); });
        if (lines.size() != before)
            prompts_->message(this, tr("Warning"),
                              tr("Data of type REG_MULTI_SZ cannot contain empty strings. "
                                 "Registry Editor will remove all empty strings found."),
                              PromptKind::Warning);
        rc = editing_.setMultiString(path, value.name, lines);
    }
    // Cancelling any dialog returns before this point, so only a failed write is reported.
    if (rc != ERROR_SUCCESS)
        fail(tr("Error Editing Value"),
             tr("Cannot edit %1: Error writing the value's new contents.").arg(shownName), rc);
    showValues(value.name);
    checkMachine();
}

void RegeditWindow::renameValue() {
    const auto selected = values_->selectedEntries();
    // The same conditions that enable Rename in updateActions.
    if (!editingEnabled() || selected.size() != 1 || selected.front().name.empty() ||
        !selected.front().present)
        return;
    const std::string from = selected.front().name;
    const auto to = prompts_->askName(this, tr("Rename Value"), tr("Value name:"), q(from), false);
    if (!to)
        return;
    const std::string utf8 = to->toStdString();
    const LONG rc = editing_.renameValue(currentPath(), from, utf8);
    if (rc == ERROR_ALREADY_EXISTS)
        prompts_->message(this, tr("Error Renaming Value"),
                          tr("The Registry Editor cannot rename %1. The specified value name "
                             "already exists. Type another name and try again.")
                              .arg(q(from)),
                          PromptKind::Error);
    else if (rc != ERROR_SUCCESS)
        fail(tr("Error Renaming Value"), tr("Cannot rename %1:").arg(q(from)), rc);
    // On success the new name is selected, otherwise the old one.
    showValues(rc == ERROR_SUCCESS ? utf8 : from);
    checkMachine();
}

void RegeditWindow::deleteFromFocus() {
    // The list must have focus and a selection; otherwise Delete acts on the current key.
    if (values_->hasFocus() && !values_->selectedEntries().empty())
        deleteValues();
    else
        deleteKey();
}

void RegeditWindow::deleteKey() {
    const RegKeyPath path = currentPath();
    // Roots and the Computer node are never deleted.
    if (!editingEnabled() || path.isComputer() || path.isRoot())
        return;
    if (!prompts_->confirm(this, tr("Confirm Key Delete"),
                           tr("Are you sure you want to permanently delete this key and all of "
                              "its subkeys?")))
        return;
    const LONG rc = editing_.deleteKey(path);
    if (rc != ERROR_SUCCESS)
        fail(tr("Error Deleting Key"), tr("Cannot delete %1:").arg(q(path.leafName())), rc);
    // What is left of the key (a partial delete) shows as it now is.
    tree_->reload(path.parent());
    // On success the parent is selected; on failure the same path, where navigateTo stops at the
    // deepest part still there.
    tree_->navigateTo(rc == ERROR_SUCCESS ? path.parent() : path);
    // announce sends nothing when the selected key is the same as before, so the values are
    // re-read here.
    showValues();
    checkMachine();
}

void RegeditWindow::deleteValues() {
    const auto selected = values_->selectedEntries();
    std::vector<ValueEntry> victims;
    for (const ValueEntry& v : selected)
        if (v.present)
            victims.push_back(v);
    if (!editingEnabled() || victims.empty())
        return;
    const QString text =
        victims.size() == 1
            ? tr("Deleting certain registry values could cause system instability. Are you "
                 "sure you want to permanently delete this value?")
            : tr("Deleting certain registry values could cause system instability. Are you "
                 "sure you want to permanently delete these values?");
    if (!prompts_->confirm(this, tr("Confirm Value Delete"), text))
        return;
    LONG failure = ERROR_SUCCESS;
    // Every value is tried; only the last failure's code is kept for the single message.
    for (const ValueEntry& v : victims)
        if (LONG rc = editing_.deleteValue(currentPath(), v.name); rc != ERROR_SUCCESS)
            failure = rc;
    if (failure != ERROR_SUCCESS)
        fail(tr("Error Deleting Values"), tr("Unable to delete all specified values."), failure);
    showValues();
    checkMachine();
}

void RegeditWindow::copyKeyName() {
    if (currentPath().isComputer())
        return;
    // Copied in display form, with the Computer prefix.
    QApplication::clipboard()->setText(q(currentPath().displayPath()));
}

void RegeditWindow::addressEntered() {
    const auto path = parseKeyPath(address_->text().trimmed().toStdString());
    if (!path) {
        // Text that names no root is replaced by the current path.
        address_->setText(q(currentPath().displayPath()));
        return;
    }
    // Goes as deep as the path exists; the tree announces the key it reaches.
    tree_->navigateTo(*path);
    tree_->setFocus();
}

void RegeditWindow::aboutEditor() {
    prompts_->message(this, tr("About Registry Editor"),
                      tr("Registry Editor\n\nBrowses and edits the registry of the machine in\n%1")
                          .arg(q(machine_.dir().string())),
                      PromptKind::Information);
}

} // namespace lx::regedit
