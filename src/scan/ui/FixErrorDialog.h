#pragma once
// TfrmFixError: the fix dialog. Shows the repair's progress in two bars and ends with the offer
// to restart Windows.

#include "scan/RepairProgress.h"

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace lx::scan::ui {

inline constexpr const char* kFixDialogCaption = "Fixing Error";
inline constexpr const char* kFixDialogFirstTitle = "Fixing error for section";

class TfrmFixError final : public QDialog, public TRepairProgress {
public:
    explicit TfrmFixError(QWidget* parent);

    // TRepairProgress
    void BeginRepair(int overallMax) override;
    void SetTitle(const std::string& title) override;
    void SetOverall(int position, int sectionMax) override;
    void SetSectionPosition(int problemIndex) override;
    void EndRepair(const TRepairTally& tally) override;

    // Runs after the end state is shown (the page clears its results).
    std::function<void()> OnEnd;
    // Yes: ends the program and restarts Windows. Replaceable for tests.
    std::function<void()> Restart;

    QLabel* Title() const { return lblTitle_; }
    QProgressBar* SectionBar() const { return pgCurrentSection_; }
    QProgressBar* OverallBar() const { return pgOverall_; }
    QLabel* OverallLabel() const { return lblOverall_; }
    QPushButton* YesButton() const { return btnYes_; }
    QPushButton* NoButton() const { return btnNo_; }
    bool InEndState() const { return endState_; }

private:
    QLabel* lblTitle_;
    QProgressBar* pgCurrentSection_;
    QLabel* lblOverall_;
    QProgressBar* pgOverall_;
    QPushButton* btnYes_;
    QPushButton* btnNo_;
    int overallMax_ = 0;
    int sectionMax_ = 0;
    int sectionDone_ = 0;
    int position_ = 0;
    bool endState_ = false;
};

} // namespace lx::scan::ui
