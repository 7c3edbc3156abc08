#include "SystemRestore/ui/SystemRestoreFrame.h"

#include "Common/PromptService.h"
#include "Common/SystemDateText.h"
#include "shell/ui/AnsiText.h"
#include "shell/ui/Art.h"
#include "shell/ui/PageHeader.h"
#include "shell/ui/PageStyle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace lx::systemrestore::ui {

namespace {

using common::PromptButton;
using common::PromptButtons;
using common::PromptIcon;

const std::string kCaption(common::kAppCaption);

QTableWidgetItem* cell(const std::string& ansi) {
    auto* item = new QTableWidgetItem(lx::ui::FromAnsi(ansi));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// Keeps the page painted while it waits.
void waitMs(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
}

} // namespace

TframeSystemRestore::TframeSystemRestore(QWidget* parent)
    : TframeParentFrame("frameSystemRestore", "System Restore", parent) {
    setStyleSheet(lx::ui::kReportPageStyle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);

    auto* title = new QLabel("System Restore", this);
    title->setObjectName("lblTitle");
    auto* header = lx::ui::MakePageHeader(this, lx::ui::SectionArt::Backups, 34, title,
                                          "Restore points save the state of Windows. Create one "
                                          "before a change, or bring the system back to an "
                                          "earlier one.");
    layout->addLayout(header);

    const auto [panel, panelLayout] = lx::ui::MakeTitledPanel(this, "Restore Points");
    lvPoints = new QTableWidget(0, 4, panel);
    lvPoints->setObjectName("lvPoints");
    lvPoints->setHorizontalHeaderLabels({"Seq.number", "Date", "Point type", "Description"});
    lvPoints->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvPoints->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvPoints->setSelectionMode(QAbstractItemView::SingleSelection);
    lvPoints->setShowGrid(true);
    lvPoints->setWordWrap(false);
    lvPoints->verticalHeader()->setVisible(false);
    lvPoints->verticalHeader()->setDefaultSectionSize(22);
    QHeaderView* columns = lvPoints->horizontalHeader();
    columns->setHighlightSections(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setStretchLastSection(true);
    columns->resizeSection(kColSequence, 96);
    columns->resizeSection(kColDate, 150);
    columns->resizeSection(kColType, 110);
    // The selection stays visible while the list has no focus.
    QPalette pal = lvPoints->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    lvPoints->setPalette(pal);
    panelLayout->addWidget(lvPoints, 1);
    layout->addWidget(panel, 1);

    auto* footer = new QHBoxLayout;
    lblStatus = new QLabel(this);
    lblStatus->setObjectName("lblStatus");
    footer->addWidget(lblStatus, 1);
    btnCreate = new QPushButton("Create", this);
    btnCreate->setObjectName("btnCreate");
    btnRestore = new QPushButton("Restore", this);
    btnRestore->setObjectName("btnRestore");
    btnDelete = new QPushButton("Delete", this);
    btnDelete->setObjectName("btnDelete");
    btnClear = new QPushButton("Clear all", this);
    btnClear->setObjectName("btnClear");
    for (QPushButton* b : {btnCreate, btnRestore, btnDelete, btnClear}) {
        b->setCursor(Qt::PointingHandCursor);
        footer->addWidget(b);
    }
    layout->addLayout(footer);

    tmStartup = new QTimer(this);
    tmStartup->setObjectName("tmStartup");
    tmStartup->setInterval(100);
    connect(tmStartup, &QTimer::timeout, this, [this] {
        tmStartup->stop();
        Refresh();
    });
    connect(lvPoints, &QTableWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(btnCreate, &QPushButton::clicked, this, [this] { CreateClick(); });
    connect(btnRestore, &QPushButton::clicked, this, [this] { RestoreClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { ClearClick(); });
    EndProgram = [] { QApplication::quit(); };

    busy_ = false;
    client_ = std::make_unique<TNVLXSystemRestore>();
    if (!TNVLXSystemRestore::IsAdministrator()) {
        common::ShowMessageBox(kNoPrivilegesText, kCaption, PromptIcon::Error);
        enterBusy({});
    } else {
        tmStartup->start();
    }
    updateButtons();
}

TframeSystemRestore::~TframeSystemRestore() = default;

int TframeSystemRestore::selectedRow() const {
    const auto chosen = lvPoints->selectionModel()->selectedRows();
    return chosen.isEmpty() ? -1 : chosen.first().row();
}

void TframeSystemRestore::status(const QString& text) {
    lblStatus->setText(text);
    lblStatus->repaint();
}

void TframeSystemRestore::enterBusy(const QString& text) {
    busy_ = true;
    lvPoints->setEnabled(false);
    for (QPushButton* b : {btnCreate, btnRestore, btnDelete, btnClear})
        b->setEnabled(false);
    if (!text.isEmpty())
        status(text);
}

void TframeSystemRestore::enterIdle() {
    busy_ = false;
    const bool selected = selectedRow() >= 0;
    lvPoints->setEnabled(true);
    btnCreate->setEnabled(true);
    btnRestore->setEnabled(selected);
    btnDelete->setEnabled(selected && client_->WindowsMajorVersion() > 5);
    btnClear->setEnabled(lvPoints->rowCount() > 0);
}

void TframeSystemRestore::updateButtons() {
    if (busy_)
        enterBusy({});
    else
        enterIdle();
}

void TframeSystemRestore::showError(const std::exception& error) {
    common::ShowMessageBox(error.what(), kCaption, PromptIcon::Error);
}

void TframeSystemRestore::Refresh() {
    lvPoints->setRowCount(0);
    enterBusy(kEnumeratingText);
    try {
        client_->ListRestorePoints([this](int found, void*) {
            status(QString(kEnumeratingCountText).arg(found));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const std::exception& e) {
        showError(e);
    }
    {
        const QSignalBlocker quiet(lvPoints);
        lvPoints->setRowCount(client_->Count());
        for (int r = 0; r < client_->Count(); ++r) {
            const TNVLXRestorePoint& p = client_->RestorePoint(r);
            lvPoints->setItem(r, kColSequence, cell(p.SequenceNumber));
            lvPoints->setItem(r, kColDate, cell(common::SystemDateTimeText(p.CreationTime)));
            lvPoints->setItem(r, kColType, cell(TNVLXSystemRestore::TypeName(p.RestorePointType)));
            lvPoints->setItem(r, kColDescription, cell(p.Description));
        }
        if (lvPoints->rowCount() > 0)
            lvPoints->selectRow(0);
    }
    status({});
    enterIdle();
}

void TframeSystemRestore::CreateClick() {
    enterBusy(kCreatingText);
    const auto description = common::ShowInputBox(kCreateCaption, kCreatePrompt);
    if (description && !description->empty()) {
        try {
            client_->CreateRestorePoint(*description);
        } catch (const std::exception& e) {
            showError(e);
        }
    }
    waitMs(RefreshDelayMs);
    Refresh();
}

void TframeSystemRestore::RestoreClick() {
    const int row = selectedRow();
    if (row < 0 || row >= client_->Count())
        return;
    if (common::ShowMessageBox(kRestoreQuestionText, kCaption, PromptIcon::Question,
                               PromptButtons::YesNo) != PromptButton::Yes)
        return;
    enterBusy(kRestoringText);
    bool restarting = false;
    try {
        restarting = client_->Restore(client_->RestorePoint(row));
    } catch (const std::exception& e) {
        showError(e);
    }
    status({});
    enterIdle();
    // The machine restarts: the program ends as Windows would end it.
    if (restarting && EndProgram)
        EndProgram();
}

void TframeSystemRestore::DeleteClick() {
    if (common::ShowMessageBox(kDeleteQuestionText, {}, PromptIcon::Question,
                               PromptButtons::YesNo) != PromptButton::Yes)
        return;
    const int row = selectedRow();
    if (row < 0 || row >= client_->Count() || client_->WindowsMajorVersion() <= 5)
        return;
    enterBusy(kRemovingText);
    try {
        client_->RemoveRestorePoint(client_->RestorePoint(row));
    } catch (const std::exception& e) {
        showError(e);
    }
    Refresh();
}

void TframeSystemRestore::ClearClick() {
    if (common::ShowMessageBox(kClearQuestionText, {}, PromptIcon::Question,
                               PromptButtons::YesNo) != PromptButton::Yes)
        return;
    enterBusy(kClearingText);
    // Copies: a removal must not depend on the list it came from.
    std::vector<TNVLXRestorePoint> points;
    for (int r = 0; r < lvPoints->rowCount() && r < client_->Count(); ++r)
        points.push_back(client_->RestorePoint(r));
    try {
        for (const TNVLXRestorePoint& p : points)
            client_->RemoveRestorePoint(p);
    } catch (const std::exception& e) {
        showError(e);
    }
    Refresh();
}

} // namespace lx::systemrestore::ui
