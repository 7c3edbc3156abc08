/*
 * Runs the registry scan page, a stack of three views: section selection, progress and results.
 * start makes one scanner per ticked section and resumes only the first. Each scanner's finish
 * reaches onSectionDone, which takes the sectionDone_ event as a turn token, collects that
 * section's problems into display_, and then resumes the next scanner or calls endScan. endScan
 * stops every scanner, then shows the results or returns to the selection view; unattended scans
 * also save a result file or start a repair. StopClick starts a thread that waits for the same
 * token and sets every scanner's stop flag, while scannersMutex_ guards scanners_, currentIndex_
 * and haveScannerList_ between threads.
 */
#include "scan/ui/ScanPage.h"

#include "Common/NotifierService.h"
#include "Common/PromptService.h"
#include "Common/ResultTableFileName.h"
#include "Common/ScanNotify.h"
#include "Common/ScanSectionTable.h"
#include "Common/ScanState.h"
#include "Common/SectionCatalogue.h"
#include "Common/SharedAppFolder.h"
#include "Common/SharedBackupFolder.h"
#include "Common/SharedSystem.h"
#include "Common/SharedText.h"
#include "Common/StatKeys.h"
#include "Common/SystemDateText.h"
#include "Common/scanners/SectionScanner.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/KernelApi.h"
#include "scan/Repair.h"
#include "scan/ui/FixErrorDialog.h"
#include "scan/ui/MarkupLabel.h"
#include "scan/ui/ResultsView.h"
#include "scan/ui/ScanAnimation.h"
#include "scan/ui/ScanPauses.h"
#include "shell/LXSettings.h"
#include "shell/ui/AnsiText.h"
#include "shell/ui/PageStyle.h"
#include "shell/ui/SectionIcons.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cstdio>

namespace lx::scan::ui {

namespace {

using namespace std::chrono_literals;
using common::PromptIcon;

// The picture shown while idle; Start also runs on from it, so the animation continues from the
// resting picture.
constexpr int kAnimationRestFrame = 3;

std::string caption() {
    return std::string(common::kAppCaption);
}

// The index returned is both the kScanSectionRows position and the index into the counter label
// arrays; -1 means the section has no row, and every caller checks for it.
int rowOfSection(int id) {
    for (std::size_t i = 0; i < common::kScanSectionRows.size(); ++i)
        if (common::kScanSectionRows[i].Id == id)
            return static_cast<int>(i);
    return -1;
}

// If the settings cannot be read, notifications count as enabled.
bool notificationsDisabled() {
    try {
        auto settings = shell::LXSettings();
        return settings && settings->DisableSysTrayNotifications();
    } catch (...) {
        return false;
    }
}

// The scan log: "<application folder>\Logs\mm_dd_yyyy_hh_nn_ssS.txt".
std::string newScanLogPath() {
    // Only the Logs folder itself is created; the application folder must already exist.
    const std::string folder = common::ApplicationFolder() + "\\Logs";
    if (!PathFileExistsA(folder.c_str()))
        CreateDirectoryA(folder.c_str(), nullptr);
    const common::LocalTime now = common::SystemClock().Now();
    // The quoted underscores are literal, so the name is the date and the time, each joined by
    // underscores, followed by "S.txt".
    return folder + "\\" + common::FormatWithPattern(now, "MM'_'dd'_'yyyy") + "_" +
           common::FormatWithPattern(now, "HH'_'mm'_'ss") + "S.txt";
}

} // namespace

TframeScanforRegistryErrors::TframeScanforRegistryErrors(QWidget* parent)
    : TframeParentFrame("frameScanforRegistryErrors", "Scan Registry For Errors", parent) {
    setStyleSheet(QString(lx::ui::kCardStyle) + "QFrame#card QLabel { font: 8pt 'DejaVu Sans'; }");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    notebook_ = new QStackedWidget(this);
    notebook_->setObjectName("Notebook");
    auto* page1 = new QWidget(notebook_);
    page1->setObjectName("Page1");
    auto* page2 = new QWidget(notebook_);
    page2->setObjectName("Page2");
    buildSelectionView(page1);
    buildProgressView(page2);
    // results_ shares display_ with the page. The addWidget order gives indexes 0, 1 and 2, which
    // showView takes from Page1, Page2 and Page3.
    results_ = new TResultsView(display_, notebook_);
    notebook_->addWidget(page1);
    notebook_->addWidget(page2);
    notebook_->addWidget(results_);
    layout->addWidget(notebook_);
    results_->OnFix = [this] { FixErrorsClick(); };
    results_->OnBack = [this] { backClicked(); };
    // While a repair runs, this makes the results view refuse section clicks, ticks, Back and Fix.
    results_->Locked = [this] { return RepairRunning(); };

    // The event is auto-reset and starts unsignalled. start signals it; onSectionDone and
    // stopThread each take it with a wait and set it again when done, so their guarded parts never
    // overlap.
    sectionDone_ = CreateEventA(nullptr, FALSE, FALSE, kSectionEventName);
    leaving_ = false;
    interactive_ = scheduled_ = scheduledRepair_ = false;
    btnStop_->setEnabled(false);
    showView(Page1);
    fillSectionList();
    currentIndex_ = -1;
    aniScan_->StopAt(kAnimationRestFrame);
}

TframeScanforRegistryErrors::~TframeScanforRegistryErrors() {
    // A running repair owns the problem list and calls into the fix dialog: let it end first.
    repair_.reset();
    std::vector<Entry> entries;
    {
        std::lock_guard lock(scannersMutex_);
        // The swap under the lock empties scanners_ for any notification. With haveScannerList_
        // false, stopThread leaves the scanners alone.
        entries.swap(scanners_);
        haveScannerList_ = false;
    }
    for (Entry& entry : entries) {
        // Resume after RequestStop lets a scanner still waiting for its turn see the stop. Pumping
        // messages while waiting lets a scanner that is blocked inside a notification to this page
        // finish.
        entry.Scanner->RequestStop();
        entry.Scanner->Resume();
        // A scanner may be waiting for this thread inside a notification.
        while (!entry.Scanner->WaitFor(10ms))
            ProcessMessages();
    }
    // closing_ makes the loops in onSectionDone and stopThread return. The event lets a waiting
    // stop thread pass, find no scanner list and exit before the join.
    closing_ = true;
    if (sectionDone_)
        SetEvent(sectionDone_);
    joinStopThread();
    common::ScanProblems().Clear();
    clearResults();
    common::TrimWorkingSet();
    if (sectionDone_)
        CloseHandle(sectionDone_);
}

int TframeScanforRegistryErrors::CurrentView() const {
    return notebook_->currentIndex();
}

void TframeScanforRegistryErrors::showView(View view) {
    notebook_->setCurrentIndex(view);
}

QLabel* TframeScanforRegistryErrors::CounterLabel(int sectionId) const {
    const int row = rowOfSection(sectionId);
    // Null for a section id with no row.
    return row < 0 ? nullptr : counterValues_[row];
}

QLabel* TframeScanforRegistryErrors::CounterCaption(int sectionId) const {
    const int row = rowOfSection(sectionId);
    return row < 0 ? nullptr : counterCaptions_[row];
}

bool TframeScanforRegistryErrors::FixButtonsHidden() const {
    return results_->FixButton()->isHidden();
}

bool TframeScanforRegistryErrors::RepairRunning() const {
    return repair_ && repair_->Running();
}

bool TframeScanforRegistryErrors::ScanRunning() const {
    return interactive_ || scheduled_ || scheduledRepair_;
}

int TframeScanforRegistryErrors::tickedRows() const {
    int ticked = 0;
    for (int i = 0; i < lstRegistrySections_->count(); ++i)
        ticked += lstRegistrySections_->item(i)->checkState() == Qt::Checked;
    return ticked;
}

void TframeScanforRegistryErrors::setCounterCaptionState(std::uint8_t section, int icon,
                                                         bool bold) {
    const int row = rowOfSection(section);
    if (row < 0)
        return;
    // The "image" property records which state icon the caption carries, alongside the pixmap.
    counterIcons_[row]->setPixmap(lx::ui::StatePixmap(icon));
    counterCaptions_[row]->setProperty("image", icon);
    QFont font = counterCaptions_[row]->font();
    font.setBold(bold);
    counterCaptions_[row]->setFont(font);
}

void TframeScanforRegistryErrors::clearCounterIcons() {
    for (QLabel* icon : counterIcons_) {
        icon->clear();
    }
}

// --- Buttons and entry points -------------------------------------------------------------------

void TframeScanforRegistryErrors::StartScanClick() {
    // While a repair runs the click is ignored silently; while a scan runs it is refused with a
    // message.
    if (RepairRunning())
        return;
    if (ScanRunning()) {
        common::ShowMessageBox(kScanRunningText, caption(), PromptIcon::Error);
        return;
    }
    interactive_ = true;
    common::PauseDivisor() = kInteractivePauseDivisor;
    start();
}

void TframeScanforRegistryErrors::ScheduledScanReportOnly() {
    startScheduled(false);
}

void TframeScanforRegistryErrors::ScheduledScanWithRepair() {
    startScheduled(true);
}

void TframeScanforRegistryErrors::startScheduled(bool withRepair) {
    if (ScanRunning() || RepairRunning())
        return;
    common::PauseDivisor() = kScheduledPauseDivisor;
    // Unattended scans start from zeroed counters here as well as in start, because start's
    // settings read can still fail.
    common::TrimWorkingSet();
    foundCount_ = 0;
    sectionFoundCount_ = 0;
    scheduledRepair_ = withRepair;
    // Nobody is there to tick or fix: the buttons stay hidden while the page lives.
    results_->SelectAllButton()->hide();
    results_->SelectNoneButton()->hide();
    results_->FixButton()->hide();
    scheduled_ = true;
    common::VisitedCounter() = 0;
    start();
}

void TframeScanforRegistryErrors::start() {
    const bool unattended = scheduled_ || scheduledRepair_;
    // A setting stored with the wrong type fails its read: the scan does not start, and nothing
    // of the page has changed yet.
    bool logging = false;
    std::vector<std::string> wanted;
    std::string backupFolder;
    // If any read throws, all three run flags are cleared and nothing else on the page has been
    // touched.
    try {
        if (auto settings = shell::LXSettings()) {
            logging = settings->EnableLogging();
            if (unattended)
                wanted = settings->RegSections();
        }
        if (unattended)
            backupFolder = common::GetBackupFolder();
    } catch (const std::exception& e) {
        interactive_ = scheduled_ = scheduledRepair_ = false;
        if (unattended)
            std::fprintf(stderr, "Lumivex: scheduled scan skipped: %s\n", e.what());
        else
            common::ShowGeneralError(e.what());
        return;
    }
    // 1.
    resultsToFile_ = false;
    stopClicked_ = false;
    stopRequested_ = false;
    interactive_ = !unattended;
    // 2. An unattended scan takes its sections from the settings.
    if (unattended) {
        showView(Page2);
        // Every tick is cleared first; then only the rows whose ListCaption is listed in
        // RegSections get ticked. An empty list ticks every row.
        setAllTicks(false);
        for (int i = 0; i < lstRegistrySections_->count(); ++i) {
            const std::string listCaption(common::kScanSectionRows[i].ListCaption);
            const bool ticked = wanted.empty() || std::find(wanted.begin(), wanted.end(),
                                                            listCaption) != wanted.end();
            lstRegistrySections_->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        }
    }
    // 3.
    const common::StatFile stats = common::MachineStatFile();
    // The row index is used both for the list item and for kScanSectionRows, so the list rows must
    // keep that table's order.
    for (int i = 0; i < lstRegistrySections_->count(); ++i)
        stats.StatWriteBool(common::LUMIVEX_MAIN_SECTION, common::kScanSectionRows[i].StatisticsKey,
                            lstRegistrySections_->item(i)->checkState() == Qt::Checked);
    stats.StatRecordNow(common::LAST_SCAN_TIME);
    // 4.
    lblOveralScan_->clear();
    common::VisitedCounter() = 0;
    foundCount_ = 0;
    sectionFoundCount_ = 0;
    stopRequested_ = false;
    // Problems from the previous scan are dropped before the new scanners are made.
    common::ScanProblems().Clear();
    clearCounterIcons();
    // 5.
    {
        std::lock_guard lock(scannersMutex_);
        // Only ticked rows get a scanner, and a null from CreateSectionScanner skips that section.
        scanners_.clear();
        for (int i = 0; i < lstRegistrySections_->count(); ++i) {
            if (lstRegistrySections_->item(i)->checkState() != Qt::Checked)
                continue;
            const std::uint8_t id = common::kScanSectionRows[i].Id;
            if (auto scanner = common::CreateSectionScanner(id))
                scanners_.push_back({id, std::move(scanner)});
        }
        haveScannerList_ = true;
    }
    // 6.
    if (scanners_.empty()) {
        interactive_ = scheduled_ = scheduledRepair_ = false;
        common::ShowMessageBox(kSelectSectionsText, caption(), PromptIcon::Information);
        return;
    }
    // 7.
    pb_curr_section_->setValue(0);
    pgOverallScan_->setValue(0);
    clearResults();
    if (unattended) {
        // The result file path is made only when the backup folder maps to a host path; otherwise
        // both the table path and resultWindowsPath_ stay empty.
        const std::string& folder = backupFolder;
        const auto hostFolder = common::MachineHostPath(folder);
        const auto path = hostFolder
                              ? common::NewResultFilePath(*hostFolder, common::SystemClock().Now())
                              : std::filesystem::path();
        resultTable_.Reset(path);
        resultWindowsPath_ =
            path.empty() ? std::string() : folder + "\\" + path.filename().string();
    }
    currentIndex_ = 0;
    foundCount_ = 0;
    sectionFoundCount_ = 0;
    aniScan_->Start(kAnimationRestFrame);
    showView(Page2);
    // 8.
    logging_ = logging;
    // Each logged scan gets a new file; with logging off, logPath_ is empty.
    logPath_ = logging_ ? newScanLogPath() : std::string();
    // 9.
    for (QLabel* value : counterValues_)
        value->setText("0");
    lblTotal_->setText("0");
    // 10.
    showSectionCaption(scanners_.front().Section);
    // 11.
    finished_ = false;
    // The token is signalled before the first scanner resumes, so its finish can take it in
    // onSectionDone. Later scanners are resumed one by one from there.
    SetEvent(sectionDone_);
    scanners_.front().Scanner->Resume();
    // Stop is enabled only after a scanner runs.
    btnStop_->setEnabled(true);
}

void TframeScanforRegistryErrors::showSectionCaption(std::uint8_t section) {
    // Windows services has no table row and uses its own caption; a section with no caption falls
    // back to the plain progress markup.
    const common::ScanSectionRow* row = common::FindScanSectionRow(section);
    std::string_view progressCaption;
    if (row)
        progressCaption = row->ProgressCaption;
    else if (section == common::kSectionWindowsServices)
        progressCaption = common::kWindowsServicesProgressCaption;
    if (progressCaption.empty()) {
        lblSectionScan_->SetMarkup(kSectionScanProgress);
        return;
    }
    lblSectionScan_->SetMarkup(
        QString("%1 <b><color=clBlue>%2</color></b> %3")
            .arg("Section [", lx::ui::FromAnsi(progressCaption), "] Scan Progress"));
}

// --- Notifications ------------------------------------------------------------------------------

void TframeScanforRegistryErrors::SetControlText(QWidget* control, const std::string& text) {
    // Only labels and push buttons take the text; other controls are left unchanged.
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(lx::ui::FromAnsi(text));
    else if (auto* button = qobject_cast<QPushButton*>(control))
        button->setText(lx::ui::FromAnsi(text));
}

void TframeScanforRegistryErrors::ShowScannedCount(int count) {
    // The label stays empty until at least one item has been visited. KeysCounted picks between
    // "keys" and "entries" wording for the thousands-grouped count.
    if (common::VisitedCounter().load() < 1) {
        lblOveralScan_->clear();
    } else {
        const std::string number = common::GroupThousands(std::to_string(count));
        lblOveralScan_->setText(QString(common::KeysCounted().load()
                                            ? "[%1 Registry keys scanned...]"
                                            : "[%1 Registry entries scanned...]")
                                    .arg(QString::fromStdString(number)));
    }
    ProcessMessages();
}

void TframeScanforRegistryErrors::ShowCurrentPath(const std::string& path) {
    PathLabel_->setText(lx::ui::FromAnsi(path));
}

void TframeScanforRegistryErrors::ShowSectionProgress(int percent) {
    pb_curr_section_->setValue(percent);
}

void TframeScanforRegistryErrors::ItemFound() {
    // The total always increases. The section counter is re-read from ScanProblems, so it matches
    // the stored problems even if a notification is missed.
    ++foundCount_;
    lblTotal_->setText(QString::number(foundCount_));
    std::uint8_t section = 0;
    {
        std::lock_guard lock(scannersMutex_);
        if (currentIndex_ < 0 || currentIndex_ >= static_cast<int>(scanners_.size()))
            return;
        section = scanners_[currentIndex_].Section;
    }
    sectionFoundCount_ = static_cast<int>(common::ScanProblems().CountInSection(section));
    if (QLabel* value = CounterLabel(section))
        value->setText(QString::number(sectionFoundCount_));
}

void TframeScanforRegistryErrors::SectionStarted() {
    std::uint8_t section = 0;
    {
        std::lock_guard lock(scannersMutex_);
        if (currentIndex_ < 0 || currentIndex_ >= static_cast<int>(scanners_.size()))
            return;
        section = scanners_[currentIndex_].Section;
    }
    // The caption goes bold with the scanning icon; onSectionDone sets the done icon and removes
    // the bold.
    setCounterCaptionState(section, lx::ui::kImageScanning, true);
    ProcessMessages();
}

void TframeScanforRegistryErrors::ScanFinished() {
    onSectionDone();
}

// --- Completion and end -------------------------------------------------------------------------

void TframeScanforRegistryErrors::onSectionDone() {
    // Each pass pumps messages and then waits up to 100 ms for the token. The loop returns without
    // acting once the scan has finished or the page is closing, and a successful wait takes the
    // auto-reset token.
    for (;;) {
        ProcessMessages();
        if (finished_ || closing_)
            return;
        if (WaitForSingleObject(sectionDone_, 100) == WAIT_OBJECT_0)
            break;
    }
    try {
        Entry entry;
        std::size_t count = 0;
        {
            std::lock_guard lock(scannersMutex_);
            if (currentIndex_ < 0 || currentIndex_ >= static_cast<int>(scanners_.size()))
                throw std::runtime_error("No scanner runs at position " +
                                         std::to_string(currentIndex_));
            // The entry is copied under the lock; its shared_ptr keeps the scanner alive after the
            // lock is released.
            entry = scanners_[currentIndex_];
            count = scanners_.size();
        }
        setCounterCaptionState(entry.Section, lx::ui::kImageDone, false);
        ProcessMessages();
        // An empty log path means no logging; only unattended scans write into the result table.
        CollectSectionProblems(entry.Section, common::ScanProblems(),
                               ScanLog(logging_ ? logPath_ : std::string()),
                               scheduled_ || scheduledRepair_ ? &resultTable_ : nullptr, display_);
        // The next section starts only if one remains and no stop was requested. With 3 scanners
        // the overall bar shows 100/3 = 33, then 66, and endScan sets 100.
        if (currentIndex_ + 1 < static_cast<int>(count) && !stopRequested_) {
            pgOverallScan_->setValue((100 / static_cast<int>(count)) * (currentIndex_ + 1));
            std::shared_ptr<common::TNVLXRegistryCommon> next;
            {
                std::lock_guard lock(scannersMutex_);
                ++currentIndex_;
                next = scanners_[currentIndex_].Scanner;
                showSectionCaption(scanners_[currentIndex_].Section);
            }
            PauseWithMessages(30, 10ms);
            pb_curr_section_->setValue(0);
            next->Resume();
        } else {
            endScan();
        }
    } catch (const std::exception& error) {
        common::ShowMessageBox(error.what(), caption(), PromptIcon::Error);
    }
    // The token is returned on every path, including after endScan or an error, so the stop thread
    // or the next finish can take it.
    SetEvent(sectionDone_);
}

void TframeScanforRegistryErrors::endScan() {
    // 1.
    finished_ = true;
    pb_curr_section_->setValue(100);
    pgOverallScan_->setValue(100);
    // The pause that shows the full bars is skipped when the user pressed Stop.
    if (!stopClicked_)
        PauseWithMessages(200, 10ms);
    // 2.
    const Mode mode = scheduledRepair_ ? Mode::ScheduledRepair
                      : scheduled_     ? Mode::ScheduledReport
                                       : Mode::Interactive;
    lastMode_ = mode;
    if (mode != Mode::Interactive)
        resultsToFile_ = true;
    // ScanRunning becomes false here, which is what the wait loop in CanLeave is waiting for.
    interactive_ = scheduled_ = scheduledRepair_ = false;
    pb_curr_section_->setValue(0);
    pgOverallScan_->setValue(0);
    PathLabel_->clear();
    lblOveralScan_->clear();
    // 3. Every scanner ends: those whose turn never came are resumed only to see the stop.
    std::vector<Entry> entries;
    {
        std::lock_guard lock(scannersMutex_);
        // The wait below runs on a copy, so messages are pumped without holding the mutex. An
        // exception from one scanner does not stop the others being ended.
        entries = scanners_;
    }
    for (Entry& entry : entries) {
        try {
            entry.Scanner->RequestStop();
            entry.Scanner->Resume();
            while (!entry.Scanner->WaitFor(10ms))
                ProcessMessages();
        } catch (...) {
            // That scanner's wait ends; the next one is handled.
        }
    }
    // 4.
    {
        std::lock_guard lock(scannersMutex_);
        scanners_.clear();
        haveScannerList_ = false;
    }
    entries.clear();
    lblSectionScan_->SetMarkup(kSectionScanProgress);
    common::TrimWorkingSet();
    // 5. Nothing to show. Leaving the page discards what was found without a notice: the user
    // asked to stop, and "no errors found" would not be true.
    if (leaving_ || foundCount_ <= 0) {
        common::ScanProblems().Clear();
        if (!leaving_) {
            if (mode == Mode::Interactive)
                common::ShowMessageBox(kNoErrorsText, caption(), PromptIcon::Information);
            else if (!notificationsDisabled())
                common::ShowBalloon(kScheduleCompleteTitle, "No errors found");
        }
        aniScan_->StopAt(kAnimationRestFrame);
        showView(Page1);
        // With nothing to show, the log file of this scan is deleted.
        if (logging_)
            DeleteFileA(logPath_.c_str());
        return;
    }
    // 6.
    common::MachineStatFile().StatIncrement(common::FOUND_ERRORS_COUNT, foundCount_);
    results_->UpdateGroupCaptions();
    aniScan_->StopAt(kAnimationRestFrame);
    // Here foundCount_ is above 0. An interactive scan always opens the results view on item 0
    // ("All Errors").
    if (mode == Mode::Interactive || !display_.empty()) {
        results_->ShowSection(0);
        showView(Page3);
    } else {
        // An unattended scan whose problems all went to the result file has no rows to show.
        results_->ClearRows();
        showView(Page1);
    }
    if (mode != Mode::Interactive)
        endScheduledScan(mode);
}

void TframeScanforRegistryErrors::endScheduledScan(Mode mode) {
    if (mode == Mode::ScheduledRepair) {
        // A scheduled repair fixes everything: every record and row is ticked before the fix
        // starts.
        for (TErrorInfo& record : display_)
            record.Checked = true;
        results_->SetAllTicks(true);
        FixErrorsClick();
        return;
    }
    // The balloon reports whether the result table was saved, using the Windows path.
    const bool saved = resultTable_.Save();
    if (notificationsDisabled())
        return;
    if (saved)
        common::ShowBalloon(kScheduleCompleteTitle,
                            "Scan Result save to file " + resultWindowsPath_);
    else
        common::ShowBalloon(kScheduleCompleteTitle,
                            "Scan Result could not be saved to file " + resultWindowsPath_,
                            common::BalloonIcon::Error);
}

void TframeScanforRegistryErrors::clearResults() {
    display_.clear();
    results_->ClearRows();
}

// --- Stop and leaving ---------------------------------------------------------------------------

void TframeScanforRegistryErrors::StopClick() {
    // Stop disables itself and resets the animation and captions; the scanners are stopped by a
    // separate thread.
    btnStop_->setEnabled(false);
    lblSectionScan_->SetMarkup(kSectionScanProgress);
    lblOveralScan_->clear();
    stopRequested_ = true;
    stopClicked_ = true;
    aniScan_->StopAt(kAnimationRestFrame);
    joinStopThread();
    // Any earlier stop thread is joined first, because assigning to a joinable std::thread calls
    // std::terminate.
    stopThread_ = std::thread([this] { stopThread(); });
}

void TframeScanforRegistryErrors::stopThread() {
    // The thread waits for the token in 100 ms steps and gives up if the page is closing.
    while (WaitForSingleObject(sectionDone_, 100) != WAIT_OBJECT_0)
        if (closing_)
            return;
    {
        std::lock_guard lock(scannersMutex_);
        // Stop flags are set only while a scanner list exists. Setting the event afterwards hands
        // the token back to onSectionDone.
        if (haveScannerList_)
            for (Entry& entry : scanners_)
                entry.Scanner->SetStopFlag(true);
    }
    SetEvent(sectionDone_);
}

void TframeScanforRegistryErrors::joinStopThread() {
    if (stopThread_.joinable())
        stopThread_.join();
}

bool TframeScanforRegistryErrors::CanLeave() {
    // The repair thread works on the page's lists and dialog.
    if (RepairRunning())
        return false;
    if (!ScanRunning())
        return true;
    // Anything but Yes keeps the scan running and the page open.
    if (common::ShowMessageBox(kLeaveScanText, caption(), PromptIcon::Question,
                               common::PromptButtons::YesNo) != common::PromptButton::Yes)
        return false;
    leaving_ = true;
    StopClick();
    // The loop pumps messages so onSectionDone and endScan can run and clear the run flags;
    // endScan sees leaving_ and shows no notice.
    while (ScanRunning()) {
        ProcessMessages();
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

// --- Results view -------------------------------------------------------------------------------

void TframeScanforRegistryErrors::backClicked() {
    if (RepairRunning())
        return;
    // Back discards the problems, and the log of this scan too when logging is on.
    common::ScanProblems().Clear();
    aniScan_->StopAt(kAnimationRestFrame);
    showView(Page1);
    if (logging_)
        DeleteFileA(logPath_.c_str());
}

void TframeScanforRegistryErrors::FixErrorsClick() {
    if (RepairRunning())
        return;
    // Each record's tick is copied into its problem's Skip flag; a record whose index has no
    // problem is passed over.
    for (const TErrorInfo& record : display_)
        if (common::TNVLXRegProblem* problem = common::ScanProblems().At(record.ProblemIndex))
            problem->Skip = !record.Checked;
    // The dialog is made once and kept hidden. At the end of each repair it clears the results and
    // returns to the selection view.
    if (!fixDialog_) {
        fixDialog_ = new TfrmFixError(this);
        fixDialog_->hide();
        fixDialog_->OnEnd = [this] {
            clearResults();
            std::this_thread::sleep_for(2ms);
            showView(Page1);
        };
    }
    TRepairSettings settings;
    settings.Log = ScanLog(logging_ ? logPath_ : std::string());
    // OverallMax is the number of ticked section rows.
    settings.OverallMax = tickedRows();
    // The result table selection is supplied only when the results went to a file.
    if (resultsToFile_)
        settings.ResultTableSelection = [this] { return resultTable_.AnyCheckedRow(); };
    settings.Dispatcher = common::CurrentNotifyDispatcher();
    settings.Progress = fixDialog_.data();
    // Any finished repair is destroyed before the new one is made.
    repair_.reset();
    repair_ = std::make_unique<TNVLXRepair>(std::move(settings));
    try {
        repair_->FixErrors();
    } catch (const std::exception& e) {
        // A setting the repair reads (the backup folder) could not be read: nothing was
        // deleted, and the page goes on.
        common::ShowGeneralError(e.what());
    }
}

} // namespace lx::scan::ui
