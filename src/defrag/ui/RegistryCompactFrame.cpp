/*
 * Builds the registry defrag page as three stacked panels (start, analyse, results) and drives a
 * TNVRegistryCompact worker from the user-interface thread. Analyze and Defrag each make a fresh
 * compactor, hold a TDesktopLock for the run, and spin in WaitForCompactor, which pumps the
 * dispatcher's queued messages and steps an activity bar until the worker finishes or is
 * cancelled. The page is also the compactor's progress view: PrepareProgress and ShowProgress
 * write to whichever bar belongs to the current panel. After analysis the engine's totals and
 * per-hive rows fill the results panel; after a defrag the page records the time and goes back to
 * its start.
 */
#include "defrag/ui/RegistryCompactFrame.h"

#include "Common/PromptService.h"
#include "Common/SharedAppFolder.h"
#include "Common/StatKeys.h"
#include "defrag/DefragFigures.h"
#include "defrag/ui/DisableDesktop.h"
#include "defrag/ui/SavingCellDelegate.h"
#include "defrag/ui/SmoothProgressBar.h"
#include "platform/system/ShutdownState.h"
#include "platform/text/Encoding.h"
#include "shell/ui/ActiveFrame.h"
#include "shell/ui/Art.h"
#include "shell/ui/HostForm.h"
#include "shell/ui/PageStyle.h"
#include "shell/ui/QtNotifyDispatcher.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace lx::defrag::ui {

namespace {

constexpr const char* kIntroText =
    "Registry Defrag will optimize and compact your Windows registry by removing the gaps and "
    "wasted space in Windows registry files. Using this tool to defrag your Windows registry "
    "from time to time is highly recommended as it can have a signficant impact on improving "
    "your overall system performance";
constexpr const char* kClickAnalyzeText =
    "Click on the Analyze button to start analyzing your Windows registry";
constexpr const char* kAnalyzeWaitText =
    "Lumivex is now analyzing your Windows registry. This process can take some time to "
    "complete depending on your Windows registry size, please wait till the program finish the "
    "current process.";

constexpr const char* kPageStyle =
    "QLabel#cxLabel1 { font: bold 15pt 'DejaVu Sans'; color: #104876; }"
    "QLabel { font: 8pt 'DejaVu Sans'; color: #1d3b57; }"
    "QLabel#lblSteps { font: bold 10pt 'DejaVu Sans'; color: #104876; }"
    "QLabel#lblFigure { font: bold 9pt 'DejaVu Sans'; color: #104876; }"
    "QFrame#panel { background: white; border: 1px solid #9cc7e8; border-radius: 8px; }";

// Engine texts are in the ANSI code page and are converted to UTF-8 before Qt gets them.
QString fromAnsi(const std::string& text) {
    return QString::fromStdString(text::ansiToUtf8(text));
}

QLabel* wrapped(const QString& text, QWidget* parent, const char* name = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    if (name)
        label->setObjectName(name);
    return label;
}

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setStyleSheet(lx::ui::kActionButtonStyle);
    b->setMinimumWidth(96);
    return b;
}

// The object name "panel" gives the frame the white rounded style in kPageStyle.
QFrame* panel(QWidget* parent) {
    auto* p = new QFrame(parent);
    p->setObjectName("panel");
    return p;
}

} // namespace

// dispatcher_ is made in the initialiser list because newCompactor, called at the end of this
// constructor, passes it to the compactor.
TframeRegistryCompact::TframeRegistryCompact(QWidget* parent)
    : TframeParentFrame("frameRegistryCompact", "Registry Defrag", parent),
      dispatcher_(std::make_shared<lx::ui::QtNotifyDispatcher>(this)) {
    setStyleSheet(kPageStyle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setPixmap(lx::ui::SectionPixmap(lx::ui::SectionArt::Maintenance, 34));
    header->addWidget(picture);
    auto* title = new QLabel("Registry Defrag", this);
    title->setObjectName("cxLabel1");
    header->addWidget(title, 1);
    layout->addLayout(header);

    // The panels take indices in this order; activeBar, activityBar and the click handlers pick
    // panels by these indices.
    JvPageControl1 = new QStackedWidget(this);
    JvPageControl1->setObjectName("JvPageControl1");
    JvPageControl1->addWidget(buildStart());
    JvPageControl1->addWidget(buildAnalyze());
    JvPageControl1->addWidget(buildResults());
    layout->addWidget(JvPageControl1, 1);

    // An error that ends an action (the hive list cannot be read) is shown and the page goes
    // back to its start.
    auto guarded = [this](void (TframeRegistryCompact::*action)()) {
        return [this, action] {
            try {
                (this->*action)();
            } catch (const std::exception& e) {
                BackClick();
                btnDefrag->setEnabled(true);
                common::ShowGeneralError(e.what());
            }
        };
    };
    // Connected only after the build functions have made the buttons.
    connect(btnAnalyze, &QPushButton::clicked, this, guarded(&TframeRegistryCompact::AnalyzeClick));
    connect(btnCancel1, &QPushButton::clicked, this, guarded(&TframeRegistryCompact::CancelClick));
    connect(btnDefrag, &QPushButton::clicked, this, guarded(&TframeRegistryCompact::DefragClick));
    connect(RzBitBtn1, &QPushButton::clicked, this, guarded(&TframeRegistryCompact::BackClick));

    // Unguarded, so a hive list that cannot be read here throws out of the constructor.
    newCompactor();
    JvPageControl1->setCurrentIndex(kStartPage);
}

// A page destroyed mid-run waits for the worker, ignoring Cancelled, so the worker never reports
// to a destroyed page.
TframeRegistryCompact::~TframeRegistryCompact() {
    if (compactor_ && compactor_->State() != csCreated && !compactor_->Finished())
        WaitForCompactor(true);
    compactor_.reset();
}

QWidget* TframeRegistryCompact::buildStart() {
    auto* page = panel(this);
    page->setObjectName("panel");
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(18, 14, 18, 14);
    l->setSpacing(8);
    l->addWidget(wrapped(kIntroText, page));
    l->addSpacing(6);
    l->addWidget(wrapped("Steps", page, "lblSteps"));
    l->addWidget(wrapped("1. Analyze Windows registry", page));
    l->addWidget(wrapped("", page));
    l->addWidget(wrapped("2. Display analyze results", page));
    l->addWidget(wrapped("", page));
    l->addWidget(wrapped("3. Defrag Windows registry (Requires Restart)", page));
    l->addStretch(1);
    l->addWidget(wrapped(kClickAnalyzeText, page));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    btnAnalyze = button("Analyze", "btnAnalyze", page);
    row->addWidget(btnAnalyze);
    l->addLayout(row);
    return page;
}

QWidget* TframeRegistryCompact::buildAnalyze() {
    auto* page = panel(this);
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(18, 14, 18, 14);
    l->setSpacing(10);
    l->addWidget(wrapped(kAnalyzeWaitText, page));
    // Bar 4 is the activity bar that WaitForCompactor steps from 1 to 10, and bar 1 takes the
    // worker's progress; both stay hidden until AnalyzeClick.
    AdvSmoothProgressBar4 = new TSmoothProgressBar("AdvSmoothProgressBar4", 10, false, page);
    AdvSmoothProgressBar4->setStyleSheet(lx::ui::kProgressBarStyle);
    AdvSmoothProgressBar4->hide();
    l->addWidget(AdvSmoothProgressBar4);
    AdvSmoothProgressBar1 = new TSmoothProgressBar("AdvSmoothProgressBar1", 100, true, page);
    AdvSmoothProgressBar1->setStyleSheet(lx::ui::kProgressBarStyle);
    AdvSmoothProgressBar1->hide();
    l->addWidget(AdvSmoothProgressBar1);
    l->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    btnCancel1 = button("Cancel", "btnCancel1", page);
    btnCancel1->setEnabled(false);
    row->addWidget(btnCancel1);
    l->addLayout(row);
    return page;
}

QWidget* TframeRegistryCompact::buildResults() {
    auto* page = panel(this);
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(18, 14, 18, 14);
    l->setSpacing(8);
    auto* figures = new QGridLayout;
    figures->setHorizontalSpacing(12);
    auto figure = [&](int row, const char* caption, QWidget* value) {
        auto* label = new QLabel(caption, page);
        label->setObjectName("lblFigure");
        figures->addWidget(label, row, 0);
        figures->addWidget(value, row, 1);
    };
    lblBefore = new QLabel(page);
    lblBefore->setObjectName("lblBefore");
    lblAfter = new QLabel(page);
    lblAfter->setObjectName("lblAfter");
    // Shows the space saved; showResults sets its maximum, value and text.
    AdvSmoothProgressBar3 = new TSmoothProgressBar("AdvSmoothProgressBar3", 100, true, page);
    AdvSmoothProgressBar3->setStyleSheet(lx::ui::kProgressBarStyle);
    figure(0, "Current Windows Registry size:", lblBefore);
    figure(1, "New Windows Registry size:", lblAfter);
    figure(2, "Space Saved", AdvSmoothProgressBar3);
    figures->setColumnStretch(1, 1);
    l->addLayout(figures);

    RzListView1 = new QTreeWidget(page);
    RzListView1->setObjectName("RzListView1");
    RzListView1->setRootIsDecorated(false);
    RzListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    RzListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RzListView1->setHeaderLabels({"Registry hive", "Saving (%)", "Size now", "Size after"});
    const int widths[] = {200, 130, 80, 80};
    for (int c = 0; c < 4; ++c) {
        RzListView1->setColumnWidth(c, widths[c]);
        if (c > 0)
            RzListView1->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    }
    // The delegate is parented to the list, so Qt frees it with the list.
    RzListView1->setItemDelegate(new TSavingCellDelegate(RzListView1));
    RzListView1->setStyleSheet(lx::ui::kReportPageStyle);
    l->addWidget(RzListView1, 1);

    // Bars 5 and 2 are the defrag run's counterparts of bars 4 and 1, chosen whenever the analyse
    // panel is not current.
    AdvSmoothProgressBar5 = new TSmoothProgressBar("AdvSmoothProgressBar5", 10, false, page);
    AdvSmoothProgressBar5->setStyleSheet(lx::ui::kProgressBarStyle);
    AdvSmoothProgressBar5->hide();
    l->addWidget(AdvSmoothProgressBar5);
    AdvSmoothProgressBar2 = new TSmoothProgressBar("AdvSmoothProgressBar2", 100, true, page);
    AdvSmoothProgressBar2->setStyleSheet(lx::ui::kProgressBarStyle);
    AdvSmoothProgressBar2->hide();
    l->addWidget(AdvSmoothProgressBar2);

    auto* row = new QHBoxLayout;
    RzBitBtn1 = new QPushButton("Back", page);
    RzBitBtn1->setObjectName("RzBitBtn1");
    RzBitBtn1->setStyleSheet(lx::ui::kQuietButtonStyle);
    RzBitBtn1->hide();
    row->addWidget(RzBitBtn1);
    row->addStretch(1);
    btnDefrag = button("Defrag", "btnDefrag", page);
    row->addWidget(btnDefrag);
    l->addLayout(row);
    return page;
}

// The shell may switch away from the page only while no lock-out window exists.
bool TframeRegistryCompact::CanLeave() {
    return TfrmDisableDesktop::Instance() == nullptr;
}

// Any panel other than analyse, the start panel included, gets the defrag bar.
TSmoothProgressBar* TframeRegistryCompact::activeBar() const {
    return JvPageControl1->currentIndex() == kAnalyzePage ? AdvSmoothProgressBar1
                                                          : AdvSmoothProgressBar2;
}

TSmoothProgressBar* TframeRegistryCompact::activityBar() const {
    return JvPageControl1->currentIndex() == kAnalyzePage ? AdvSmoothProgressBar4
                                                          : AdvSmoothProgressBar5;
}

// Locks around the host form when it is visible, otherwise the host's window, and without a host
// this widget's top-level window.
QWidget* TframeRegistryCompact::lockWindow() const {
    if (auto* host = lx::ui::TNVLXActiveFrame::Host()) {
        if (host->HostForm().isVisible())
            return &host->HostForm();
        return host->Window();
    }
    return window();
}

void TframeRegistryCompact::PrepareProgress(int maximum) {
    TSmoothProgressBar* bar = activeBar();
    // The previous run's value and text are cleared before the bar is shown.
    bar->setValue(0);
    bar->setMaximum(maximum);
    bar->SetText({});
    bar->show();
}

void TframeRegistryCompact::ShowProgress(int position, const std::string& text) {
    TSmoothProgressBar* bar = activeBar();
    // Clamped to the maximum: position 120 on a maximum of 100 shows 100. repaint draws at once
    // instead of waiting for the event loop.
    bar->setValue(std::min(position, bar->maximum()));
    bar->SetText(fromAnsi(text));
    repaint();
}

void TframeRegistryCompact::newCompactor() {
    // The application's window gives the shutdown block reason (the page itself stays a plain
    // child widget: asking it for a handle would make it a native window).
    HWND__* window = nullptr;
    if (auto* host = lx::ui::TNVLXActiveFrame::Host())
        window = reinterpret_cast<HWND__*>(static_cast<std::uintptr_t>(host->Window()->winId()));
    // Made before the old one goes, so that a hive list that cannot be read leaves the page as
    // it was.
    auto fresh = std::make_unique<TNVRegistryCompact>(
        dispatcher_, static_cast<TCompactProgressView*>(this), window);
    // The old compactor is destroyed only by this assignment, after the new one exists.
    compactor_ = std::move(fresh);
    // Cleared so that the new run's wait loop does not end at its first turn.
    compactor_->Engine().Cancelled = false;
}

// Returns when there is no compactor, when it was never started, when it has finished, or, unless
// IgnoreCancel, when Cancelled is set.
void TframeRegistryCompact::WaitForCompactor(bool IgnoreCancel) {
    QElapsedTimer tick;
    tick.start();
    int step = 0;
    // Until the worker has returned: its final messages are answered while the lock-out stands.
    while (compactor_ && compactor_->State() != csCreated && !compactor_->Finished() &&
           (IgnoreCancel || !compactor_->Engine().Cancelled)) {
        if (tick.elapsed() > 100) {
            // Steps 1 to 10 and wraps: from 10, 10 % 10 + 1 gives 1, one step about every 100 ms.
            step = step % 10 + 1;
            activityBar()->setValue(step);
            repaint();
            tick.restart();
        }
        // The worker's queued final messages are handled on this thread during the wait, while the
        // lock-out still stands.
        dispatcher_->ProcessMessages();
        if (OnWaitTurn)
            OnWaitTurn();
        // Each turn sleeps 50 ms, so the loop does not spin the processor.
        QThread::msleep(50);
    }
    AdvSmoothProgressBar4->setValue(AdvSmoothProgressBar4->maximum());
}

void TframeRegistryCompact::AnalyzeClick() {
    JvPageControl1->setCurrentIndex(kAnalyzePage);
    // Lets the analyse panel paint before the lock-out goes up.
    QCoreApplication::processEvents();
    AdvSmoothProgressBar1->show();
    AdvSmoothProgressBar4->show();
    {
        TDesktopLock lock(lockWindow());
        AdvSmoothProgressBar1->setValue(0);
        AdvSmoothProgressBar1->SetText(kAnalyzingText);
        // A previous run that is still going is waited out, ignoring Cancelled, before its
        // compactor is replaced.
        if (compactor_->State() == csRunning ||
            (compactor_->State() != csCreated && !compactor_->Finished()))
            WaitForCompactor(true);
        newCompactor();
        btnAnalyze->setEnabled(false);
        btnCancel1->setEnabled(true);
        compactor_->StartAnalyze();
        // Waited with IgnoreCancel false, so Cancel ends the wait early; the lock ends when this
        // block closes.
        WaitForCompactor(false);
    }
    // A cancelled analysis goes back to the start panel without results.
    if (compactor_->Engine().Cancelled) {
        btnAnalyze->setEnabled(true);
        AdvSmoothProgressBar1->hide();
        AdvSmoothProgressBar4->hide();
        JvPageControl1->setCurrentIndex(kStartPage);
        return;
    }
    showResults();
}

void TframeRegistryCompact::showResults() {
    TNVRegistryHive& engine = compactor_->Engine();
    // SummaryOf turns the engine's byte totals into display strings and megabyte figures.
    const TDefragSummary s = SummaryOf(engine.TotalSizeNow(), engine.TotalSizeAfter());
    lblBefore->setText(QString::fromStdString(s.before));
    lblAfter->setText(QString::fromStdString(s.after));
    // The bar counts hundredths of a megabyte, so that small hives still move it.
    const auto hundredths = [](double mb) { return static_cast<int>(std::lround(mb * 100)); };
    AdvSmoothProgressBar3->setMaximum(std::max(1, hundredths(s.beforeMb)));
    AdvSmoothProgressBar3->setValue(std::max(0, hundredths(s.beforeMb - s.afterMb)));
    AdvSmoothProgressBar3->SetText(QString::fromStdString(s.saved));
    RzListView1->clear();
    for (int i = 0; i < engine.HiveCount(); ++i) {
        const TDefragRow row = RowOf(engine.GetHiveInfo(i));
        auto* item = new QTreeWidgetItem(
            RzListView1, QStringList{fromAnsi(row.hive), QString::fromStdString(row.saving),
                                     QString::fromStdString(row.sizeNow),
                                     QString::fromStdString(row.sizeAfter)});
        for (int c = 1; c < 4; ++c)
            item->setTextAlignment(c, Qt::AlignCenter);
    }
    JvPageControl1->setCurrentIndex(kResultsPage);
}

void TframeRegistryCompact::DefragClick() {
    AdvSmoothProgressBar2->SetText(kDefraggingText);
    // Read before the run, so that only a restart requested during this run quits the program.
    const bool restartAskedBefore = platform::ShutdownState::requested();
    if (compactor_->State() != csCreated && !compactor_->Finished())
        WaitForCompactor(true);
    newCompactor();
    // Stays disabled after a successful run; a cancelled run or the guarded catch enables it
    // again.
    btnDefrag->setEnabled(false);
    AdvSmoothProgressBar5->show();
    {
        TDesktopLock lock(lockWindow());
        compactor_->StartDefrag();
        // IgnoreCancel is false, so Cancel ends the wait early, and the lock ends when this block
        // closes.
        WaitForCompactor(false);
    }
    // A cancelled defrag records nothing and leaves the page on its current panel.
    if (compactor_->Engine().Cancelled) {
        btnDefrag->setEnabled(true);
        return;
    }
    // Records when the registry was last defragmented, only for a run that was not cancelled.
    common::MachineStatFile().StatRecordNow(common::LX_LAST_REG_DEFRAG);
    btnAnalyze->setEnabled(true);
    JvPageControl1->setCurrentIndex(kStartPage);
    // The restart was accepted: the machine restarts and the program ends, as Windows would end it.
    if (!restartAskedBefore && platform::ShutdownState::requested())
        QApplication::quit();
}

void TframeRegistryCompact::CancelClick() {
    // Only sets the flag, which the engine reads before each hive; the wait loop ends at its next
    // turn.
    compactor_->Engine().Cancelled = true;
    btnCancel1->setEnabled(false);
}

void TframeRegistryCompact::BackClick() {
    // Resets only the analyse panel's bars; the defrag bars are left as they are.
    for (TSmoothProgressBar* bar : {AdvSmoothProgressBar4, AdvSmoothProgressBar1}) {
        bar->setValue(0);
        bar->hide();
        bar->SetText({});
    }
    btnAnalyze->setEnabled(true);
    btnCancel1->setEnabled(false);
    JvPageControl1->setCurrentIndex(kStartPage);
}

} // namespace lx::defrag::ui
