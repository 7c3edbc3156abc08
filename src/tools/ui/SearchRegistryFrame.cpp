/*
 * Runs the registry search page. The constructor builds the inputs, the result table and the
 * right-click menu. SearchReg reads the ticks into SearchOptions and starts a TNVLXRegistrySearch,
 * and the walk's notices (ItemFound, ShowScannedCount, ShowCurrentPath, ScanFinished) feed the
 * page as it goes. Found rows wait in SearchResultModel and reach the view every 100 ms through a
 * timer that calls FlushRows, so a burst of matches becomes a few inserts. StopClick only asks the
 * walk to stop: ScanFinished is what stops the timer and drops search_, and pendingFinishes_ keeps
 * an older search's finish notice from ending a newer one.
 */
#include "tools/ui/SearchRegistryFrame.h"

#include "Common/PromptService.h"
#include "Common/ScanState.h"
#include "Common/SharedAppFolder.h"
#include "Common/SharedText.h"
#include "Common/StatKeys.h"
#include "platform/text/Encoding.h"
#include "shell/RegistryEditorLink.h"
#include "shell/ui/PageStyle.h"
#include "tools/SearchDelete.h"
#include "tools/ui/SearchResultModel.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace lx::tools::ui {

namespace {

// Delay between batch flushes; FlushRows runs on each tick while a search is on.
constexpr int kBatchMs = 100;

// Builds a list of checkable items, all unticked, sized so every item shows without scrolling: 19
// pixels per row plus 6, so the five roots get 101 pixels and the four options 82.
QListWidget* checkList(QWidget* parent, const char* name,
                       std::initializer_list<const char*> items) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    for (const char* text : items) {
        auto* item = new QListWidgetItem(text, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    list->setFixedHeight(static_cast<int>(items.size()) * 19 + 6);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setMinimumWidth(60);
    return list;
}

} // namespace

TframeSearchRegistry::TframeSearchRegistry(QWidget* parent)
    : TframeParentFrame("frameSearchRegistry", "Registry Locator", parent) {
    setStyleSheet(QString(lx::ui::kReportPageStyle) +
                  "QTableView { border: none; background: white; alternate-background-color: "
                  "#f2f8fd; gridline-color: #d6e7f5; font: 8pt 'DejaVu Sans'; color: #1d3b57;"
                  " selection-background-color: #217ec4; selection-color: white; }"
                  "QGroupBox { font: bold 8pt 'DejaVu Sans'; color: #104876; }"
                  "QListWidget { font: 8pt 'DejaVu Sans'; border: 1px solid #c9dff1; }");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);
    auto* title = new QLabel("Registry Locator", this);
    title->setObjectName("lblTitle");
    layout->addWidget(title);

    auto* textRow = new QHBoxLayout;
    textRow->addWidget(new QLabel("Search for:", this));
    txtToSearch = new QLineEdit(this);
    txtToSearch->setObjectName("txtToSearch");
    btnSearch = new QPushButton("Search", this);
    btnSearch->setObjectName("btnSearch");
    btnStop = new QPushButton("Stop", this);
    btnStop->setObjectName("btnStop");
    btnStop->setEnabled(false);
    textRow->addWidget(txtToSearch, 1);
    textRow->addWidget(btnSearch);
    textRow->addWidget(btnStop);
    layout->addLayout(textRow);

    auto* top = new QHBoxLayout;
    auto* regGroup = new QGroupBox("Registry Sections", this);
    auto* regLayout = new QVBoxLayout(regGroup);
    regLayout->setContentsMargins(4, 4, 4, 4);
    chkSearchReg = checkList(regGroup, "chkSearchReg",
                             {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                              "HKEY_USERS", "HKEY_CURRENT_CONFIG"});
    regLayout->addWidget(chkSearchReg);
    top->addWidget(regGroup, 3);
    auto* optGroup = new QGroupBox(" Search Options ", this);
    auto* optLayout = new QVBoxLayout(optGroup);
    optLayout->setContentsMargins(4, 4, 4, 4);
    chkSearchOpt =
        checkList(optGroup, "chkSearchOpt", {"Data", "Keys", "Values", "Match Whole word"});
    optLayout->addWidget(chkSearchOpt);
    optLayout->addStretch(1);
    top->addWidget(optGroup, 2);
    auto* pathGroup = new QGroupBox("Search Path", this);
    auto* pathLayout = new QVBoxLayout(pathGroup);
    spSearchPane = new QLabel(pathGroup);
    spSearchPane->setObjectName("spSearchPane");
    spSearchPane->setWordWrap(true);
    spSearchPane->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    spSearchPane->setMinimumWidth(60);
    pathLayout->addWidget(spSearchPane, 1);
    top->addWidget(pathGroup, 2);
    layout->addLayout(top);

    model_ = new SearchResultModel(this);
    lv_result = new QTableView(this);
    lv_result->setObjectName("lv_result");
    lv_result->setModel(model_);
    lv_result->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv_result->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv_result->setSelectionMode(QAbstractItemView::SingleSelection);
    lv_result->setShowGrid(true);
    lv_result->setWordWrap(false);
    lv_result->setAlternatingRowColors(true);
    lv_result->verticalHeader()->setVisible(false);
    // Fixed row heights: the view never measures a hundred thousand rows.
    lv_result->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lv_result->verticalHeader()->setDefaultSectionSize(20);
    lv_result->horizontalHeader()->setStretchLastSection(true);
    lv_result->horizontalHeader()->resizeSection(0, 240);
    lv_result->horizontalHeader()->resizeSection(1, 90);
    lv_result->horizontalHeader()->resizeSection(2, 100);
    lv_result->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(lv_result, 1);

    lblOveralScan = new QLabel(this);
    lblOveralScan->setObjectName("lblOveralScan");
    lblOveralScan->setVisible(false);
    layout->addWidget(lblOveralScan);

    PMenu = new QMenu(this);
    PMenu->setObjectName("PMenu");
    mnuOpen = PMenu->addAction("Open in Windows Registry Editor");
    PMenu->addSeparator();
    mnuDelete = PMenu->addAction("Delete Key");
    PMenu->addSeparator();
    mnuWeb = PMenu->addMenu("Search For Key Data Inside");
    QMenu* engines = mnuWeb->addMenu("Search Engines");
    QMenu* portals = mnuWeb->addMenu("Download Portals");
    // Each web service goes under Search Engines or Download Portals by its Menu kind. The lambda
    // keeps its own copy of the service, so the action still knows its menu and tag after the
    // loop.
    for (const WebService& service : kWebServices) {
        QMenu* into = service.Menu == WebMenu::SearchEngines ? engines : portals;
        QAction* action = into->addAction(
            QString::fromUtf8(service.Caption.data(), static_cast<int>(service.Caption.size())));
        connect(action, &QAction::triggered, this,
                [this, service] { WebSearchClick(service.Menu, service.Tag); });
    }
    connect(mnuOpen, &QAction::triggered, this, [this] { OpenInEditorClick(); });
    connect(mnuDelete, &QAction::triggered, this, [this] { DeleteKeyClick(); });

    // Only SearchReg starts this timer and only ScanFinished stops it; between the two it moves
    // the kept rows into the view.
    batchTimer_ = new QTimer(this);
    batchTimer_->setInterval(kBatchMs);
    connect(batchTimer_, &QTimer::timeout, this, [this] { FlushRows(); });

    connect(btnSearch, &QPushButton::clicked, this, [this] { SearchReg(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { StopClick(); });
    // Enter with an empty box does nothing, instead of showing the missing-terms message that
    // SearchReg would show.
    connect(txtToSearch, &QLineEdit::returnPressed, this, [this] {
        if (!txtToSearch->text().isEmpty())
            SearchReg();
    });
    // The clicked row is selected before the menu opens because Open and Delete act on the
    // selected row. A click outside any cell, or on a cell PrepareMenu rejects, shows no menu.
    connect(lv_result, &QTableView::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = lv_result->indexAt(at);
        if (!index.isValid())
            return;
        lv_result->selectRow(index.row());
        if (PrepareMenu(index.row(), index.column()))
            PMenu->popup(lv_result->viewport()->mapToGlobal(at));
    });
}

TframeSearchRegistry::~TframeSearchRegistry() = default;

// Row indexes follow the order in which the constructor added the items.
bool TframeSearchRegistry::ticked(QListWidget* list, int row) const {
    return list->item(row)->checkState() == Qt::Checked;
}

void TframeSearchRegistry::SearchReg() {
    SearchOptions options;
    // The typed text is turned from UTF-8 into the ANSI form the search works with;
    // ShowCurrentPath and the model turn text back with ansiToUtf8.
    options.Text = text::utf8ToAnsi(txtToSearch->text().toStdString());
    bool anyRoot = false;
    // Roots[0..4] take the chkSearchReg ticks in listed order, HKEY_CLASSES_ROOT first and
    // HKEY_CURRENT_CONFIG last.
    for (int i = 0; i < 5; ++i) {
        options.Roots[static_cast<std::size_t>(i)] = ticked(chkSearchReg, i);
        anyRoot = anyRoot || options.Roots[static_cast<std::size_t>(i)];
    }
    options.Data = ticked(chkSearchOpt, 0);
    options.Keys = ticked(chkSearchOpt, 1);
    options.Values = ticked(chkSearchOpt, 2);
    options.Whole = ticked(chkSearchOpt, 3);
    // A search needs text, at least one root and at least one of Data, Keys and Values. Match
    // Whole word alone is not enough, and a missing part shows one message and starts nothing.
    if (options.Text.empty() || !anyRoot || !(options.Data || options.Keys || options.Values)) {
        common::ShowMessageBox(kSearchMissingText, std::string(common::kAppCaption),
                               common::PromptIcon::Information);
        return;
    }
    // A search stopped a moment ago may still be walking: let it end first, so that two walks
    // never share the visited counter and its late notices find no search to read from.
    if (const auto previous = search_) {
        previous->RequestStop();
        while (!previous->Finished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    common::MachineStatFile().StatRecordNow(common::LAST_SEARCH_TIME);
    // Clearing the model also drops rows still waiting for a flush, so nothing from the earlier
    // search appears under the new one.
    model_->Clear();
    search_ = common::TNVLXRegistryCommon::Create<TNVLXRegistrySearch>(true);
    search_->Setup(options);
    setIdle(false);
    lblOveralScan->clear();
    searching_ = true;
    // Counts this search among those whose finish notice is still due; ScanFinished counts it back
    // down.
    ++pendingFinishes_;
    batchTimer_->start();
    // Resume comes last, once searching_, search_ and the timer are set, so the guard in ItemFound
    // does not drop the first notice.
    search_->Resume();
}

// The inputs are enabled only while idle, and Stop only while a search runs.
void TframeSearchRegistry::setIdle(bool idle) {
    btnSearch->setEnabled(idle);
    btnStop->setEnabled(!idle);
    chkSearchReg->setEnabled(idle);
    chkSearchOpt->setEnabled(idle);
    txtToSearch->setEnabled(idle);
}

// Flushes first so the table holds every counted row, then shows the total with its thousands
// grouped, followed by "items found".
void TframeSearchRegistry::showCount() {
    FlushRows();
    lblOveralScan->setText(QString::fromStdString(
        common::GroupThousands(std::to_string(model_->Total())) + " items found"));
}

// Only asks the walk to stop and frees the inputs. searching_ and search_ stay set until
// ScanFinished, so results still in flight keep arriving and the timer keeps flushing them.
void TframeSearchRegistry::StopClick() {
    if (!searching_ || !search_)
        return;
    search_->RequestStop();
    setIdle(true);
    showCount();
}

void TframeSearchRegistry::ScanFinished() {
    // The finish of a search replaced by a newer one is not this search's end.
    if (pendingFinishes_ > 0 && --pendingFinishes_ > 0)
        return;
    batchTimer_->stop();
    spSearchPane->clear();
    setIdle(true);
    showCount();
    searching_ = false;
    // Once search_ is released, ItemFound and StopClick do nothing until the next search.
    search_.reset();
}

void TframeSearchRegistry::ShowScannedCount(int count) {
    // Counts below one clear the label instead of showing a zero count.
    if (count < 1) {
        lblOveralScan->clear();
        return;
    }
    const std::string n = common::GroupThousands(std::to_string(count));
    // KeysCounted picks the wording: when set, 12345 shows in brackets as the grouped number with
    // "Registry keys scanned..."; otherwise it shows as entries.
    lblOveralScan->setText(QString::fromStdString(common::KeysCounted().load()
                                                      ? "[" + n + " Registry keys scanned...]"
                                                      : "[" + n + " Registry entries scanned...]"));
}

void TframeSearchRegistry::ShowCurrentPath(const std::string& path) {
    spSearchPane->setText(QString::fromStdString(text::ansiToUtf8(path)));
}

// Each notice takes the search's newest result, so one row is kept per notice; the row shows at
// the next flush, not here.
void TframeSearchRegistry::ItemFound() {
    if (!searching_ || !search_ || search_->ResultCount() == 0)
        return;
    model_->Append(search_->Result(search_->ResultCount() - 1));
}

void TframeSearchRegistry::FlushRows() {
    model_->Flush();
}

// Returns -1 when nothing is selected; single selection means at most one row comes back.
int TframeSearchRegistry::selectedRow() const {
    const QModelIndexList rows = lv_result->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TframeSearchRegistry::SelectRow(int row) {
    lv_result->selectRow(row);
}

bool TframeSearchRegistry::PrepareMenu(int row, int column) {
    // Columns 0 to 3 match the model's four columns. The cell text is kept for WebSearchClick, and
    // the web submenu is greyed out when the cell is empty.
    if (row < 0 || row >= model_->rowCount() || column < 0 || column > 3)
        return false;
    webText_ = model_->CellText(row, column);
    mnuWeb->setEnabled(!webText_.empty());
    return true;
}

void TframeSearchRegistry::OpenInEditorClick() {
    const int row = selectedRow();
    if (row < 0)
        return;
    try {
        shell::OpenKeyInRegistryEditor(model_->Row(row).path);
    } catch (...) {
        // Opening the editor is best effort.
    }
}

void TframeSearchRegistry::DeleteKeyClick() {
    const int row = selectedRow();
    if (row < 0)
        return;
    // The key is deleted through DeleteSearchResult before the row leaves the model, since Row
    // returns a reference into the rows that RemoveRow erases.
    DeleteSearchResult(model_->Row(row));
    model_->RemoveRow(row);
}

// Looks up the text of the cell last right-clicked, as saved by PrepareMenu, not the current
// selection.
void TframeSearchRegistry::WebSearchClick(WebMenu menu, int tag) {
    OpenWebSearch(menu, tag, webText_);
}

} // namespace lx::tools::ui
