// The scan page's selection and progress views.

#include "Common/ScanSectionTable.h"
#include "Common/SectionCatalogue.h"
#include "Common/SharedAppFolder.h"
#include "Common/StatKeys.h"
#include "scan/ui/FixErrorDialog.h"
#include "scan/ui/MarkupLabel.h"
#include "scan/ui/ScanAnimation.h"
#include "scan/ui/ScanPage.h"
#include "shell/ui/AnsiText.h"
#include "shell/ui/PageStyle.h"
#include "shell/ui/SectionIcons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace lx::scan::ui {

namespace {

struct CounterRow {
    const char* Name;
    const char* Caption;
};

// By row of the section table.
constexpr CounterRow kCounterRows[16] = {
    {"lblRegIntegrity", "Registry Integrity"},
    {"lblCustomControls", "Custom Controls"},
    {"lblSoftwareLocations", "Software Locations"},
    {"lblWindowsFonts", "Windows Fonts"},
    {"lblHelpResources", "Help and Recourses"},
    {"lblSharedPrograms", "Shared Programs"},
    {"lblDeviceDrivers", "Device Drivers"},
    {"lblStartupPrograms", "Startup Programs"},
    {"lblAddRemove", "Add/Remove Programs"},
    {"lblDeepRegistryScan", "Deep Registry Scan"},
    {"lblConfiguration", "Configuration Files"},
    {"lblFileExtension", "File Extensions"},
    {"lblHistoryList", "History List"},
    {"lblInvalidPath", "Invalid Files Path"},
    {"lblSoundApp", "Sound And AppEvents"},
    {"lblSystemErrors", "System Settings Error"},
};

QFrame* card(const QString& title, QWidget* parent, QVBoxLayout*& body) {
    auto* frame = new QFrame(parent);
    frame->setObjectName("card");
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* caption = new QLabel(title, frame);
    caption->setObjectName("cardTitle");
    layout->addWidget(caption);
    body = new QVBoxLayout;
    body->setContentsMargins(10, 6, 10, 8);
    body->setSpacing(4);
    layout->addLayout(body);
    return frame;
}

} // namespace

void TframeScanforRegistryErrors::buildSelectionView(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* intro = new QLabel("Select section(s) to scan and click Start Scan to start the registry "
                             "scan for errors operation",
                             page);
    intro->setObjectName("cxLabel2");
    intro->setWordWrap(true);
    intro->setStyleSheet("font: bold 8pt 'DejaVu Sans'; color: #104876;");
    layout->addWidget(intro);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // The list's one column, with its header.
    QVBoxLayout* sectionsBody = nullptr;
    QFrame* sections = card("Section Name", page, sectionsBody);
    sectionsBody->setContentsMargins(0, 0, 0, 2);
    lstRegistrySections_ = new QListWidget(sections);
    lstRegistrySections_->setObjectName("lstRegistrySections");
    lstRegistrySections_->setStyleSheet(
        "QListWidget { background: white; border: none;"
        " font: 8pt 'DejaVu Sans'; color: #1d3b57; padding: 2px; }"
        "QListWidget::item { padding: 0px 2px; }"
        "QListWidget::item:selected { background: #dcecfa; color: #104876; }");
    lstRegistrySections_->setIconSize(QSize(16, 16));
    sectionsBody->addWidget(lstRegistrySections_, 1);
    row->addWidget(sections, 3);

    QVBoxLayout* descriptionBody = nullptr;
    QFrame* description = card("Section Description", page, descriptionBody);
    lblRegistryOptions_ = new QLabel("Click on section name to read its description", description);
    lblRegistryOptions_->setObjectName("lblRegistryOptions");
    lblRegistryOptions_->setWordWrap(true);
    lblRegistryOptions_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    descriptionBody->addWidget(lblRegistryOptions_, 1);
    row->addWidget(description, 2);
    layout->addLayout(row, 1);

    auto* buttons = new QHBoxLayout;
    btnSelectAll_ = new QPushButton("Select All", page);
    btnSelectAll_->setObjectName("btnSelectAll");
    btnSelectNone_ = new QPushButton("Select None", page);
    btnSelectNone_->setObjectName("btnSelectNone");
    btnStartScan_ = new QPushButton("Start Scan", page);
    btnStartScan_->setObjectName("btnStartScan");
    btnSelectAll_->setStyleSheet(lx::ui::kQuietButtonStyle);
    btnSelectNone_->setStyleSheet(lx::ui::kQuietButtonStyle);
    btnStartScan_->setStyleSheet(lx::ui::kActionButtonStyle);
    for (QPushButton* b : {btnSelectAll_, btnSelectNone_, btnStartScan_})
        b->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(btnSelectAll_);
    buttons->addWidget(btnSelectNone_);
    buttons->addStretch(1);
    buttons->addWidget(btnStartScan_);
    layout->addLayout(buttons);

    connect(lstRegistrySections_, &QListWidget::currentRowChanged, this,
            [this](int) { onSectionSelected(); });
    connect(btnSelectAll_, &QPushButton::clicked, this, [this] { setAllTicks(true); });
    connect(btnSelectNone_, &QPushButton::clicked, this, [this] { setAllTicks(false); });
    connect(btnStartScan_, &QPushButton::clicked, this, [this] { StartScanClick(); });
}

void TframeScanforRegistryErrors::buildProgressView(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);

    QVBoxLayout* countersBody = nullptr;
    QFrame* pnlResult = card("Errors Found", page, countersBody);
    pnlResult->setObjectName("card");
    countersBody->setContentsMargins(8, 4, 8, 4);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);
    for (int i = 0; i < 16; ++i) {
        const int column = (i / 8) * 3;
        const int line = i % 8;
        auto* icon = new QLabel(pnlResult);
        icon->setFixedSize(16, 16);
        auto* caption = new QLabel(kCounterRows[i].Caption, pnlResult);
        auto* value = new QLabel("0", pnlResult);
        value->setObjectName(kCounterRows[i].Name);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setStyleSheet("font-weight: bold; color: #c0392b;");
        value->setMinimumWidth(40);
        grid->addWidget(icon, line, column);
        grid->addWidget(caption, line, column + 1);
        grid->addWidget(value, line, column + 2);
        counterIcons_[i] = icon;
        counterCaptions_[i] = caption;
        counterValues_[i] = value;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    grid->setColumnMinimumWidth(2, 50);
    countersBody->addLayout(grid);
    auto* totalRow = new QHBoxLayout;
    auto* totalCaption = new QLabel("Total Errors", pnlResult);
    totalCaption->setStyleSheet("font-weight: bold; color: #104876;");
    lblTotal_ = new QLabel("0", pnlResult);
    lblTotal_->setObjectName("lblTotal");
    lblTotal_->setStyleSheet("font: bold 9pt 'DejaVu Sans'; color: #c0392b;");
    totalRow->addStretch(1);
    totalRow->addWidget(totalCaption);
    totalRow->addWidget(lblTotal_);
    countersBody->addLayout(totalRow);
    layout->addWidget(pnlResult);

    lblSectionScan_ = new TMarkupLabel(page);
    lblSectionScan_->setObjectName("lblSectionScan");
    lblSectionScan_->SetMarkup(kSectionScanProgress);
    layout->addWidget(lblSectionScan_);
    pb_curr_section_ = new QProgressBar(page);
    pb_curr_section_->setObjectName("pb_curr_section");
    layout->addWidget(pb_curr_section_);

    auto* overallRow = new QHBoxLayout;
    auto* overallCaption = new QLabel("Overall Scan Progress", page);
    lblOveralScan_ = new QLabel(page);
    lblOveralScan_->setObjectName("lblOveralScan");
    lblOveralScan_->setStyleSheet("color: #5a7a96;");
    overallRow->addWidget(overallCaption);
    overallRow->addWidget(lblOveralScan_, 1);
    layout->addLayout(overallRow);
    pgOverallScan_ = new QProgressBar(page);
    pgOverallScan_->setObjectName("pgOverallScan");
    layout->addWidget(pgOverallScan_);
    for (QProgressBar* bar : {pb_curr_section_, pgOverallScan_}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setFixedHeight(16);
        bar->setStyleSheet(lx::ui::kProgressBarStyle);
    }

    auto* bottom = new QHBoxLayout;
    aniScan_ = new TScanAnimation(page);
    PathLabel_ = new QLabel("Scanning Path...", page);
    PathLabel_->setObjectName("PathLabel");
    PathLabel_->setStyleSheet("color: #5a7a96; font: 7pt 'DejaVu Sans';");
    PathLabel_->setMinimumWidth(10);
    PathLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    btnStop_ = new QPushButton("Stop", page);
    btnStop_->setObjectName("btnStop");
    btnStop_->setStyleSheet(lx::ui::kActionButtonStyle);
    btnStop_->setCursor(Qt::PointingHandCursor);
    bottom->addWidget(aniScan_);
    bottom->addWidget(PathLabel_, 1);
    bottom->addWidget(btnStop_);
    layout->addLayout(bottom);
    layout->addStretch(1);
    connect(btnStop_, &QPushButton::clicked, this, [this] { StopClick(); });
}

void TframeScanforRegistryErrors::fillSectionList() {
    const common::StatFile stats = common::MachineStatFile();
    for (std::size_t i = 0; i < common::kScanSectionRows.size(); ++i) {
        const common::ScanSectionRow& row = common::kScanSectionRows[i];
        auto* item = new QListWidgetItem(lx::ui::FromAnsi(row.ListCaption), lstRegistrySections_);
        item->setData(Qt::UserRole, row.Id);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setIcon(lx::ui::SectionIcon(row.Id));
        item->setSizeHint(QSize(0, 17));
        const bool ticked =
            stats.StatReadBool(common::LUMIVEX_MAIN_SECTION, row.StatisticsKey, true);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void TframeScanforRegistryErrors::onSectionSelected() {
    if (RepairRunning())
        return;
    QListWidgetItem* item = lstRegistrySections_->currentItem();
    if (!item)
        return;
    const int id = item->data(Qt::UserRole).toInt();
    if (!common::FindScanSectionRow(id))
        return;
    lblRegistryOptions_->setText(lx::ui::FromAnsi(common::SectionCatalogue(id).Description));
}

void TframeScanforRegistryErrors::setAllTicks(bool ticked) {
    if (RepairRunning())
        return;
    for (int i = 0; i < lstRegistrySections_->count(); ++i)
        lstRegistrySections_->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

} // namespace lx::scan::ui
