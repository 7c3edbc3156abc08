/*
 * Builds the BHO page: a seven-column list, a details box and four buttons. Every refresh and
 * every change goes through start, which clears the rows and the page's records and then resumes a
 * new enumerator. Records arrive in pairs of calls: AddBhoRecord stores a copy and marks it
 * pending, and ItemFound turns it into a row. Each row's state cell carries the record's index
 * into records_ and its mark; selection, the buttons, deleting and sorting all work from those two
 * values.
 */
#include "BHOManager/ui/BHOManagerFrame.h"

#include "BHOManager/ModuleFile.h"
#include "Common/PromptService.h"
#include "Common/SharedListSort.h"
#include "Common/ui/FileIcon.h"
#include "platform/registry/TRegistry.h"
#include "shell/ui/AnsiText.h"
#include "shell/ui/Art.h"
#include "shell/ui/PageHeader.h"
#include "shell/ui/PageStyle.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace lx::bho::ui {

namespace {

using common::PromptButton;
using common::PromptButtons;
using common::PromptIcon;
using lx::ui::FromAnsi;

// Two data roles on the state cell: the mark the buttons compare, and the index into records_.
constexpr int kMarkRole = Qt::UserRole;
constexpr int kRecordRole = Qt::UserRole + 1;

const std::string kCaption(common::kAppCaption);

QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // Leaving out ItemIsEditable keeps cells read-only even apart from the table's edit triggers.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// The picture of a row: its module's small icon, from the kept copy of a disabled one; a
// warning sign for a BHO whose module is not there.
QIcon moduleIcon(const TBhoInfo& r, const std::string& keptFolder) {
    // These descriptions are the status texts Resolve sets when no usable module was found. Such
    // rows, and rows with an empty module path, get the warning sign.
    const bool status = r.Description == kNotRegistered || r.Description == kRegistrationError ||
                        r.Description == kModuleNotFound;
    if (status || r.ModulePath.empty())
        return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    // Redirection is off for a 64-bit entry here as in Resolve, so the same file is found.
    const EntryFileView files(r.Wow64 != 0);
    std::string file = ModuleFileOf(r.ModulePath);
    if (!IsExistingFile(file))
        file = keptFolder + "\\" + FileNameOf(file);
    return lx::ui::GetSmallFileIcon(file);
}

} // namespace

TframeBHOManager::TframeBHOManager(QWidget* parent)
    : TframeParentFrame("frameBHOManager", "BHO Manager", parent) {
    setStyleSheet(QString(lx::ui::kReportPageStyle) +
                  "QGroupBox { font: bold 8pt 'DejaVu Sans'; color: #104876; }");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);

    auto* title = new QLabel("BHO Manager", this);
    title->setObjectName("lblTitle");
    layout->addLayout(lx::ui::MakePageHeader(
        this, lx::ui::SectionArt::Tools, 34, title,
        "Add-ons Internet Explorer loads with every window. Disable those you do not need."));

    const auto [panel, panelLayout] = lx::ui::MakeTitledPanel(this, "Browser Helper Objects");
    lstBHO = new QTableWidget(0, 7, panel);
    lstBHO->setObjectName("lstBHO");
    lstBHO->setHorizontalHeaderLabels(
        {"", "BHO Component", "Platform", "CLSID", "Description", "Version", "Path"});
    lstBHO->horizontalHeaderItem(kColPlatform)->setTextAlignment(Qt::AlignCenter);
    lstBHO->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstBHO->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstBHO->setSelectionMode(QAbstractItemView::SingleSelection);
    lstBHO->setShowGrid(true);
    lstBHO->setWordWrap(false);
    lstBHO->verticalHeader()->setVisible(false);
    lstBHO->verticalHeader()->setDefaultSectionSize(22);
    lstBHO->setIconSize(QSize(16, 16));
    QHeaderView* columns = lstBHO->horizontalHeader();
    columns->setHighlightSections(false);
    columns->setSectionsClickable(true);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setStretchLastSection(true);
    columns->resizeSection(kColState, 26);
    columns->resizeSection(kColName, 180);
    columns->resizeSection(kColPlatform, 64);
    columns->resizeSection(kColClsid, 264);
    columns->resizeSection(kColDescription, 90);
    columns->resizeSection(kColVersion, 70);
    panelLayout->addWidget(lstBHO, 1);
    layout->addWidget(panel, 1);

    gbComponentInfo = new QGroupBox("Component Information", this);
    gbComponentInfo->setObjectName("gbComponentInfo");
    auto* info = new QVBoxLayout(gbComponentInfo);
    info->setSpacing(1);
    info->setContentsMargins(8, 4, 8, 4);
    lblBHOName = new QLabel(gbComponentInfo);
    lblBHOName->setObjectName("lblBHOName");
    lblDescription = new QLabel(gbComponentInfo);
    lblDescription->setObjectName("lblDescription");
    lblVersion = new QLabel(gbComponentInfo);
    lblVersion->setObjectName("lblVersion");
    lblPath = new QLabel(gbComponentInfo);
    lblPath->setObjectName("lblPath");
    for (QLabel* l : {lblBHOName, lblDescription, lblVersion, lblPath}) {
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        info->addWidget(l);
    }
    // With no record, each label shows only its caption.
    showDetails(nullptr);

    // The details beside the buttons, so that the list keeps the height.
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(10);
    bottom->addWidget(gbComponentInfo, 1);
    auto* buttons = new QGridLayout;
    buttons->setSpacing(6);
    btnEnable = new QPushButton("Enable", this);
    btnEnable->setObjectName("btnEnable");
    btnDisable = new QPushButton("Disable", this);
    btnDisable->setObjectName("btnDisable");
    btnDelete = new QPushButton("Delete", this);
    btnDelete->setObjectName("btnDelete");
    btnRefresh = new QPushButton("Refresh", this);
    btnRefresh->setObjectName("btnRefresh");
    buttons->addWidget(btnEnable, 0, 0);
    buttons->addWidget(btnDisable, 0, 1);
    buttons->addWidget(btnDelete, 1, 0);
    buttons->addWidget(btnRefresh, 1, 1);
    for (QPushButton* b : {btnEnable, btnDisable, btnDelete, btnRefresh}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumWidth(90);
    }
    auto* buttonColumn = new QVBoxLayout;
    buttonColumn->addStretch(1);
    buttonColumn->addLayout(buttons);
    bottom->addLayout(buttonColumn);
    layout->addLayout(bottom);

    connect(lstBHO, &QTableWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    connect(columns, &QHeaderView::sectionClicked, this, [this](int c) { ColumnClick(c); });
    connect(btnEnable, &QPushButton::clicked, this, [this] { EnableClick(); });
    connect(btnDisable, &QPushButton::clicked, this, [this] { DisableClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(btnRefresh, &QPushButton::clicked, this, [this] { RefreshClick(); });
    // With no row selected yet, this turns off Enable, Disable and Delete; Refresh is never turned
    // off.
    selectionChanged();
    // Once the page is in place (and the scanners' notices reach it), the first list is made.
    QTimer::singleShot(0, this, [this] { RefreshClick(); });
}

TframeBHOManager::~TframeBHOManager() {
    // The enumerator is asked to stop, not waited for. Records it still sends carry a pointer that
    // no longer matches.
    if (enumerator_)
        enumerator_->RequestStop();
}

bool TframeBHOManager::Enumerating() const {
    // True only between the thread's start and its end; false before Resume and with no
    // enumerator.
    return enumerator_ && enumerator_->Started() && !enumerator_->Finished();
}

void TframeBHOManager::start(std::shared_ptr<TNVLXBhoObjects> enumerator) {
    // Once enumerator_ is replaced below, AddBhoRecord drops the old enumerator's late records.
    if (enumerator_)
        enumerator_->RequestStop();
    {
        // Blocking signals keeps the reset from calling selectionChanged while rows and records
        // disagree; it is called explicitly once both are empty.
        const QSignalBlocker quiet(lstBHO);
        lstBHO->clearSelection();
        lstBHO->setRowCount(0);
    }
    records_.clear();
    recordPending_ = false;
    selectionChanged();
    enumerator_ = std::move(enumerator);
    // enumerator_ is set before Resume, so the very first record already matches `from`.
    enumerator_->Resume();
}

void TframeBHOManager::RefreshClick() {
    // A new enumerator is made for every refresh; start runs it.
    start(common::TNVLXRegistryCommon::Create<TNVLXBhoObjects>(true));
}

void TframeBHOManager::AddBhoRecord(const TBhoInfo& record, const TNVLXBhoObjects* from) {
    // A record of an enumeration the page has replaced since is not shown.
    if (from != enumerator_.get())
        return;
    records_.push_back(record);
    // The pending flag makes the following ItemFound add exactly one row for this record.
    recordPending_ = true;
}

void TframeBHOManager::ItemFound() {
    // An ItemFound with nothing pending does nothing. For example, a record dropped as stale
    // leaves no flag set.
    if (!recordPending_ || records_.empty())
        return;
    recordPending_ = false;
    // The row is tied to the record just added, the last in records_.
    addRow(records_.size() - 1);
}

void TframeBHOManager::addRow(std::size_t recordIndex) {
    const TBhoInfo& r = records_[recordIndex];
    const int row = lstBHO->rowCount();
    const QSignalBlocker quiet(lstBHO);
    lstBHO->insertRow(row);
    // The marks are drawn as the check mark and the cross they stand for.
    auto* state = cell(r.Enabled ? QString::fromUtf8("\u2714") : QString::fromUtf8("\u2718"));
    // The cell shows the ✔ or ✘ glyph, but the buttons compare the stored mark with kEnabledMark
    // or kDisabledMark, never the shown text.
    state->setData(kMarkRole, QString::fromUtf8(r.Enabled ? kEnabledMark : kDisabledMark));
    // Because the index lives on the item, it moves with the row when the list is sorted.
    state->setData(kRecordRole, static_cast<qulonglong>(recordIndex));
    QFont markFont("DejaVu Sans", 12);
    markFont.setBold(true);
    state->setFont(markFont);
    state->setForeground(QColor(Qt::red));
    state->setTextAlignment(Qt::AlignCenter);
    lstBHO->setItem(row, kColState, state);
    auto* name = cell(FromAnsi(r.Name));
    // The module's kept copy is looked for in the current enumerator's backup folder; with no
    // enumerator an empty folder is used.
    name->setIcon(moduleIcon(r, enumerator_ ? enumerator_->BackupFolder() : std::string()));
    lstBHO->setItem(row, kColName, name);
    auto* platform = cell(r.Wow64 ? "64-bit" : "32-bit");
    platform->setTextAlignment(Qt::AlignCenter);
    lstBHO->setItem(row, kColPlatform, platform);
    lstBHO->setItem(row, kColClsid, cell(FromAnsi(r.ClassId)));
    // These cells are left blank; the record's description, version and path appear in the details
    // box instead. Every cell is still filled, because ColumnClick reads the text of each one.
    for (int c : {kColDescription, kColVersion, kColPath})
        lstBHO->setItem(row, c, cell({}));
}

const TBhoInfo* TframeBHOManager::RecordOfRow(int row) const {
    const QTableWidgetItem* state = row >= 0 ? lstBHO->item(row, kColState) : nullptr;
    // A row of -1, or a row without a state cell, has no record.
    if (!state)
        return nullptr;
    const auto index = state->data(kRecordRole).toULongLong();
    // An index past the end of records_ gives null instead of reading outside the vector.
    return index < records_.size() ? &records_[index] : nullptr;
}

std::string TframeBHOManager::MarkOfRow(int row) const {
    const QTableWidgetItem* state = row >= 0 ? lstBHO->item(row, kColState) : nullptr;
    // No row gives an empty mark, which matches neither mark, so no change button applies.
    return state ? state->data(kMarkRole).toString().toStdString() : std::string();
}

int TframeBHOManager::selectedRow() const {
    const auto rows = lstBHO->selectionModel()->selectedRows();
    // Single-selection mode allows at most one selected row; -1 means none.
    return rows.isEmpty() ? -1 : rows.front().row();
}

void TframeBHOManager::showDetails(const TBhoInfo* r) {
    lblBHOName->setText("BHO Name: " + (r ? FromAnsi(r->Name) : QString()));
    lblDescription->setText("Description: " + (r ? FromAnsi(r->Description) : QString()));
    lblVersion->setText("Version: " + (r ? FromAnsi(r->Version) : QString()));
    lblPath->setText("Path: " + (r ? FromAnsi(r->ModulePath) : QString()));
}

void TframeBHOManager::selectionChanged() {
    const int row = selectedRow();
    const std::string mark = MarkOfRow(row);
    // Delete works for any row. Enable needs a disabled mark and Disable an enabled one.
    btnDelete->setEnabled(row >= 0);
    btnEnable->setEnabled(row >= 0 && mark == kDisabledMark);
    btnDisable->setEnabled(row >= 0 && mark == kEnabledMark);
    // With no record, the details box keeps showing the last one chosen.
    if (const TBhoInfo* r = RecordOfRow(row))
        showDetails(r);
}

void TframeBHOManager::DisableClick() {
    const int row = selectedRow();
    const TBhoInfo* r = RecordOfRow(row);
    // The checks repeat the button rules, so a call with a stale or wrong row changes nothing.
    if (!r || MarkOfRow(row) != kEnabledMark)
        return;
    // The record is copied because start clears records_, which would leave r dangling.
    const TBhoInfo record = *r;
    // The enumerator that makes the change is the same one that lists the result afterwards.
    auto enumerator = common::TNVLXRegistryCommon::Create<TNVLXBhoObjects>(true);
    try {
        // A refusal has already shown its message and changed nothing, so the list is not rebuilt.
        // A registry error shows its message and still refreshes, so the list reflects whatever
        // state the registry is left in.
        if (enumerator->Disable(record.ClassId, record.ModulePath, record.Wow64 != 0) ==
            BhoChange::Refused)
            return;
    } catch (const platform::ERegistryException&) {
        common::ShowMessageBox(std::string(kDisableErrorText), kCaption, PromptIcon::Error);
    }
    start(std::move(enumerator));
}

void TframeBHOManager::EnableClick() {
    const int row = selectedRow();
    const TBhoInfo* r = RecordOfRow(row);
    if (!r || MarkOfRow(row) != kDisabledMark)
        return;
    const TBhoInfo record = *r;
    auto enumerator = common::TNVLXRegistryCommon::Create<TNVLXBhoObjects>(true);
    try {
        // Enable's result is not checked; the list is rebuilt either way.
        enumerator->Enable(record.ClassId, record.ModulePath, record.Wow64 != 0);
    } catch (const platform::ERegistryException&) {
        common::ShowMessageBox(std::string(kEnableErrorText), kCaption, PromptIcon::Error);
    }
    // After a failed move back the registration is restored already: the list shows it.
    start(std::move(enumerator));
}

void TframeBHOManager::DeleteClick() {
    const int row = selectedRow();
    const TBhoInfo* r = RecordOfRow(row);
    if (!r)
        return;
    // Any answer other than Yes cancels.
    if (common::ShowMessageBox(std::string(kDeleteQuestionText), kCaption, PromptIcon::Question,
                               PromptButtons::YesNo) != PromptButton::Yes)
        return;
    try {
        // Delete needs no enumerator. On failure the row and its record stay as they are.
        TNVLXBhoObjects::Delete(*r);
    } catch (const platform::ERegistryException&) {
        common::ShowMessageBox(std::string(kDeleteErrorText), kCaption, PromptIcon::Error);
        return;
    }
    // The index is read before erasing; every later index then moves down by one. For example,
    // deleting record 2 of 0–4 turns rows pointing at 3 and 4 into 2 and 3.
    const auto index = lstBHO->item(row, kColState)->data(kRecordRole).toULongLong();
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(index));
    for (int i = 0; i < lstBHO->rowCount(); ++i) {
        QTableWidgetItem* state = lstBHO->item(i, kColState);
        const auto other = state->data(kRecordRole).toULongLong();
        if (other > index)
            state->setData(kRecordRole, static_cast<qulonglong>(other - 1));
    }
    // The row is removed only after the indices are fixed, so no cell points past the shortened
    // records_.
    lstBHO->removeRow(row);
    selectionChanged();
}

void TframeBHOManager::ColumnClick(int column) {
    // Clicks outside the seven known columns are ignored.
    if (column < kColState || column > kColPath)
        return;
    sortTag_ = common::NextSortTag(sortTag_, column);
    struct Row {
        common::ListItemTexts texts;
        std::vector<QTableWidgetItem*> items;
    };
    std::vector<Row> rows;
    // This pointer stays valid through the sort because records_ is not changed; only the items
    // move.
    const TBhoInfo* selected = RecordOfRow(selectedRow());
    const QSignalBlocker quiet(lstBHO);
    for (int i = 0; i < lstBHO->rowCount(); ++i) {
        Row row;
        // The sort key's caption is the stored mark, not the shown glyph; the sub-items are the
        // texts of columns 1 to 6.
        row.texts.Caption = MarkOfRow(i);
        for (int c = 0; c < lstBHO->columnCount(); ++c) {
            if (c > 0)
                row.texts.SubItems.push_back(lstBHO->item(i, c)->text().toStdString());
            row.items.push_back(nullptr);
        }
        rows.push_back(std::move(row));
    }
    // takeItem detaches each item, so setItem can later place it in another row without it being
    // deleted. The index and mark roles travel with the items.
    for (int i = 0; i < lstBHO->rowCount(); ++i)
        for (int c = 0; c < lstBHO->columnCount(); ++c)
            rows[static_cast<std::size_t>(i)].items[static_cast<std::size_t>(c)] =
                lstBHO->takeItem(i, c);
    // Every column compares as text, the centred "Platform" too (its texts hold no number
    // that would order them).
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        // stable_sort keeps rows that compare equal in their current order.
        return common::CompareListItems(a.texts, b.texts, sortTag_, true) < 0;
    });
    // The previously selected record's new row is found by comparing record pointers.
    int keep = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t c = 0; c < rows[i].items.size(); ++c)
            lstBHO->setItem(static_cast<int>(i), static_cast<int>(c), rows[i].items[c]);
        if (selected && RecordOfRow(static_cast<int>(i)) == selected)
            keep = static_cast<int>(i);
    }
    // Signals are still blocked, so selectionChanged does not run. The same record is selected
    // again, so the buttons and details still fit.
    lstBHO->clearSelection();
    if (keep >= 0) {
        lstBHO->selectRow(keep);
        lstBHO->scrollToItem(lstBHO->item(keep, kColName));
    }
    // The header arrow follows kSortDescendingBit of the new tag.
    lstBHO->horizontalHeader()->setSortIndicatorShown(true);
    lstBHO->horizontalHeader()->setSortIndicator(
        column, (sortTag_ & common::kSortDescendingBit) ? Qt::DescendingOrder : Qt::AscendingOrder);
}

} // namespace lx::bho::ui
