#include "backup/ui/RestoreBackupFrame.h"

#include "Common/PromptService.h"
#include "Common/SharedBackupFolder.h"
#include "backup/BackupFiles.h"
#include "platform/text/Encoding.h"
#include "platform/win32/FileApi.h"
#include "shell/ui/Art.h"
#include "shell/ui/PageHeader.h"
#include "shell/ui/PageStyle.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lx::backup::ui {

namespace {

using common::PromptButton;
using common::PromptButtons;
using common::PromptIcon;

const std::string kCaption(common::kAppCaption);

// Names and dates are ANSI texts.
QString fromAnsi(const std::string& text) {
    return QString::fromStdString(text::ansiToUtf8(text));
}

QTableWidgetItem* cell(const std::string& text) {
    auto* item = new QTableWidgetItem(fromAnsi(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QString countText(std::size_t n) {
    return n == 1 ? QStringLiteral("1 backup file") : QString("%1 backup files").arg(n);
}

} // namespace

TframeRestoreBackup::TframeRestoreBackup(QWidget* parent)
    : TframeParentFrame("frameRestoreBackup", "Registry Backups", parent) {
    setStyleSheet(lx::ui::kReportPageStyle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);

    cxLabel1 = new QLabel("Registry Backups", this);
    cxLabel1->setObjectName("cxLabel1");
    auto* header = lx::ui::MakePageHeader(
        this, lx::ui::SectionArt::Backups, 34, cxLabel1,
        "Backups made before each repair. Restore one to undo a repair, or delete the ones you "
        "no longer need.");
    layout->addLayout(header);

    const auto [panel, panelLayout] = lx::ui::MakeTitledPanel(this, "Backup Files");

    lstRestore = new QTableWidget(0, 3, panel);
    lstRestore->setObjectName("lstRestore");
    lstRestore->setHorizontalHeaderLabels({"Path", "Date", "Info"});
    lstRestore->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstRestore->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstRestore->setSelectionMode(QAbstractItemView::SingleSelection);
    lstRestore->setShowGrid(true);
    lstRestore->setWordWrap(false);
    lstRestore->setAlternatingRowColors(true);
    lstRestore->verticalHeader()->setVisible(false);
    lstRestore->verticalHeader()->setDefaultSectionSize(22);
    QHeaderView* columns = lstRestore->horizontalHeader();
    columns->setSectionsClickable(true);
    columns->setHighlightSections(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setStretchLastSection(true);
    columns->resizeSection(0, 230);
    columns->resizeSection(1, 160);
    columns->setSortIndicatorShown(false);
    panelLayout->addWidget(lstRestore, 1);
    layout->addWidget(panel, 1);

    auto* footer = new QHBoxLayout;
    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName("lblStatus");
    footer->addWidget(lblStatus_, 1);
    btnRestore = new QPushButton("Restore", this);
    btnRestore->setObjectName("btnRestore");
    btnDelete = new QPushButton("Delete", this);
    btnDelete->setObjectName("btnDelete");
    for (QPushButton* b : {btnRestore, btnDelete}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumWidth(84);
        footer->addWidget(b);
    }
    layout->addLayout(footer);

    connect(lstRestore, &QTableWidget::itemSelectionChanged, this, [this] { updateControls(); });
    connect(columns, &QHeaderView::sectionClicked, this, [this](int c) { ColumnClick(c); });
    connect(btnRestore, &QPushButton::clicked, this, [this] { RestoreClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });

    FillList();
}

TframeRestoreBackup::~TframeRestoreBackup() {
    // A restore that is still running finishes first; its result is then dropped with the page.
    if (worker_.joinable())
        worker_.join();
}

backup::TBackupSortState& TframeRestoreBackup::SortState() {
    static backup::TBackupSortState state;
    return state;
}

void TframeRestoreBackup::FillList() {
    folder_ = common::GetBackupFolder();
    rows_ = backup::ListBackupFiles(folder_);
    lstRestore->horizontalHeader()->setSortIndicatorShown(false);
    showRows();
}

void TframeRestoreBackup::showRows(const std::string& keepSelected) {
    const QSignalBlocker quiet(lstRestore);
    lstRestore->clearSelection();
    lstRestore->setRowCount(static_cast<int>(rows_.size()));
    int selected = -1;
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        const backup::TBackupRow& row = rows_[static_cast<std::size_t>(r)];
        lstRestore->setItem(r, 0, cell(row.Path));
        lstRestore->setItem(r, 1, cell(row.Date));
        lstRestore->setItem(r, 2, cell(row.Info));
        if (!keepSelected.empty() && row.Path == keepSelected)
            selected = r;
    }
    if (selected >= 0) {
        lstRestore->selectRow(selected);
        lstRestore->scrollToItem(lstRestore->item(selected, 0));
    }
    updateControls();
}

int TframeRestoreBackup::selectedRow() const {
    const auto chosen = lstRestore->selectionModel()->selectedRows();
    return chosen.isEmpty() ? -1 : chosen.first().row();
}

std::string TframeRestoreBackup::pathOf(int row) const {
    std::string path = folder_;
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    return path + rows_[static_cast<std::size_t>(row)].Path;
}

void TframeRestoreBackup::updateControls() {
    const bool chosen = selectedRow() >= 0;
    btnRestore->setEnabled(chosen && !busy_);
    btnDelete->setEnabled(chosen && !busy_);
    lstRestore->setEnabled(!busy_);
    if (!busy_)
        lblStatus_->setText(rows_.empty() ? QStringLiteral("No backup files")
                                          : countText(rows_.size()));
}

void TframeRestoreBackup::ColumnClick(int column) {
    backup::TBackupSortState& state = SortState();
    state.Click(column);
    const int row = selectedRow();
    const std::string keep = row >= 0 ? rows_[static_cast<std::size_t>(row)].Path : std::string();
    backup::SortBackupRows(rows_, state.Column, state.Ascending);
    QHeaderView* header = lstRestore->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(state.Column,
                             state.Ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    showRows(keep);
}

void TframeRestoreBackup::RestoreClick() {
    if (busy_)
        return;
    if (rows_.empty()) {
        common::ShowMessageBox(kNothingToRestoreText, kCaption, PromptIcon::Information);
        return;
    }
    if (common::ShowMessageBox(kRestoreQuestionText, std::string(common::kAppTitle),
                               PromptIcon::Question, PromptButtons::YesNo) != PromptButton::Yes)
        return;
    const int row = selectedRow();
    if (row < 0) {
        common::ShowMessageBox(kSelectRestoreText, kCaption, PromptIcon::Error);
        return;
    }
    const std::string path = pathOf(row);
    busy_ = true;
    lblStatus_->setText("Restoring " + fromAnsi(rows_[static_cast<std::size_t>(row)].Path) + "...");
    updateControls();
    if (worker_.joinable())
        worker_.join();
    worker_ = std::thread([this, path, gate = BeforeRestoreWork] {
        if (gate)
            gate();
        RestoreOutcome outcome = RestoreBackupWork(path);
        QMetaObject::invokeMethod(
            this,
            [this, path, outcome = std::move(outcome)]() mutable {
                finishRestore(path, std::move(outcome));
            },
            Qt::QueuedConnection);
    });
}

void TframeRestoreBackup::finishRestore(const std::string& path, RestoreOutcome outcome) {
    if (worker_.joinable())
        worker_.join();
    for (const std::string& text : outcome.ArchiveMessages)
        common::ShowMessageBox(text, "", PromptIcon::Error);
    if (outcome.RaisedError) {
        common::ShowGeneralError(*outcome.RaisedError);
    } else if (outcome.Restored) {
        // Each backup is restored once.
        DeleteFileA(path.c_str());
        FillList();
    } else {
        common::ShowMessageBox(backup::RestoreFailedText(outcome.NotRestored), kCaption,
                               PromptIcon::Error);
    }
    busy_ = false;
    updateControls();
}

void TframeRestoreBackup::DeleteClick() {
    if (busy_)
        return;
    if (rows_.empty()) {
        common::ShowMessageBox(kNothingToDeleteText, kCaption, PromptIcon::Information);
        return;
    }
    const int row = selectedRow();
    if (row < 0) {
        common::ShowMessageBox(kSelectDeleteText, kCaption, PromptIcon::Error);
        return;
    }
    if (common::ShowMessageBox(kDeleteQuestionText, kDeleteCaption, PromptIcon::Question,
                               PromptButtons::YesNo) != PromptButton::Yes)
        return;
    busy_ = true;
    updateControls();
    DeleteFileA(pathOf(row).c_str());
    FillList();
    busy_ = false;
    updateControls();
}

} // namespace lx::backup::ui
