/*
 * Runs the startup-manager page. A TNVLXStartupInfo enumeration passes each entry through
 * AddStartupRecord into records_, and ScanFinished turns the collected records into table rows.
 * Each row keeps its record's index in records_ on its icon cell, so sorting never loses the link,
 * and actions read or change the record through that index. running_ counts an enumeration in
 * progress. While it is above zero, Refresh refuses to start another, the Refresh button is
 * disabled and SelectionChanged disables every action but Add. Enable, Disable and Remove ask for
 * confirmation, change the entry through the StartupActions functions, and then update the row or
 * start a new enumeration.
 */
#include "manager/ui/StartupManagerFrame.h"

#include "Common/PromptService.h"
#include "Common/RootKeys.h"
#include "Common/ui/FileIcon.h"
#include "manager/StartupActions.h"
#include "manager/ui/AddStartupProgramDialog.h"
#include "manager/ui/FilePropertiesDialog.h"
#include "shell/RegistryEditorLink.h"
#include "shell/ui/AnsiText.h"
#include "shell/ui/PageHeader.h"
#include "shell/ui/PageStyle.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace lx::manager::ui {

namespace {

using common::PromptButton;
using common::PromptButtons;
using common::PromptIcon;
using lx::ui::FromAnsi;

// Role under which the icon cell stores its record's index in records_.
constexpr int kRecordRole = Qt::UserRole + 1;

bool ask(const char* question) {
    return common::ShowMessageBox(question, std::string(common::kAppCaption), PromptIcon::Question,
                                  PromptButtons::OkCancel) == PromptButton::Ok;
}

QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // Cells carry no ItemIsEditable flag, so they can never be edited in place.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// SelectionChanged and the Enable/Disable handlers compare the status cell's text with these two
// words, so the words must stay in step with those checks.
QString statusText(const file_reg_info& r) {
    return r.Enabled ? "Enabled" : "Disabled";
}

} // namespace

TframeWindowsStartupManger::TframeWindowsStartupManger(QWidget* parent)
    : TframeParentFrame("frameWindowsStartupManger", "Windows Startup Manager", parent) {
    setStyleSheet(lx::ui::kReportPageStyle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);
    auto* title = new QLabel("Windows Startup Manager", this);
    title->setObjectName("lblTitle");
    layout->addLayout(lx::ui::MakePageHeader(
        this, lx::ui::SectionArt::Tools, 34, title,
        "Programs Windows starts when you log on. Disable one to keep it from starting without "
        "removing it; enable it again at any time."));

    const auto [panel, panelLayout] = lx::ui::MakeTitledPanel(this, "Startup Programs");
    lstStartupProgram = new QTableWidget(0, 6, panel);
    lstStartupProgram->setObjectName("lstStartupProgram");
    lstStartupProgram->setHorizontalHeaderLabels(
        {"", "Status", "Program Name", "Platform", "Command Line", "Location"});
    lstStartupProgram->horizontalHeaderItem(kColPlatform)->setTextAlignment(Qt::AlignCenter);
    lstStartupProgram->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstStartupProgram->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstStartupProgram->setSelectionMode(QAbstractItemView::SingleSelection);
    lstStartupProgram->setWordWrap(false);
    lstStartupProgram->setShowGrid(false);
    lstStartupProgram->setIconSize(QSize(16, 16));
    lstStartupProgram->verticalHeader()->setVisible(false);
    lstStartupProgram->verticalHeader()->setDefaultSectionSize(20);
    QHeaderView* columns = lstStartupProgram->horizontalHeader();
    columns->setHighlightSections(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setStretchLastSection(true);
    columns->resizeSection(kColIcon, 24);
    columns->resizeSection(kColStatus, 70);
    columns->resizeSection(kColName, 150);
    columns->resizeSection(kColPlatform, 72);
    columns->resizeSection(kColCommand, 300);
    columns->setSectionsClickable(true);
    panelLayout->addWidget(lstStartupProgram, 1);
    layout->addWidget(panel, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    mnuEnable = PopupMenu1->addAction("Enable");
    mnuDisable = PopupMenu1->addAction("Disable");
    PopupMenu1->addSeparator();
    mnuAdd = PopupMenu1->addAction("Add");
    mnuRemove = PopupMenu1->addAction("Remove");
    mnuProperties = PopupMenu1->addAction("Properties");

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    btnStartupItem = new QPushButton("Startup Item", this);
    btnStartupItem->setObjectName("btnStartupItem");
    btnRefresh = new QPushButton("Refresh", this);
    btnRefresh->setObjectName("btnRefresh");
    // The single buttons exist but are hidden; they share the menu's handlers and enabling.
    btnEnable = new QPushButton("Enable", this);
    btnDisable = new QPushButton("Disable", this);
    btnAdd = new QPushButton("Add", this);
    btnRemove = new QPushButton("Remove", this);
    btnProperties = new QPushButton("Properties", this);
    for (auto [button, name] : {std::pair{btnEnable, "btnEnable"},
                                {btnDisable, "btnDisable"},
                                {btnAdd, "btnAdd"},
                                {btnRemove, "btnRemove"},
                                {btnProperties, "btnProperties"}}) {
        button->setObjectName(name);
        button->hide();
    }
    for (QPushButton* b : {btnStartupItem, btnRefresh}) {
        b->setCursor(Qt::PointingHandCursor);
        footer->addWidget(b);
    }
    layout->addLayout(footer);

    // Each menu action and the hidden button at the same position share the handler at that
    // position below, so the two arrays must keep the same order.
    const std::pair<QAction*, QPushButton*> pairs[] = {{mnuEnable, btnEnable},
                                                       {mnuDisable, btnDisable},
                                                       {mnuAdd, btnAdd},
                                                       {mnuRemove, btnRemove},
                                                       {mnuProperties, btnProperties}};
    const std::function<void()> handlers[] = {[this] { EnableClick(); }, [this] { DisableClick(); },
                                              [this] { AddClick(); }, [this] { RemoveClick(); },
                                              [this] { PropertiesClick(); }};
    // Five entries, matching both arrays.
    for (int i = 0; i < 5; ++i) {
        connect(pairs[i].first, &QAction::triggered, this, handlers[i]);
        connect(pairs[i].second, &QPushButton::clicked, this, handlers[i]);
    }
    connect(btnStartupItem, &QPushButton::clicked, this, [this] {
        // The menu opens just below the button's bottom-left corner.
        PopupMenu1->popup(btnStartupItem->mapToGlobal(QPoint(0, btnStartupItem->height())));
    });
    connect(btnRefresh, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(lstStartupProgram, &QTableWidget::itemSelectionChanged, this,
            [this] { SelectionChanged(); });
    connect(lstStartupProgram, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { RowDoubleClicked(row); });
    // Header clicks sort through SortByColumn; Qt's own sorting is left off (buildRows turns it
    // off).
    connect(columns, &QHeaderView::sectionClicked, this, [this](int c) { SortByColumn(c); });

    // Sets the actions' starting state: no row is selected, so only Add is enabled.
    SelectionChanged();
    // The first enumeration starts once the page is the one shown, so that its records and its
    // finish reach this page.
    ++running_;
    btnRefresh->setEnabled(false);
    QTimer::singleShot(0, this, [this] {
        // Undoes the count taken above, so Refresh's guard lets this first enumeration through.
        --running_;
        Refresh();
    });
}

TframeWindowsStartupManger::~TframeWindowsStartupManger() = default;

void TframeWindowsStartupManger::AddStartupRecord(const file_reg_info& record) {
    // Records only gather here; no row appears until ScanFinished.
    records_.push_back(record);
}

void TframeWindowsStartupManger::Refresh() {
    // One enumeration at a time: its records reach this page until its finish arrives.
    if (running_ > 0)
        return;
    // Old records are dropped before the new enumeration, so its records are not appended to stale
    // ones.
    records_.clear();
    lstStartupProgram->setRowCount(0);
    ++running_;
    btnRefresh->setEnabled(false);
    // With running_ raised, this disables every action except Add.
    SelectionChanged();
    // The enumerator frees itself when its thread ends; the page keeps no reference.
    common::TNVLXRegistryCommon::Create<TNVLXStartupInfo>(false);
}

void TframeWindowsStartupManger::ScanFinished() {
    // The guard keeps an extra finish from driving the count below zero.
    if (running_ > 0)
        --running_;
    btnRefresh->setEnabled(running_ == 0);
    buildRows();
    SelectionChanged();
}

// Rebuilds every row from records_ and skips records marked Removed. The record index i, not the
// row number, goes on the icon cell, so the two differ once a record is skipped. Sorting is off
// while inserting, and a remembered sort is applied again at the end.
void TframeWindowsStartupManger::buildRows() {
    lstStartupProgram->setSortingEnabled(false);
    lstStartupProgram->setRowCount(0);
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const file_reg_info& r = records_[i];
        if (r.Removed)
            continue;
        const int row = lstStartupProgram->rowCount();
        lstStartupProgram->insertRow(row);
        auto* icon = cell({});
        icon->setIcon(lx::ui::GetSmallFileIcon(r.FilePath));
        icon->setData(kRecordRole, static_cast<int>(i));
        lstStartupProgram->setItem(row, kColIcon, icon);
        lstStartupProgram->setItem(row, kColStatus, cell(statusText(r)));
        lstStartupProgram->setItem(row, kColName, cell(FromAnsi(r.Name)));
        // Platform is shown only for registry entries: Wow64 set gives "64-bit", unset gives
        // "32-bit"; other entries leave the cell blank.
        auto* platform = cell(r.IsRegistry ? (r.Wow64 ? "64-bit" : "32-bit") : "");
        platform->setTextAlignment(Qt::AlignCenter);
        lstStartupProgram->setItem(row, kColPlatform, platform);
        lstStartupProgram->setItem(row, kColCommand, cell(FromAnsi(r.Command)));
        lstStartupProgram->setItem(row, kColLocation, cell(FromAnsi(r.Location)));
    }
    // SortByColumn toggles on a repeated column, so the stored column is cleared first to make the
    // first call sort ascending; a second call flips to descending when that was the earlier
    // order. Example: column 2 descending gives a first call that sorts column 2 ascending and a
    // second call that sorts it descending again.
    if (sortColumn_ >= 0) {
        const int column = sortColumn_;
        sortColumn_ = -1;
        const bool descending = descending_;
        SortByColumn(column);
        if (descending)
            SortByColumn(column);
    }
}

const file_reg_info& TframeWindowsStartupManger::RowRecord(int row) const {
    // at() throws if the stored index lies outside records_. The item at kColIcon must exist, and
    // buildRows sets it on every row.
    return records_.at(static_cast<std::size_t>(
        lstStartupProgram->item(row, kColIcon)->data(kRecordRole).toInt()));
}

int TframeWindowsStartupManger::selectedRow() const {
    const auto rows = lstStartupProgram->selectionModel()->selectedRows();
    // With single selection, the first selected row is the only one; -1 means nothing is selected.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TframeWindowsStartupManger::SelectionChanged() {
    const int row = selectedRow();
    // No row action is offered during an enumeration, because the rows and records are about to be
    // replaced.
    const bool selected = row >= 0 && running_ == 0;
    const QString status = selected ? lstStartupProgram->item(row, kColStatus)->text() : QString();
    const bool enable = selected && status == "Disabled";
    // Any status other than "Disabled" counts as enabled here.
    const bool disable = selected && status != "Disabled";
    for (auto [action, button, on] : {std::tuple{mnuEnable, btnEnable, enable},
                                      {mnuDisable, btnDisable, disable},
                                      {mnuRemove, btnRemove, selected},
                                      {mnuProperties, btnProperties, selected},
                                      {mnuAdd, btnAdd, true}}) {
        action->setEnabled(on);
        button->setEnabled(on);
    }
}

void TframeWindowsStartupManger::showStatus(int row) {
    // Reads the status from the record, so the cell shows whatever the enable or disable action
    // left in the record.
    lstStartupProgram->item(row, kColStatus)->setText(statusText(RowRecord(row)));
}

void TframeWindowsStartupManger::DisableClick() {
    const int row = selectedRow();
    // The handler is public and reachable from both the menu and the button, so it checks again
    // that the row is Enabled, and it does nothing unless the user confirms.
    if (row < 0 || lstStartupProgram->item(row, kColStatus)->text() != "Enabled" ||
        !ask(kDisableQuestion))
        return;
    // Taken by reference so that DisableStartupEntry can update the stored record, which
    // showStatus then reads.
    auto& record = records_.at(static_cast<std::size_t>(
        lstStartupProgram->item(row, kColIcon)->data(kRecordRole).toInt()));
    // On failure the row keeps its old status; the action states are recomputed either way.
    if (DisableStartupEntry(record, CurrentStartupFolders()))
        showStatus(row);
    SelectionChanged();
}

void TframeWindowsStartupManger::EnableClick() {
    const int row = selectedRow();
    // Same checks as DisableClick, with the opposite status.
    if (row < 0 || lstStartupProgram->item(row, kColStatus)->text() != "Disabled" ||
        !ask(kEnableQuestion))
        return;
    auto& record = records_.at(static_cast<std::size_t>(
        lstStartupProgram->item(row, kColIcon)->data(kRecordRole).toInt()));
    if (EnableStartupEntry(record, CurrentStartupFolders()))
        showStatus(row);
    SelectionChanged();
}

void TframeWindowsStartupManger::RemoveClick() {
    const int row = selectedRow();
    if (row < 0 || !ask(kRemoveQuestion))
        return;
    auto& record = records_.at(static_cast<std::size_t>(
        lstStartupProgram->item(row, kColIcon)->data(kRecordRole).toInt()));
    // A registry value goes into a registry backup first; without one nothing is removed.
    if (RemoveStartupEntry(record) == RemoveOutcome::BackupFailed)
        common::ShowMessageBox(kRemoveBackupFailedText, std::string(common::kAppCaption),
                               PromptIcon::Error);
    else if (record.Removed && !record.IsRegistry)
        lstStartupProgram->removeRow(row);
    // Always re-enumerates, which clears the table and the records, whatever the outcome.
    Refresh();
}

void TframeWindowsStartupManger::AddClick() {
    TfrmAddStartupProgram dialog(this);
    // When set, RunAddDialog replaces the modal exec; the dialog itself writes the entry.
    if (RunAddDialog)
        RunAddDialog(dialog);
    else
        dialog.exec();
    // Refreshes whatever the dialog's outcome, so a newly written entry appears.
    Refresh();
}

void TframeWindowsStartupManger::PropertiesClick() {
    const int row = selectedRow();
    if (row < 0)
        return;
    const file_reg_info& record = RowRecord(row);
    // The one shared dialog is refilled for this record before it is shown.
    TfrmFileProperties& dialog = FileProperties();
    dialog.ShowFile(record.Name, record.FilePath, record.Command);
    if (RunPropertiesDialog)
        RunPropertiesDialog(dialog);
    else
        dialog.exec();
}

void TframeWindowsStartupManger::RowDoubleClicked(int row) {
    if (row < 0 || row >= lstStartupProgram->rowCount())
        return;
    const file_reg_info& record = RowRecord(row);
    // Records with no key path have nothing to open, so the double-click does nothing.
    if (record.KeyPath.empty())
        return;
    // The full key name is the root key's name, a backslash, then the key path.
    shell::OpenKeyInRegistryEditor(common::RootKeyName(record.Root) + "\\" + record.KeyPath);
}

// Clicking the same column again flips the direction; a new column starts ascending.
void TframeWindowsStartupManger::SortByColumn(int column) {
    if (column == sortColumn_) {
        descending_ = !descending_;
    } else {
        sortColumn_ = column;
        descending_ = false;
    }
    // Rows are taken out whole, ordered by the column's text (locale order, ignoring case), and
    // put back; each keeps its record position.
    const int rows = lstStartupProgram->rowCount();
    const int cols = lstStartupProgram->columnCount();
    // takeItem detaches each item without deleting it, so the items keep their record-index data
    // when they are put back.
    std::vector<std::vector<QTableWidgetItem*>> taken(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            taken[static_cast<std::size_t>(r)].push_back(lstStartupProgram->takeItem(r, c));
    // stable_sort keeps the current relative order of rows whose texts compare equal.
    std::stable_sort(taken.begin(), taken.end(), [&](const auto& a, const auto& b) {
        const int order =
            QString::localeAwareCompare(a[static_cast<std::size_t>(column)]->text().toLower(),
                                        b[static_cast<std::size_t>(column)]->text().toLower());
        // Descending tests order > 0, so equal texts compare false both ways, as a strict ordering
        // needs.
        return descending_ ? order > 0 : order < 0;
    });
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            lstStartupProgram->setItem(
                r, c, taken[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
    // Row numbers have moved under the selection, so the action states are recomputed.
    SelectionChanged();
}

} // namespace lx::manager::ui
