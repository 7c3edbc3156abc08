/*
 * Builds the Registry Monitor page: a key list whose first item stands for all keys, buttons to
 * add and remove keys and clear the log, and a five-column table of recorded changes. The key list
 * is read from and written to the monitor keys file, and each add or remove saves it and calls
 * RestartMonitor. Table rows come from the shared monitor event list, filtered by the keys
 * selected in the list. rowPositions_ keeps, for each row, where its record starts in that list,
 * so that clearing the log can name exactly the rows shown.
 */
#include "tools/ui/RegistryMonitorFrame.h"

#include "Common/PromptService.h"
#include "Common/RegKeyHandle.h"
#include "Common/RootKeys.h"
#include "Common/SharedMonitorEvents.h"
#include "platform/text/Encoding.h"
#include "platform/win32/RegistryApi.h"
#include "shell/RegistryEditorLink.h"
#include "shell/settings/RegPathDialog.h"
#include "shell/ui/PageStyle.h"
#include "tools/MonitorFiles.h"
#include "tools/MonitorLogView.h"
#include "tools/RegistryMonitorService.h"
#include "tools/RegistryWatchdog.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace lx::tools::ui {

namespace {

using common::PromptButton;
using common::PromptButtons;
using common::PromptIcon;

const std::string kCaption(common::kAppCaption);

QString fromAnsi(const std::string& text) {
    return QString::fromStdString(text::ansiToUtf8(text));
}

// Case-insensitive ASCII comparison, so a key already listed in different letter case is not added
// twice.
bool sameText(const std::string& a, const std::string& b) {
    return text::asciiLower(a) == text::asciiLower(b);
}

// Stops and then starts the service's registry monitor; does nothing when MonitorService yields no
// service.
void restartService() {
    if (auto service = MonitorService()) {
        service->StopRegistryMonitor();
        service->StartRegistryMonitor();
    }
}

} // namespace

TframeRegistryMonitor::TframeRegistryMonitor(QWidget* parent)
    : TframeParentFrame("frameRegistryMonitor", "Registry Monitor", parent),
      PickPath([](QWidget* owner) { return lx::ui::TfrmRegPath::Pick(owner); }),
      RestartMonitor(restartService) {
    setStyleSheet(QString(lx::ui::kReportPageStyle) +
                  "QGroupBox { font: bold 8pt 'DejaVu Sans'; color: #104876; }"
                  "QListWidget { font: 8pt 'DejaVu Sans'; border: 1px solid #c9dff1; }");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);
    auto* title = new QLabel("Registry Monitor", this);
    title->setObjectName("lblTitle");
    layout->addWidget(title);

    auto* top = new QHBoxLayout;
    auto* keysBox = new QVBoxLayout;
    keysBox->addWidget(new QLabel("Monitored Registry Keys", this));
    lstKeys = new QListWidget(this);
    lstKeys->setObjectName("lstKeys");
    lstKeys->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstKeys->setFixedHeight(120);
    // Key presses on the list go through eventFilter, which handles select all, Delete and Escape.
    lstKeys->installEventFilter(this);
    keysBox->addWidget(lstKeys);
    top->addLayout(keysBox, 1);
    auto* buttons = new QVBoxLayout;
    btnAdd = new QPushButton("&Add", this);
    btnAdd->setObjectName("btnAdd");
    btnRemove = new QPushButton("Remove", this);
    btnRemove->setObjectName("btnRemove");
    btnClear = new QPushButton("Clear Log", this);
    btnClear->setObjectName("btnClear");
    btnStop = new QPushButton("Stop", this);
    btnStop->setObjectName("btnStop");
    for (QPushButton* b : {btnAdd, btnRemove, btnClear, btnStop})
        buttons->addWidget(b);
    buttons->addStretch(1);
    btnRemove->setEnabled(false);
    btnClear->setEnabled(false);
    btnStop->setEnabled(false);
    top->addLayout(buttons);
    layout->addLayout(top);

    grpAdding = new QGroupBox("Adding registry keys", this);
    auto* addingLayout = new QVBoxLayout(grpAdding);
    lblAdding = new QLabel(grpAdding);
    lblAdding->setWordWrap(true);
    addingLayout->addWidget(lblAdding);
    layout->addWidget(grpAdding);

    auto* recorded = new QGroupBox("Recorded Attempts", this);
    auto* recordedLayout = new QVBoxLayout(recorded);
    // There are five columns, one for each of the five lines a change record consists of.
    lv_results = new QTableWidget(0, 5, recorded);
    lv_results->setObjectName("lv_results");
    lv_results->setHorizontalHeaderLabels(
        {"Date/Time", "Action Taken", "Registry Key (Value) Path", "Value", "Old value"});
    lv_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv_results->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv_results->setShowGrid(true);
    lv_results->setWordWrap(false);
    lv_results->setAlternatingRowColors(true);
    lv_results->verticalHeader()->setVisible(false);
    lv_results->verticalHeader()->setDefaultSectionSize(20);
    lv_results->horizontalHeader()->setStretchLastSection(true);
    lv_results->horizontalHeader()->resizeSection(0, 140);
    lv_results->horizontalHeader()->resizeSection(1, 100);
    lv_results->horizontalHeader()->resizeSection(2, 300);
    lv_results->horizontalHeader()->resizeSection(3, 110);
    recordedLayout->addWidget(lv_results);
    layout->addWidget(recorded, 1);

    connect(btnAdd, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { RemoveClick(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { ClearLogClick(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { StopClick(); });
    connect(lstKeys, &QListWidget::itemSelectionChanged, this, [this] { KeysClicked(); });
    connect(lv_results, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { RowDoubleClicked(row); });

    // Page creation: the key list from "regmonitor.dat", then the whole log.
    grpAdding->setVisible(true);
    // Item 0 is the all-keys entry. Keys and RemoveClick start at index 1, so it is never saved or
    // removed.
    lstKeys->addItem(QString(kAllKeysItem.data()));
    const std::vector<std::string> keys = ReadMonitorKeys(MonitorKeysPath());
    if (!keys.empty())
        lblAdding->setText("\t\t...Loading keys...");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        lstKeys->addItem(fromAnsi(keys[i]));
        // The label only shows the keys at indices 0, 100, 200 and so on, not every key loaded.
        if (i % 100 == 0)
            lblAdding->setText(fromAnsi(WrappablePath(keys[i])));
    }
    // Selecting the all-keys item before rebuild makes the first fill show every record.
    lstKeys->item(0)->setSelected(true);
    rebuild();
    grpAdding->setVisible(false);

    tmrHint = new QTimer(this);
    tmrHint->setSingleShot(true);
    tmrHint->setInterval(1000);
    // One second after creation, a warning appears if the list still holds only the all-keys item,
    // meaning no key is monitored.
    connect(tmrHint, &QTimer::timeout, this, [this] {
        if (lstKeys->count() == 1)
            common::ShowMessageBox(kNoKeysText, "Information", PromptIcon::Warning);
    });
    tmrHint->start();

    // The service pushes each new batch into the page; the destructor clears the sink so that no
    // batch reaches a destroyed page.
    if (auto service = MonitorService())
        service->SetPageSink([this](const std::vector<std::string>& b) { ShowChangeBatch(b); });
}

TframeRegistryMonitor::~TframeRegistryMonitor() {
    if (auto service = MonitorService())
        service->SetPageSink({});
}

std::vector<std::string> TframeRegistryMonitor::Keys() const {
    std::vector<std::string> keys;
    for (int i = 1; i < lstKeys->count(); ++i)
        keys.push_back(text::utf8ToAnsi(lstKeys->item(i)->text().toStdString()));
    return keys;
}

void TframeRegistryMonitor::addRecords(const std::vector<std::string>& lines,
                                       std::size_t firstPosition) {
    KeyFilter filter;
    const auto selected = lstKeys->selectedItems();
    // With nothing selected, or with the all-keys item selected, every record is shown; otherwise
    // only records of the selected keys are shown.
    filter.AllKeys = selected.isEmpty() || lstKeys->item(0)->isSelected();
    for (QListWidgetItem* item : selected)
        filter.Selected.push_back(text::utf8ToAnsi(item->text().toStdString()));
    // ShownRecords gives the offset of each shown record's first line within lines, and the row's
    // five cells are the five lines from there.
    for (std::size_t start : ShownRecords(lines, filter)) {
        const int row = lv_results->rowCount();
        lv_results->insertRow(row);
        for (int c = 0; c < 5; ++c) {
            auto* cell = new QTableWidgetItem(fromAnsi(lines[start + static_cast<std::size_t>(c)]));
            lv_results->setItem(row, c, cell);
        }
        // The stored position is absolute in the shared list: a batch starting at position 100
        // with a record at offset 5 stores 105.
        rowPositions_.push_back(firstPosition + start);
    }
}

void TframeRegistryMonitor::rebuild() {
    lv_results->setRowCount(0);
    rowPositions_.clear();
    addRecords(common::SharedMonitorEventList().Lines(), 0);
}

void TframeRegistryMonitor::ShowChangeBatch(const std::vector<std::string>& batch) {
    const std::size_t count = common::SharedMonitorEventList().Count();
    // The batch is placed at the tail of the shared list, so its first line sits at count minus
    // batch size. For example, 110 lines with a 10-line batch gives 100, and a batch longer than
    // the list falls back to 0.
    addRecords(batch, count >= batch.size() ? count - batch.size() : 0);
}

void TframeRegistryMonitor::KeysClicked() {
    const auto selected = lstKeys->selectedItems();
    const bool allSelected = lstKeys->item(0)->isSelected();
    // Remove stays off while the all-keys item is selected, and Clear Log needs any selection. The
    // table is rebuilt so that the new filter applies.
    btnRemove->setEnabled(!selected.isEmpty() && !allSelected);
    btnClear->setEnabled(!selected.isEmpty());
    rebuild();
}

// Stop is not touched here, because AddClick switches it on its own.
void TframeRegistryMonitor::setButtons(bool enabled) {
    btnAdd->setEnabled(enabled);
    btnRemove->setEnabled(enabled);
    btnClear->setEnabled(enabled);
}

void TframeRegistryMonitor::saveKeys() {
    WriteMonitorKeys(MonitorKeysPath(), Keys());
}

void TframeRegistryMonitor::AddClick() {
    const std::optional<std::string> picked = PickPath ? PickPath(this) : std::nullopt;
    if (!picked)
        return;
    // abort_ is reset before the scan. While addKey keeps the event loop running, Stop or Escape
    // can set it and end the recursion early.
    abort_ = false;
    btnStop->setEnabled(true);
    setButtons(false);
    grpAdding->setVisible(true);
    // Runs synchronously. The key list is saved and the monitor restarted only afterwards,
    // including any keys added before an abort.
    addKey(text::utf8ToAnsi(*picked), true, nullptr);
    btnStop->setEnabled(false);
    grpAdding->setVisible(false);
    saveKeys();
    if (RestartMonitor)
        RestartMonitor();
    setButtons(true);
    KeysClicked();
}

void TframeRegistryMonitor::addKey(const std::string& path, bool topLevel, HKEY root) {
    if (abort_ || path.empty())
        return;
    // The path is split at its first backslash, e.g. "HKEY_LOCAL_MACHINE\Software" gives the root
    // "HKEY_LOCAL_MACHINE" and the sub-key "Software". A path without a backslash is a root alone
    // with an empty sub-key.
    const std::size_t cut = path.find('\\');
    const std::string rootName = path.substr(0, cut);
    const std::string subKey = cut == std::string::npos ? "" : path.substr(cut + 1);
    const bool rootAlone = cut == std::string::npos;
    // Recursive calls pass the root handle down, so only the top call looks the root up by name.
    // An unknown name, or a key that does not open for reading, is skipped silently together with
    // all its sub-keys.
    if (!root)
        root = common::RootKeyFromName(rootName);
    if (!root)
        return;
    const common::RegKeyHandle key(root, subKey, KEY_READ);
    if (!key)
        return;
    lblAdding->setText(fromAnsi(WrappablePath(path)));
    const std::string item = subKey.empty() ? rootName : rootName + "\\" + subKey;
    bool listed = false;
    for (const std::string& k : Keys())
        listed = listed || sameText(k, item);
    if (!listed)
        lstKeys->addItem(fromAnsi(item));
    // Processing events here lets the label repaint, and lets a Stop click or an Escape press set
    // abort_ during a long scan.
    QApplication::processEvents();

    std::vector<std::string> names;
    char name[256];
    // Sub-key names are read into a 256-byte buffer. len is reset each round because the call
    // overwrites it with the name's length, and the first result other than success ends the list.
    for (DWORD i = 0;; ++i) {
        DWORD len = sizeof name;
        if (RegEnumKeyExA(key.get(), i, name, &len, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        names.emplace_back(name, len);
    }
    // A key without sub-keys is added alone, without the question.
    if (names.empty())
        return;
    // Only the key the user picked asks whether to include sub-keys, with an extra warning for a
    // whole root. Answering No keeps the key already listed but adds nothing below it, while
    // deeper calls pass false and recurse without asking.
    if (topLevel) {
        grpAdding->setVisible(false);
        const std::string question =
            std::string(kIncludeSubKeysText) + (rootAlone ? kRootWarningText : "");
        if (common::ShowMessageBox(question, kCaption, PromptIcon::Information,
                                   PromptButtons::YesNo) != PromptButton::Yes)
            return;
        grpAdding->setVisible(true);
    }
    for (const std::string& n : names) {
        if (abort_)
            return;
        // Sub-keys are added depth first under the listed spelling of their parent.
        if (!n.empty())
            addKey(item + "\\" + n, false, root);
    }
}

void TframeRegistryMonitor::StopClick() {
    abort_ = true;
}

void TframeRegistryMonitor::RemoveClick() {
    // The question's default button is No.
    if (common::ShowMessageBox(kRemoveKeyText, kCaption, PromptIcon::Question, PromptButtons::YesNo,
                               PromptButton::No) != PromptButton::Yes)
        return;
    setButtons(false);
    // Walking from the end lets takeItem remove items without shifting ones not yet visited, and
    // stopping at 1 keeps the all-keys item.
    for (int i = lstKeys->count() - 1; i >= 1; --i) {
        if (lstKeys->item(i)->isSelected())
            delete lstKeys->takeItem(i);
    }
    saveKeys();
    if (RestartMonitor)
        RestartMonitor();
    setButtons(true);
    KeysClicked();
}

void TframeRegistryMonitor::ClearLogClick() {
    if (common::ShowMessageBox(kClearLogText, "", PromptIcon::Question, PromptButtons::YesNo) !=
        PromptButton::Yes)
        return;
    // Only the positions of the rows now shown are passed to ClearLogRecords; the table is then
    // emptied without a rebuild.
    ClearLogRecords(rowPositions_);
    lv_results->setRowCount(0);
    rowPositions_.clear();
}

void TframeRegistryMonitor::RowDoubleClicked(int row) {
    if (row < 0 || row >= lv_results->rowCount())
        return;
    // Column 1 holds the action and column 2 the key (value) path; RecordKeyPath turns the two
    // into the key to open.
    const std::string kind = text::utf8ToAnsi(lv_results->item(row, 1)->text().toStdString());
    const std::string line3 = text::utf8ToAnsi(lv_results->item(row, 2)->text().toStdString());
    // Any exception from opening the editor is swallowed so that it does not leave the
    // double-click handler.
    try {
        shell::OpenKeyInRegistryEditor(RecordKeyPath(kind, line3));
    } catch (...) {
    }
}

bool TframeRegistryMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lstKeys && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Select all also selects the all-keys item, which in turn disables Remove.
        if (key->matches(QKeySequence::SelectAll)) {
            lstKeys->selectAll();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            if (btnRemove->isEnabled())
                RemoveClick();
            // Delete is consumed even when Remove is disabled, so the list itself never receives
            // it.
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            // Escape stops an add in progress the same way as the Stop button.
            abort_ = true;
            return true;
        }
    }
    return TframeParentFrame::eventFilter(watched, event);
}

} // namespace lx::tools::ui
