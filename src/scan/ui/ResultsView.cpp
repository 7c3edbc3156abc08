/*
 * Shows scan results as a section bar beside a list of problem rows with tick boxes. Each list
 * item stores an index into the shared display_ vector, and RecordOf maps a row back to its
 * record. Ticks are written into the record, so they survive switching sections. ShowSection
 * rebuilds the list for one section or for all; UpdateGroupCaptions adds counts to the bar. While
 * locked() is true, section changes, ticks, Select All/None, Fix and Back are refused.
 */
#include "scan/ui/ResultsView.h"

#include "Common/PromptService.h"
#include "Common/SectionCatalogue.h"
#include "platform/win32/RegistryApi.h"
#include "scan/ui/ResultRowDelegate.h"
#include "shell/RegistryEditorLink.h"
#include "shell/ui/AnsiText.h"
#include "shell/ui/PageStyle.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace lx::scan::ui {

// ShowSection and UpdateGroupCaptions index this table by bar row, so its order is the bar's
// order. Entry 0 stands for all errors; ShowSection recognises it by comparing its section with
// common::kSectionAll.
const std::array<GroupItem, 17> kGroupItems = {{
    {"All Errors", 17, 20},
    {"Registry Integrity", 1, 1},
    {"Custom Controls", 2, 2},
    {"Software Location", 3, 3},
    {"Windows Fonts", 4, 5},
    {"Help and Resources", 5, 6},
    {"Shared Programs", 6, 7},
    {"Windows Startup Programs", 7, 8},
    {"Add/Remove Programs", 8, 9},
    {"Deep Registry Scan", 9, 10},
    {"Device Drivers", 10, 11},
    {"Configuration Files", 11, 12},
    {"File Extensions", 12, 13},
    {"History List", 13, 14},
    {"Invalid Files Path", 14, 15},
    {"Sound and AppEvents", 15, 16},
    {"System Settings Errors", 16, 19},
}};

namespace {

// The window-text and hot-light colours of the group items.
const QColor kHotLight(0, 102, 204);

// Role that holds each list item's index into display_.
constexpr int kRecordRole = Qt::UserRole + 1;

} // namespace

TResultsView::TResultsView(DisplayList& display, QWidget* parent)
    : QWidget(parent), display_(display) {
    setObjectName("Page3");
    setStyleSheet(QString(lx::ui::kCardStyle) +
                  "QListWidget#rz_group_bar { border: none; background: transparent;"
                  " font: 8pt 'DejaVu Sans'; }"
                  "QListWidget#rz_group_bar::item { padding: 0px 6px; }"
                  "QListWidget#rz_group_bar::item:selected { background: #dcecfa; }"
                  "QListWidget#rzResults { border: 1px solid #9cc7e8; font: 8pt 'DejaVu Sans'; }");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName("splitter");
    splitter_->setChildrenCollapsible(false);
    auto* card = new QFrame(splitter_);
    card->setObjectName("card");
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 2);
    cardLayout->setSpacing(0);
    auto* title = new QLabel("Sections", card);
    title->setObjectName("cardTitle");
    cardLayout->addWidget(title);
    rz_group_bar_ = new QListWidget(card);
    rz_group_bar_->setObjectName("rz_group_bar");
    rz_group_bar_->setFocusPolicy(Qt::NoFocus);
    rz_group_bar_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Bar rows are added in kGroupItems order, so a bar row number is also an index into
    // kGroupItems.
    for (const GroupItem& g : kGroupItems) {
        auto* item = new QListWidgetItem(g.Caption, rz_group_bar_);
        item->setData(Qt::UserRole, g.Tag);
        item->setSizeHint(QSize(0, 16));
    }
    cardLayout->addWidget(rz_group_bar_);
    connect(rz_group_bar_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ShowSection(rz_group_bar_->row(item)); });

    rzResults_ = new QListWidget(splitter_);
    rzResults_->setObjectName("rzResults");
    // The delegate keeps a reference to this view to look up records; IsWow64 decides whether it
    // draws the 32/64-bit tag.
    rzResults_->setItemDelegate(new TResultRowDelegate(*this, IsWow64(), rzResults_));
    rzResults_->setUniformItemSizes(true);
    // The viewport filter lets eventFilter see right-button releases.
    rzResults_->viewport()->installEventFilter(this);
    // itemChanged passes tick changes to onTickChanged. Rebuilds block it, so setting each row's
    // initial tick is not written back.
    connect(rzResults_, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { onTickChanged(item); });
    // Opens only the current item, and only while it is selected.
    connect(rzResults_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        if (QListWidgetItem* current = rzResults_->currentItem(); current && current->isSelected())
            OpenRow(rzResults_->row(current));
    });
    splitter_->addWidget(card);
    splitter_->addWidget(rzResults_);
    // The section bar is as wide as its longest caption with a count: none is cut short.
    const QFontMetrics metrics(QFont("DejaVu Sans", 8));
    int widest = 0;
    for (const GroupItem& g : kGroupItems)
        widest =
            std::max(widest, metrics.horizontalAdvance(QString::fromUtf8(g.Caption) + " [99999]"));
    // Example: widest text 150, scroll bar 16 gives 150 + 12 (6 pixels of item padding on each
    // side) + 8 + 16 = 186. The splitter then starts the bar at max(182, 186) = 186.
    const int barWidth =
        widest + 2 * 6 + 8 + rz_group_bar_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    card->setMinimumWidth(barWidth);
    splitter_->setSizes({std::max(182, barWidth), 376});
    layout->addWidget(splitter_, 1);

    auto* buttons = new QHBoxLayout;
    btnSelectAllErr_ = new QPushButton("Select All", this);
    btnSelectAllErr_->setObjectName("btnSelectAllErr");
    btnSelectNoneErr_ = new QPushButton("Select None", this);
    btnSelectNoneErr_->setObjectName("btnSelectNoneErr");
    btnFixErros_ = new QPushButton("Fix Errors", this);
    btnFixErros_->setObjectName("btnFixErros");
    btnBack_ = new QPushButton("Back", this);
    btnBack_->setObjectName("btnBack");
    for (QPushButton* b : {btnSelectAllErr_, btnSelectNoneErr_, btnBack_})
        b->setStyleSheet(lx::ui::kQuietButtonStyle);
    btnFixErros_->setStyleSheet(lx::ui::kActionButtonStyle);
    for (QPushButton* b : {btnSelectAllErr_, btnSelectNoneErr_, btnFixErros_, btnBack_})
        b->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(btnSelectAllErr_);
    buttons->addWidget(btnSelectNoneErr_);
    buttons->addStretch(1);
    buttons->addWidget(btnBack_);
    buttons->addWidget(btnFixErros_);
    layout->addLayout(buttons);

    connect(btnSelectAllErr_, &QPushButton::clicked, this, [this] { SetAllTicks(true); });
    connect(btnSelectNoneErr_, &QPushButton::clicked, this, [this] { SetAllTicks(false); });
    connect(btnFixErros_, &QPushButton::clicked, this, [this] {
        // Fix and Back do nothing while locked or when no handler is set.
        if (OnFix && !locked())
            OnFix();
    });
    connect(btnBack_, &QPushButton::clicked, this, [this] {
        if (OnBack && !locked())
            OnBack();
    });
    // Default key opener; it passes only the key path to the editor link and can be replaced.
    OpenKey = [](const std::string& keyPath) { shell::OpenKeyInRegistryEditor(keyPath); };
}

// Returns null for a row that does not exist or whose stored index falls outside display_.
TErrorInfo* TResultsView::RecordOf(int row) const {
    QListWidgetItem* item = rzResults_->item(row);
    if (!item)
        return nullptr;
    const int at = item->data(kRecordRole).toInt();
    return at >= 0 && at < static_cast<int>(display_.size()) ? &display_[at] : nullptr;
}

// Counts records per section by matching entries 1 onward; entry 0 gets the total. Example:
// "Windows Fonts [3]" is cut at the space before '[' to "Windows Fonts", then " [n]" is added. An
// item is made bold only when it gets a count; one without a count keeps its current font.
void TResultsView::UpdateGroupCaptions() {
    std::array<int, 17> counts{};
    for (const TErrorInfo& record : display_)
        for (std::size_t i = 1; i < kGroupItems.size(); ++i)
            if (kGroupItems[i].Section == record.Section)
                ++counts[i];
    for (int i = 0; i < rz_group_bar_->count(); ++i) {
        QListWidgetItem* item = rz_group_bar_->item(i);
        QString caption = item->text();
        if (const qsizetype bracket = caption.indexOf('['); bracket >= 0) {
            const qsizetype blank = caption.lastIndexOf(' ', bracket);
            caption = caption.left(blank >= 0 ? blank : bracket);
        }
        const int count = i == 0 ? static_cast<int>(display_.size()) : counts[i];
        if (i == 0 || count > 0) {
            caption += QString(" [%1]").arg(count);
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        }
        item->setText(caption);
    }
}

void TResultsView::ShowSection(int itemIndex) {
    // Ignored while locked or for an index outside the table.
    if (locked() || itemIndex < 0 || itemIndex >= static_cast<int>(kGroupItems.size()))
        return;
    const std::uint8_t section = kGroupItems[itemIndex].Section;
    const bool all = section == common::kSectionAll;
    // rows becomes true when the chosen section (or, for all, the whole list) has at least one
    // record. Otherwise a message names the section and the current list stays as it was.
    bool rows = all && !display_.empty();
    for (const TErrorInfo& record : display_)
        rows = rows || record.Section == section;
    if (!rows) {
        common::ShowMessageBox(std::string(kNoErrorsInSectionPrefix) +
                                   std::string(common::SectionCatalogue(section).ResultsName),
                               std::string(common::kAppCaption), common::PromptIcon::Information);
        return;
    }
    // Blocked so that setting each new item's tick does not reach onTickChanged.
    const QSignalBlocker block(rzResults_);
    rzResults_->clear();
    for (std::size_t i = 0; i < display_.size(); ++i) {
        if (!all && display_[i].Section != section)
            continue;
        auto* item = new QListWidgetItem(rzResults_);
        item->setData(kRecordRole, static_cast<int>(i));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A record ticked under another section shows its tick again.
        item->setCheckState(display_[i].Checked ? Qt::Checked : Qt::Unchecked);
        item->setSizeHint(QSize(0, kResultRowHeight));
    }
    // The chosen bar item gets the hot-light colour; every other item gets window text.
    for (int i = 0; i < rz_group_bar_->count(); ++i)
        rz_group_bar_->item(i)->setForeground(
            i == itemIndex ? kHotLight : palette().color(QPalette::WindowText));
}

void TResultsView::onTickChanged(QListWidgetItem* item) {
    TErrorInfo* record = RecordOf(rzResults_->row(item));
    if (!record)
        return;
    // While locked, the tick is put back to the record's value with signals blocked, so the change
    // does not come back here.
    if (locked()) {
        const QSignalBlocker block(rzResults_);
        item->setCheckState(record->Checked ? Qt::Checked : Qt::Unchecked);
        return;
    }
    record->Checked = item->checkState() == Qt::Checked;
}

void TResultsView::SetAllTicks(bool ticked) {
    if (locked())
        return;
    // Only the listed rows change, so only the shown section's records are ticked or cleared.
    for (int i = 0; i < rzResults_->count(); ++i) {
        QListWidgetItem* item = rzResults_->item(i);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        onTickChanged(item);
    }
}

// Empties the list only; display_ and the ticks stored in it are untouched.
void TResultsView::ClearRows() {
    const QSignalBlocker block(rzResults_);
    rzResults_->clear();
}

// Only the key path is passed on, not the value name.
void TResultsView::OpenRow(int row) {
    if (const TErrorInfo* record = RecordOf(row); record && OpenKey)
        OpenKey(record->Error.KeyPath);
}

bool TResultsView::eventFilter(QObject* watched, QEvent* event) {
    // A right-button release over a row opens that row's key. Every right release is consumed,
    // even over empty space, so the list never receives it.
    if (watched == rzResults_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            if (QListWidgetItem* item = rzResults_->itemAt(mouse->position().toPoint()))
                OpenRow(rzResults_->row(item));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lx::scan::ui
