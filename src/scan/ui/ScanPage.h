#pragma once
// TframeScanforRegistryErrors: the scan page. The selection view chooses sections, the progress
// view shows the scanners running strictly one after another, the results view lists what they
// found; Fix Errors starts the repair. The scheduler starts unattended scans through the two
// scheduled entry points.

#include "Common/RegistryCommon.h"
#include "Common/ResultTable.h"
#include "platform/win32/WinTypes.h"
#include "scan/SectionResults.h"
#include "scan/ui/FixErrorDialog.h"
#include "shell/ui/ParentFrame.h"

#include <QPointer>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace lx::scan {
class TNVLXRepair;
}

namespace lx::scan::ui {

class TMarkupLabel;
class TResultsView;
class TScanAnimation;

inline constexpr const char* kScanRunningText =
    "There is another instance of registry scan process currenly running";
inline constexpr const char* kSelectSectionsText =
    "Please select all registry sections you wish to scan, then click on the Start Scan button "
    "to start the scan process";
inline constexpr const char* kNoErrorsText = "No errors found, your Windows registry is clean";
inline constexpr const char* kLeaveScanText =
    "Registry scanner is running. Do you want to stop it?";
inline constexpr const char* kScheduleCompleteTitle = "Schedule Scan Complete";
inline constexpr const char* kSectionScanProgress = "Section Scan Progress";
inline constexpr const char* kSectionEventName = "CM_ENDSEARCH_PROCESS_BLOCKER";
inline constexpr std::uint8_t kInteractivePauseDivisor = 7;
inline constexpr std::uint8_t kScheduledPauseDivisor = 3;

class TframeScanforRegistryErrors final : public lx::ui::TframeParentFrame {
public:
    enum View { Page1 = 0, Page2 = 1, Page3 = 2 };
    enum class Mode { None, Interactive, ScheduledReport, ScheduledRepair };

    explicit TframeScanforRegistryErrors(QWidget* parent = nullptr);
    ~TframeScanforRegistryErrors() override;

    // Buttons and entry points.
    void StartScanClick();
    void StopClick();
    void ScheduledScanReportOnly();
    void ScheduledScanWithRepair();
    void FixErrorsClick();
    bool ScanRunning() const;
    // True while the repair thread runs: it works on the problem list and the display list, so
    // nothing of the page may change them (Back, Start Scan, section and tick clicks, leaving).
    bool RepairRunning() const;
    // True while an unattended scan runs.
    bool ScheduledScanRunning() const { return scheduled_ || scheduledRepair_; }

    // Page operations.
    bool IsScanPage() const override { return true; }
    bool CanLeave() override;
    void SetControlText(QWidget* control, const std::string& text) override;
    void ShowScannedCount(int count) override;
    void ShowCurrentPath(const std::string& path) override;
    void ShowSectionProgress(int percent) override;
    void ItemFound() override;
    void SectionStarted() override;
    void ScanFinished() override;

    // What tests and screenshots look at.
    int CurrentView() const;
    QStackedWidget* Notebook() const { return notebook_; }
    QListWidget* SectionList() const { return lstRegistrySections_; }
    QLabel* RegistryOptions() const { return lblRegistryOptions_; }
    QProgressBar* OverallBar() const { return pgOverallScan_; }
    QProgressBar* SectionBar() const { return pb_curr_section_; }
    QLabel* OverallText() const { return lblOveralScan_; }
    QLabel* PathLabel() const { return PathLabel_; }
    QLabel* TotalLabel() const { return lblTotal_; }
    TMarkupLabel* SectionCaption() const { return lblSectionScan_; }
    QPushButton* StopButton() const { return btnStop_; }
    QPushButton* StartButton() const { return btnStartScan_; }
    QPushButton* SelectAllButton() const { return btnSelectAll_; }
    QPushButton* SelectNoneButton() const { return btnSelectNone_; }
    TScanAnimation* Animation() const { return aniScan_; }
    TResultsView* Results() const { return results_; }
    TfrmFixError* FixDialog() const { return fixDialog_; }
    // The counter value label of a section id, or null.
    QLabel* CounterLabel(int sectionId) const;
    QLabel* CounterCaption(int sectionId) const;
    const DisplayList& Displayed() const { return display_; }
    DisplayList& Displayed() { return display_; }
    const common::ResultTable& ResultTable() const { return resultTable_; }
    const std::string& ScanLogPath() const { return logPath_; }
    bool ResultsToFile() const { return resultsToFile_; }
    Mode LastMode() const { return lastMode_; }
    int FoundCount() const { return foundCount_; }
    // The scheduled entry points hide the results view's selection and fix buttons for good.
    bool FixButtonsHidden() const;

private:
    struct Entry {
        std::uint8_t Section;
        std::shared_ptr<common::TNVLXRegistryCommon> Scanner;
    };

    void buildSelectionView(QWidget* page);
    void buildProgressView(QWidget* page);
    void fillSectionList();
    void onSectionSelected();
    void setAllTicks(bool ticked);

    void start();
    void startScheduled(bool withRepair);
    void showSectionCaption(std::uint8_t section);
    void onSectionDone();
    void endScan();
    void endScheduledScan(Mode mode);
    void clearResults();
    void stopThread();
    void joinStopThread();
    void showView(View view);
    void setCounterCaptionState(std::uint8_t section, int icon, bool bold);
    void clearCounterIcons();
    void backClicked();
    int tickedRows() const;

    // Controls.
    QStackedWidget* notebook_ = nullptr;
    QListWidget* lstRegistrySections_ = nullptr;
    QLabel* lblRegistryOptions_ = nullptr;
    QPushButton* btnSelectAll_ = nullptr;
    QPushButton* btnSelectNone_ = nullptr;
    QPushButton* btnStartScan_ = nullptr;
    TMarkupLabel* lblSectionScan_ = nullptr;
    QProgressBar* pb_curr_section_ = nullptr;
    QProgressBar* pgOverallScan_ = nullptr;
    QLabel* lblOveralScan_ = nullptr;
    QLabel* PathLabel_ = nullptr;
    QLabel* lblTotal_ = nullptr;
    TScanAnimation* aniScan_ = nullptr;
    QPushButton* btnStop_ = nullptr;
    TResultsView* results_ = nullptr;
    QPointer<TfrmFixError> fixDialog_;
    // Per row of the section table: caption (with its icon) and value label.
    std::array<QLabel*, 16> counterIcons_{};
    std::array<QLabel*, 16> counterCaptions_{};
    std::array<QLabel*, 16> counterValues_{};

    // Scan state.
    std::mutex scannersMutex_;
    std::vector<Entry> scanners_;
    bool haveScannerList_ = false;
    int currentIndex_ = -1;
    int foundCount_ = 0;
    int sectionFoundCount_ = 0;
    bool logging_ = false;
    std::string logPath_;
    common::ResultTable resultTable_;
    std::string resultWindowsPath_;
    bool interactive_ = false;
    bool scheduled_ = false;
    bool scheduledRepair_ = false;
    bool resultsToFile_ = false;
    bool stopRequested_ = false;
    bool stopClicked_ = false;
    bool leaving_ = false;
    bool finished_ = false;
    Mode lastMode_ = Mode::None;
    HANDLE sectionDone_ = nullptr;
    // The page is going away: waits give up.
    std::atomic<bool> closing_{false};
    std::thread stopThread_;
    DisplayList display_;
    std::unique_ptr<TNVLXRepair> repair_;
};

} // namespace lx::scan::ui
