#pragma once
// TframeRegistryCompact: page 12, "Registry Defrag". Analyses how much the registry hives would
// shrink, shows the result per hive, and compacts them; the lock-out covers the desktop while
// the engine works on its worker thread. After a compaction the time goes to the statistics
// file ("Last Defrag" on the Home page).

#include "defrag/RegistryCompact.h"
#include "shell/ui/ParentFrame.h"

#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace lx::ui {
class QtNotifyDispatcher;
}

namespace lx::defrag::ui {

class TSmoothProgressBar;

inline constexpr int kDefragPageIndex = 12;
inline constexpr int kStartPage = 0;
inline constexpr int kAnalyzePage = 1;
inline constexpr int kResultsPage = 2;

inline constexpr const char* kAnalyzingText = "Analyzing your registry...";
inline constexpr const char* kDefraggingText = "Defragging your registry...";

class TframeRegistryCompact final : public lx::ui::TframeParentFrame, private TCompactProgressView {
public:
    // Reads the hive list (EHiveListError when it cannot be read).
    explicit TframeRegistryCompact(QWidget* parent = nullptr);
    ~TframeRegistryCompact() override;

    bool CanLeave() override;

    // The buttons' actions, as a click runs them. Analyze and Defrag return when the work ended.
    void AnalyzeClick();
    void DefragClick();
    void CancelClick();
    void BackClick();

    TNVRegistryCompact* Compactor() const { return compactor_.get(); }
    // The page's modal wait for the compactor.
    void WaitForCompactor(bool IgnoreCancel);

    // Runs on the user-interface thread at each turn of the wait (tests act there).
    std::function<void()> OnWaitTurn;

    QStackedWidget* JvPageControl1 = nullptr;
    QPushButton* btnAnalyze = nullptr;
    QPushButton* btnCancel1 = nullptr;
    QPushButton* btnDefrag = nullptr;
    QPushButton* RzBitBtn1 = nullptr;
    TSmoothProgressBar* AdvSmoothProgressBar1 = nullptr;
    TSmoothProgressBar* AdvSmoothProgressBar2 = nullptr;
    TSmoothProgressBar* AdvSmoothProgressBar3 = nullptr;
    TSmoothProgressBar* AdvSmoothProgressBar4 = nullptr;
    TSmoothProgressBar* AdvSmoothProgressBar5 = nullptr;
    QLabel* lblBefore = nullptr;
    QLabel* lblAfter = nullptr;
    QTreeWidget* RzListView1 = nullptr;

private:
    // TCompactProgressView
    void PrepareProgress(int maximum) override;
    void ShowProgress(int position, const std::string& text) override;

    QWidget* buildStart();
    QWidget* buildAnalyze();
    QWidget* buildResults();
    TSmoothProgressBar* activeBar() const;
    TSmoothProgressBar* activityBar() const;
    QWidget* lockWindow() const;
    void newCompactor();
    void showResults();

    std::shared_ptr<lx::ui::QtNotifyDispatcher> dispatcher_;
    std::unique_ptr<TNVRegistryCompact> compactor_;
};

} // namespace lx::defrag::ui
