/*
 * Runs the uninstaller page. BuildList fills one item model from BuildUninstallList; the model is
 * shown either as a table or as an icon grid, and both share one selection. It then starts a
 * TInfoThread that reports each row's icon file and size, by row position, through rowDone.
 * infoGeneration_ lets a thread's finish release it only if no newer list has started. stopInfo
 * ends the current thread before the list is rebuilt, before a command runs and when the page
 * goes. RunSelected runs the selected program's modify or uninstall command while the page keeps
 * painting, rebuilds the list, and after an uninstall offers to remove what the program left
 * behind.
 */
#include "manager/ui/UninstallFrame.h"

#include "Common/PromptService.h"
#include "manager/UninstallCommand.h"
#include "manager/UninstallLeftovers.h"
#include "manager/UninstallRun.h"
#include "manager/ui/UninstallIconPicture.h"
#include "shell/ui/AnsiText.h"
#include "shell/ui/Art.h"
#include "shell/ui/PageHeader.h"
#include "shell/ui/PageStyle.h"
#include "shell/ui/QtNotifyDispatcher.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace lx::manager::ui {

namespace {

constexpr const char* kViewStyle =
    "QTableView, QListView { border: none; background: white; alternate-background-color: #f2f8fd;"
    " gridline-color: #d6e7f5; font: 8pt 'DejaVu Sans'; color: #1d3b57;"
    " selection-background-color: #217ec4; selection-color: white; }"
    "QLabel#lblTotal { font: bold 8pt 'DejaVu Sans'; color: #1d3b57; }";

// Model cells are selectable but not editable, and their text is converted from ANSI.
QStandardItem* cell(const std::string& ansi) {
    auto* item = new QStandardItem(lx::ui::FromAnsi(ansi));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

TframeUninstall::TframeUninstall(QWidget* parent)
    : TframeParentFrame("frameUninstall", "Uninstaller", parent),
      dispatcher_(std::make_shared<lx::ui::QtNotifyDispatcher>(this)) {
    setStyleSheet(QString(lx::ui::kReportPageStyle) + kViewStyle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);

    auto* title = new QLabel("Uninstall Programs", this);
    title->setObjectName("lblTitle");
    layout->addLayout(lx::ui::MakePageHeader(
        this, lx::ui::SectionArt::Tools, 34, title,
        "The programs installed on this machine, with their sizes. Remove one with its own "
        "uninstaller; what it leaves behind can be removed afterwards, after a backup."));

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel("View", this));
    cbView = new QComboBox(this);
    cbView->setObjectName("cbView");
    cbView->addItems({"Report", "Icons"});
    bar->addWidget(cbView);
    bar->addSpacing(12);
    chShowUpdates = new QCheckBox("Show updates", this);
    chShowUpdates->setObjectName("chShowUpdates");
    bar->addWidget(chShowUpdates);
    bar->addStretch(1);
    lblTotal = new QLabel(kTotalPrefix + QString("0"), this);
    lblTotal->setObjectName("lblTotal");
    bar->addWidget(lblTotal);
    layout->addLayout(bar);

    const auto [panel, panelLayout] = lx::ui::MakeTitledPanel(this, "Installed Programs");
    panelLayout->setContentsMargins(0, 0, 0, 6);

    model_ = new QStandardItemModel(0, kColumnCount, this);
    for (int c = 0; c < kColumnCount; ++c)
        model_->setHorizontalHeaderItem(c, new QStandardItem(kColumnTitles[c]));
    views_ = new QStackedWidget(panel);
    lvList = new QTableView(views_);
    lvList->setObjectName("lvList");
    lvList->setModel(model_);
    lvList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvList->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvList->setSelectionMode(QAbstractItemView::SingleSelection);
    lvList->setShowGrid(false);
    lvList->setWordWrap(false);
    lvList->setAlternatingRowColors(true);
    lvList->setIconSize(QSize(32, 32));
    lvList->verticalHeader()->setVisible(false);
    lvList->verticalHeader()->setDefaultSectionSize(36);
    lvList->horizontalHeader()->setHighlightSections(false);
    // One width per column, in kColumnTitles order; the array length must equal kColumnCount.
    const int widths[kColumnCount] = {230, 115, 80, 80, 130, 160, 260, 320};
    for (int c = 0; c < kColumnCount; ++c)
        lvList->setColumnWidth(c, widths[c]);
    lvIcons = new QListView(views_);
    lvIcons->setObjectName("lvIcons");
    lvIcons->setModel(model_);
    // Both views use the table's selection model, so a row chosen in either view is the one
    // SelectedRow and the buttons see.
    lvIcons->setSelectionModel(lvList->selectionModel());
    lvIcons->setViewMode(QListView::IconMode);
    lvIcons->setIconSize(QSize(32, 32));
    lvIcons->setGridSize(QSize(128, 84));
    lvIcons->setResizeMode(QListView::Adjust);
    lvIcons->setMovement(QListView::Static);
    lvIcons->setWordWrap(true);
    lvIcons->setTextElideMode(Qt::ElideNone);
    lvIcons->setEditTriggers(QAbstractItemView::NoEditTriggers);
    views_->addWidget(lvList);
    views_->addWidget(lvIcons);
    panelLayout->addWidget(views_, 1);
    layout->addWidget(panel, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnModify = new QPushButton("Modify", this);
    btnModify->setObjectName("btnModify");
    btnUninstall = new QPushButton("Remove", this);
    btnUninstall->setObjectName("btnUninstall");
    btnModify->setEnabled(false);
    btnUninstall->setEnabled(false);
    buttons->addWidget(btnModify);
    buttons->addWidget(btnUninstall);
    layout->addLayout(buttons);

    // Index 0 is the default program picture and index 1 the missing-icon picture; pictures found
    // later are appended after them.
    ilImages = {DefaultProgramIcon(), DefaultMissingIcon()};
    // The folder names are taken once, when the page is made.
    folders_ = std::make_shared<const TSystemFolders>(ReadSystemFolders());
    // The views stay disabled until the first list is built.
    views_->setEnabled(false);

    connect(cbView, &QComboBox::currentIndexChanged, this, [this](int i) { SetViewIndex(i); });
    connect(chShowUpdates, &QCheckBox::clicked, this, [this] { BuildList(); });
    connect(btnModify, &QPushButton::clicked, this, [this] { RunSelected(true); });
    connect(btnUninstall, &QPushButton::clicked, this, [this] { RunSelected(false); });
    connect(lvList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionChanged(); });

    // The first BuildList runs from a single-shot timer 10 ms after construction, not inside the
    // constructor.
    tmStartup = new QTimer(this);
    tmStartup->setSingleShot(true);
    connect(tmStartup, &QTimer::timeout, this, [this] { BuildList(); });
    tmStartup->start(10);
}

TframeUninstall::~TframeUninstall() {
    stopInfo();
}

void TframeUninstall::stopInfo() {
    if (info_) {
        info_->Stop();
        info_.reset();
    }
}

void TframeUninstall::BuildList() {
    btnModify->setEnabled(false);
    btnUninstall->setEnabled(false);
    chShowUpdates->setEnabled(false);
    cbView->setEnabled(false);
    // The old info thread reports rows by position, so it is stopped before the rows are cleared.
    stopInfo();
    // Keeps only the two default pictures; rowDone appends each row's picture after them.
    ilImages.resize(2);
    rows_.clear();
    rowImages_.clear();
    model_->removeRows(0, model_->rowCount());
    views_->setEnabled(false);

    // The checkbox decides whether update entries are listed.
    rows_ = BuildUninstallList(chShowUpdates->isChecked());
    // Every row starts with the default program picture; rowDone later swaps it for the program's
    // own picture or the missing-icon picture.
    const QIcon program(ilImages[0]);
    for (const TUninstallRow& row : rows_) {
        QList<QStandardItem*> items;
        for (int c = 0; c < kColumnCount; ++c)
            items.append(cell(row.ColumnText(c)));
        items[0]->setIcon(program);
        items[0]->setToolTip(lx::ui::FromAnsi(row.Name));
        // Column 1 holds the size, right-aligned.
        items[1]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model_->appendRow(items);
        rowImages_.push_back(0);
    }

    views_->setEnabled(true);
    chShowUpdates->setEnabled(true);
    cbView->setEnabled(true);
    lblTotal->setText(kTotalPrefix + QString::number(rows_.size()));
    // An empty list starts no info thread and leaves nothing selected.
    if (!rows_.empty()) {
        SelectRow(0);
        startInfo();
    }
}

void TframeUninstall::startInfo() {
    std::vector<TUninstallEntry> entries;
    // The entries are copied in row order, so the index the thread reports is the row in rows_ and
    // in the model.
    entries.reserve(rows_.size());
    for (const TUninstallRow& row : rows_)
        entries.push_back(row.Entry);
    const int generation = ++infoGeneration_;
    info_ = std::make_unique<TInfoThread>(
        std::move(entries), folders_, dispatcher_,
        [this](std::size_t row, const TRowInfo& info) { rowDone(row, info); },
        [this, generation] {
            // Called from the thread's last callback: the page forgets the thread right after,
            // unless a newer list has started its own by then.
            QTimer::singleShot(0, this, [this, generation] {
                // Example: list 1 has generation 1; if BuildList starts generation 2 before this
                // timer fires, 1 != 2 and the newer thread is kept.
                if (generation == infoGeneration_)
                    stopInfo();
            });
        });
    info_->Resume();
}

void TframeUninstall::rowDone(std::size_t row, const TRowInfo& info) {
    if (row >= rows_.size())
        return;
    // Image 1 is the missing-icon picture, kept when the report names no icon file or RowPicture
    // gives none.
    int image = 1;
    if (!info.Icon.File.empty())
        if (auto picture = RowPicture(info.Icon.File)) {
            ilImages.push_back(*picture);
            image = static_cast<int>(ilImages.size()) - 1;
        }
    rowImages_[row] = image;
    // The size is stored in the row's entry as well as shown, so later uses of the row, such as
    // the leftovers search, see it.
    rows_[row].Entry.EstimatedSize = info.EstimatedSize;
    const int r = static_cast<int>(row);
    model_->item(r, 0)->setIcon(QIcon(ilImages[static_cast<std::size_t>(image)]));
    model_->item(r, 1)->setText(lx::ui::FromAnsi(SizeText(info.EstimatedSize)));
}

int TframeUninstall::SelectedRow() const {
    const QModelIndexList rows = lvList->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void TframeUninstall::SelectRow(int row) {
    // Out-of-range rows, including -1, clear the selection instead.
    if (row < 0 || row >= model_->rowCount()) {
        lvList->clearSelection();
        return;
    }
    lvList->selectRow(row);
    // The current index is set too, so keyboard movement starts from this row.
    lvList->setCurrentIndex(model_->index(row, 0));
}

// Gives -1 for a row outside the list; otherwise the row's index into ilImages.
int TframeUninstall::RowImage(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < rowImages_.size()
               ? rowImages_[static_cast<std::size_t>(row)]
               : -1;
}

QString TframeUninstall::CellText(int row, int column) const {
    const QStandardItem* item = model_->item(row, column);
    return item ? item->text() : QString();
}

void TframeUninstall::selectionChanged() {
    const int row = SelectedRow();
    // Nothing is offered while a command runs (busy_) or when the selection is not a listed row.
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size() || busy_) {
        btnModify->setEnabled(false);
        btnUninstall->setEnabled(false);
        return;
    }
    const TUninstallEntry& e = rows_[static_cast<std::size_t>(row)].Entry;
    // Each button follows whether the entry has that command.
    btnModify->setEnabled(!e.ModifyCommand.empty());
    btnUninstall->setEnabled(!e.UninstallCommand.empty());
}

void TframeUninstall::SetViewIndex(int index) {
    // Index 1 shows the icon grid; any other value shows the table.
    views_->setCurrentIndex(index == 1 ? 1 : 0);
    // Setting the combo emits currentIndexChanged, which calls back here; on that second call the
    // indices match and nothing is set again.
    if (cbView->currentIndex() != index)
        cbView->setCurrentIndex(index);
}

void TframeUninstall::RunSelected(bool modify) {
    const int selected = SelectedRow();
    if (busy_ || selected < 0 || static_cast<std::size_t>(selected) >= rows_.size())
        return;
    // Copied, because BuildList below replaces rows_ while this row is still needed for the
    // message and the leftovers search.
    const TUninstallRow row = rows_[static_cast<std::size_t>(selected)];
    const std::string& command = modify ? row.Entry.ModifyCommand : row.Entry.UninstallCommand;
    if (command.empty())
        return;
    // Found before the command runs, so the leftovers search afterwards still knows where the
    // program was.
    const std::string folder = FindProgramFolder(row.Entry, *folders_);

    // busy_ blocks RunSelected and the buttons while the processEvents call below lets other
    // events through.
    busy_ = true;
    stopInfo();
    btnModify->setEnabled(false);
    btnUninstall->setEnabled(false);
    QWidget* top = window();
    // Only a separate top-level window that is visible is minimised, and it is restored
    // afterwards.
    const bool minimise = top && top != this && top->isVisible();
    if (minimise)
        top->showMinimized();
    // The window keeps painting while the command runs; clicks and keys wait.
    const TRunOutcome outcome = RunUninstallCommand(
        command, [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10); });
    if (minimise)
        top->showNormal();
    busy_ = false;
    if (!outcome.Started)
        common::ShowMessageBox("The " + std::string(modify ? "modify" : "uninstall") +
                                   " command of \"" + row.Name + "\" could not be started:\r\n" +
                                   command + "\r\n" + RunErrorText(outcome.Error),
                               std::string(common::kAppCaption), common::PromptIcon::Error);
    // Rebuilt after either command, started or not, so the list reflects what changed.
    BuildList();
    // Leftovers are offered only after an uninstall command that started.
    if (modify || !outcome.Started)
        return;
    const TLeftovers left = FindLeftovers(row, folder, rows_);
    // The list is built once more only when OfferLeftovers returns true.
    if (OfferLeftovers(row.Name, left))
        BuildList();
}

} // namespace lx::manager::ui
