/*
 * Builds the scheduled scan results page: a table of result files from the backup folder above a
 * tree of one file's errors. FillFiles reads the folder into the table through showRows. Selecting
 * a row makes ShowSelectedFile read that file and turn its lines into bold section nodes with
 * sorted description children. A column click re-sorts the rows read back from the table and keeps
 * the same file selected; Delete removes the file, then its row. The table's signals are blocked
 * whenever rows are rebuilt or removed, so ShowSelectedFile runs only when the user changes the
 * selection.
 */
#include "scan/results/ScheduleScanResultFrame.h"

#include "Common/PromptService.h"
#include "Common/ResultTableReader.h"
#include "Common/SharedBackupFolder.h"
#include "Common/SharedListSort.h"
#include "platform/text/Encoding.h"
#include "platform/win32/FileApi.h"
#include "shell/ui/ActiveFrame.h"
#include "shell/ui/Art.h"
#include "shell/ui/PageHeader.h"
#include "shell/ui/PageStyle.h"
#include "shell/ui/SectionIcons.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace lx::scan::results {

namespace {

using common::PromptButton;
using common::PromptButtons;
using common::PromptIcon;

// Shown with the app caption and an error icon when DeleteFileA fails.
constexpr const char* kDeleteFailedText = "Error deleting selected file";
constexpr int kTreeRowHeight = 24;
// The node's text as the file holds it (ANSI), for the key path.
constexpr int kAnsiTextRole = Qt::UserRole + 1;

// A single opener shared by every instance of the page, held in a function-local static.
// SetSettingsTabOpener replaces it, and OptionsClick calls it only when it has been set.
TframeScheduleScanResult::SettingsTabOpener& tabOpener() {
    static TframeScheduleScanResult::SettingsTabOpener opener;
    return opener;
}

// Texts from the file and the folder are ANSI, so they go through UTF-8 before becoming a QString.
// toAnsi converts back, so paths built from cell text are again in ANSI.
QString fromAnsi(const std::string& text) {
    return QString::fromStdString(text::ansiToUtf8(text));
}

std::string toAnsi(const QString& text) {
    return text::utf8ToAnsi(text.toStdString());
}

// Cells can be selected but not edited; only the errors count is right-aligned, to match its
// header.
QTableWidgetItem* cell(const std::string& text, bool rightAligned = false) {
    auto* item = new QTableWidgetItem(fromAnsi(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (rightAligned)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Tree order: by text ignoring case, then exactly, so the order never depends on insertion.
bool textBefore(const std::string& a, const std::string& b) {
    // Example: "abc" and "ABC" are equal ignoring case, so the exact comparison decides, and "ABC"
    // comes first because 'A' < 'a'.
    const int c = text::compareNoCase(a, b);
    return c != 0 ? c < 0 : a < b;
}

// The node keeps its original ANSI bytes under kAnsiTextRole because NodeDoubleClick builds the
// key path from them, not from the converted display text. The tooltip repeats the full text.
QTreeWidgetItem* node(const std::string& ansiText, const QPixmap& picture) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, fromAnsi(ansiText));
    item->setData(0, kAnsiTextRole, QByteArray::fromStdString(ansiText));
    item->setIcon(0, QIcon(picture));
    item->setToolTip(0, item->text(0));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// Every row of treeDetail is kTreeRowHeight high.
class FixedRowHeight final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Keeps the base delegate's width but forces the height, so every row is kTreeRowHeight (24)
    // high. This agrees with setUniformRowHeights in the constructor.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(kTreeRowHeight);
        return size;
    }
};

// The file name goes first, then date, process type and errors, in the order of the columns.
common::ListItemTexts textsOf(const ResultFileRow& row) {
    return {row.FileName, {row.Date, row.ProcessType, row.Errors}};
}

// Gives every panel caption the "panelTitle" object name, so the page style sheet styles them
// alike.
QLabel* panelCaption(const QString& text, QWidget* panel) {
    auto* caption = new QLabel(text, panel);
    caption->setObjectName("panelTitle");
    return caption;
}

} // namespace

// Builds the header, the file table (stretch 5) and the error tree (stretch 6), then connects the
// signals. FillFiles runs last, after every widget it touches exists.
TframeScheduleScanResult::TframeScheduleScanResult(QWidget* parent)
    : TframeParentFrame("frameScheduleScanResult", "Scheduled Scan Results", parent) {
    setStyleSheet(lx::ui::kReportPageStyle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(6);

    auto* title = new QLabel("Scheduled Scan Results", this);
    title->setObjectName("lblTitle");
    auto* header = lx::ui::MakePageHeader(this, lx::ui::SectionArt::Maintenance, 32, title,
                                          "Choose a scan to see its errors; double-click an "
                                          "error to open its key in the registry editor.");
    btnDelete = new QPushButton("Delete", this);
    btnDelete->setObjectName("btnDelete");
    btnOptions = new QPushButton("Options", this);
    btnOptions->setObjectName("btnOptions");
    for (QPushButton* b : {btnDelete, btnOptions}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumWidth(76);
        header->addWidget(b, 0, Qt::AlignVCenter);
    }
    layout->addLayout(header);

    auto* filesPanel = new QFrame(this);
    filesPanel->setObjectName("panel");
    auto* filesLayout = new QVBoxLayout(filesPanel);
    filesLayout->setContentsMargins(0, 0, 0, 0);
    filesLayout->setSpacing(0);
    filesLayout->addWidget(panelCaption("Scheduled Scans", filesPanel));
    lstFiles = new QTableWidget(0, 4, filesPanel);
    lstFiles->setObjectName("lstFiles");
    lstFiles->setHorizontalHeaderLabels(
        {"Filename", "Process Date Time", "Process Type", "Number of Errors"});
    // The errors header is right-aligned, like the count cells that showRows creates.
    lstFiles->horizontalHeaderItem(kColErrors)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lstFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    lstFiles->setShowGrid(true);
    lstFiles->setWordWrap(false);
    lstFiles->setAlternatingRowColors(true);
    lstFiles->verticalHeader()->setVisible(false);
    lstFiles->verticalHeader()->setDefaultSectionSize(21);
    QHeaderView* columns = lstFiles->horizontalHeader();
    columns->setSectionsClickable(true);
    columns->setHighlightSections(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // "Filename" only holds the name.
    lstFiles->setColumnHidden(kColFileName, true);
    columns->resizeSection(kColDate, 190);
    columns->resizeSection(kColType, 140);
    // The errors column is the last one, so it takes the remaining width.
    columns->setStretchLastSection(true);
    filesLayout->addWidget(lstFiles, 1);
    layout->addWidget(filesPanel, 5);

    auto* treePanel = new QFrame(this);
    treePanel->setObjectName("panel");
    auto* treeLayout = new QVBoxLayout(treePanel);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(0);
    treeLayout->addWidget(panelCaption("Errors Found", treePanel));
    treeDetail = new QTreeWidget(treePanel);
    treeDetail->setObjectName("treeDetail");
    treeDetail->setHeaderHidden(true);
    treeDetail->setRootIsDecorated(false);
    treeDetail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeDetail->setIndentation(20);
    treeDetail->setIconSize(QSize(kTreeIconSize, kTreeIconSize));
    // The delegate is parented to the tree and is deleted with it.
    treeDetail->setItemDelegate(new FixedRowHeight(treeDetail));
    treeDetail->setUniformRowHeights(true);
    // Descriptions are long: shown whole, with a scroll bar, rather than cut.
    treeDetail->setTextElideMode(Qt::ElideNone);
    // With ResizeToContents and no stretch, the single column grows to its widest text, which
    // produces the horizontal scroll bar the previous comment relies on.
    treeDetail->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    treeDetail->header()->setStretchLastSection(false);
    treeLayout->addWidget(treeDetail, 1);
    layout->addWidget(treePanel, 6);

    // Only selection changes made by the user reach this handler, because showRows and DeleteClick
    // block the table's signals. The handler enables Delete only while a row is selected and
    // reloads the tree.
    connect(lstFiles, &QTableWidget::itemSelectionChanged, this, [this] {
        btnDelete->setEnabled(selectedRow() >= 0);
        ShowSelectedFile();
    });
    // Header clicks sort through ColumnClick rather than through the table's built-in sorting.
    connect(columns, &QHeaderView::sectionClicked, this, [this](int c) { ColumnClick(c); });
    connect(treeDetail, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { NodeDoubleClick(item); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(btnOptions, &QPushButton::clicked, this, [this] { OptionsClick(); });

    FillFiles();
}

// The opener is static, so this replaces it for every page instance, including pages already
// built.
void TframeScheduleScanResult::SetSettingsTabOpener(SettingsTabOpener opener) {
    tabOpener() = std::move(opener);
}

// Reads the backup folder again on each call, so folder_ follows any change to it. The tree is
// then emptied because no row is left selected.
void TframeScheduleScanResult::FillFiles() {
    folder_ = common::GetBackupFolder();
    showRows(ListResultFolder(folder_), {});
    treeDetail->clear();
}

// Rebuilds the whole table from rows with signals blocked, so no selection handler runs partway
// through the fill. keepSelected names the file to select again; an empty name selects none. If
// two rows share that name, the last one is selected.
void TframeScheduleScanResult::showRows(const std::vector<ResultFileRow>& rows,
                                        const std::string& keepSelected) {
    const QSignalBlocker quiet(lstFiles);
    lstFiles->clearSelection();
    lstFiles->setRowCount(static_cast<int>(rows.size()));
    int selected = -1;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ResultFileRow& row = rows[static_cast<std::size_t>(r)];
        lstFiles->setItem(r, kColFileName, cell(row.FileName));
        lstFiles->setItem(r, kColDate, cell(row.Date));
        lstFiles->setItem(r, kColType, cell(row.ProcessType));
        lstFiles->setItem(r, kColErrors, cell(row.Errors, true));
        if (!keepSelected.empty() && row.FileName == keepSelected)
            selected = r;
    }
    if (selected >= 0) {
        lstFiles->selectRow(selected);
        // Scrolls to the date cell because the file name column is hidden.
        lstFiles->scrollToItem(lstFiles->item(selected, kColDate));
    }
    // Delete follows the restored selection here, because the blocked signals cannot update it.
    btnDelete->setEnabled(selected >= 0);
}

// Reads the texts back from the cells and converts them to ANSI, so ColumnClick sorts exactly what
// is shown. This needs all four cells in every row, which showRows always sets.
std::vector<ResultFileRow> TframeScheduleScanResult::Rows() const {
    std::vector<ResultFileRow> rows;
    for (int r = 0; r < lstFiles->rowCount(); ++r) {
        const auto text = [&](int c) { return toAnsi(lstFiles->item(r, c)->text()); };
        rows.push_back({text(kColFileName), text(kColDate), text(kColType), text(kColErrors)});
    }
    return rows;
}

int TframeScheduleScanResult::selectedRow() const {
    const auto chosen = lstFiles->selectionModel()->selectedRows();
    // The table allows single selection only, so the first selected row is the only one.
    return chosen.isEmpty() ? -1 : chosen.first().row();
}

// Example: with column 2 stored and the descending bit set, SortColumn masks off the bit and
// returns 2, and SortAscending returns false.
int TframeScheduleScanResult::SortColumn() const {
    return sortTag_ & common::kSortColumnMask;
}

bool TframeScheduleScanResult::SortAscending() const {
    return (sortTag_ & common::kSortDescendingBit) == 0;
}

void TframeScheduleScanResult::ShowSelectedFile() {
    treeDetail->clear();
    const int row = selectedRow();
    if (row < 0)
        return;
    // The path is folder_, a backslash, and the hidden file name cell.
    const std::string path = folder_ + "\\" + toAnsi(lstFiles->item(row, kColFileName)->text());
    std::string error;
    const auto lines = ReadResultFile(path, error);
    // On a read failure the error is shown and the tree stays empty, since it was cleared above.
    if (!lines) {
        common::ShowGeneralError(error);
        return;
    }
    auto groups = common::GroupResultLines(*lines);
    // Both sorts are stable, so sections or descriptions that compare fully equal keep the order
    // in which GroupResultLines returned them.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return textBefore(a.Name, b.Name); });
    for (auto& group : groups) {
        QTreeWidgetItem* section =
            node(group.Name, lx::ui::SectionPixmap(group.SectionId, kTreeIconSize));
        QFont bold = section->font(0);
        bold.setBold(true);
        section->setFont(0, bold);
        std::stable_sort(group.Descriptions.begin(), group.Descriptions.end(), textBefore);
        for (const std::string& description : group.Descriptions)
            section->addChild(
                node(description, lx::ui::StatePixmap(lx::ui::kImageProblem, kTreeIconSize)));
        treeDetail->addTopLevelItem(section);
    }
    // Every section is expanded so its descriptions show without a click.
    treeDetail->expandAll();
}

// Ignores columns outside 0..kColErrors. Example: with column 1 stored and ascending, clicking 1
// sets the descending bit; clicking 3 next stores 3 and keeps descending.
void TframeScheduleScanResult::ColumnClick(int column) {
    if (column < 0 || column > kColErrors)
        return;
    // The remembered column reverses; another one takes over and keeps the direction.
    if (SortColumn() == column)
        sortTag_ ^= common::kSortDescendingBit;
    else
        sortTag_ = (sortTag_ & common::kSortDescendingBit) | column;
    // The selected file's name is taken before sorting, so showRows can select the same file at
    // its new position.
    std::vector<ResultFileRow> rows = Rows();
    const int row = selectedRow();
    const std::string keep =
        row >= 0 ? rows[static_cast<std::size_t>(row)].FileName : std::string();
    // Only the errors column, whose counts are right-aligned, is compared with leftJustified set
    // to false.
    const bool leftJustified = column != kColErrors;
    // stable_sort keeps the previous order among rows that compare equal, so ties keep the order
    // of the earlier sort.
    std::stable_sort(rows.begin(), rows.end(), [&](const ResultFileRow& a, const ResultFileRow& b) {
        return common::CompareListItems(textsOf(a), textsOf(b), sortTag_, leftJustified) < 0;
    });
    showRows(rows, keep);
    QHeaderView* header = lstFiles->horizontalHeader();
    // The indicator is set by hand because the table does not sort itself.
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TframeScheduleScanResult::DeleteClick() {
    const int row = selectedRow();
    if (row < 0)
        return;
    // Any answer but Yes leaves the file and the list untouched.
    if (common::ShowMessageBox(kDeleteQuestionText, "", PromptIcon::Question,
                               PromptButtons::YesNo) != PromptButton::Yes)
        return;
    // Same path construction as in ShowSelectedFile.
    const std::string path = folder_ + "\\" + toAnsi(lstFiles->item(row, kColFileName)->text());
    // A file that is still there keeps its row.
    if (!DeleteFileA(path.c_str())) {
        common::ShowMessageBox(kDeleteFailedText, std::string(common::kAppCaption),
                               PromptIcon::Error);
        return;
    }
    {
        // Signals are blocked so that removing the selected row does not run ShowSelectedFile; the
        // tree is emptied directly below instead.
        const QSignalBlocker quiet(lstFiles);
        lstFiles->clearSelection();
        lstFiles->removeRow(row);
    }
    // No row is selected after the removal, so Delete is disabled.
    btnDelete->setEnabled(false);
    treeDetail->clear();
}

void TframeScheduleScanResult::OptionsClick() {
    // This page is released by the switch; only the page shown afterwards is touched.
    lx::ui::TframeParentFrame* shown = lx::ui::TNVLXActiveFrame::ShowPage(kSettingsPageIndex);
    // Nothing more happens when the switch returns no page or no opener has been set.
    if (shown && tabOpener())
        tabOpener()(*shown, kSettingsResultsTab);
}

void TframeScheduleScanResult::NodeDoubleClick(QTreeWidgetItem* item) {
    // Only leaves, which are descriptions, open a key; section nodes have children and are
    // ignored.
    if (!item || item->childCount() > 0)
        return;
    const std::string text = item->data(0, kAnsiTextRole).toByteArray().toStdString();
    // The key path is derived from the stored ANSI text, and StartEditor is passed along so the
    // editor start can be replaced.
    shell::OpenKeyInRegistryEditor(common::ResultNodeKeyPath(text), StartEditor);
}

} // namespace lx::scan::results
