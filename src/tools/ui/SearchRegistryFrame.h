#pragma once
// TframeSearchRegistry: page 1, "Registry Locator". Finds keys, value names and data holding a
// text in the ticked roots while the walk goes on, and acts on a found row: open it in the
// registry editor, delete its key (after a backup), or look its text up on the web.

#include "shell/ui/ParentFrame.h"
#include "tools/RegistrySearch.h"
#include "tools/WebSearch.h"

#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;

namespace lx::tools::ui {

class SearchResultModel;

inline constexpr int kSearchPageIndex = 1;
inline constexpr const char* kSearchMissingText =
    "Please enter your search terms, select where you wish to search\r\nthen click on the "
    "Search button to start the search process";

class TframeSearchRegistry final : public lx::ui::TframeParentFrame {
public:
    explicit TframeSearchRegistry(QWidget* parent = nullptr);
    ~TframeSearchRegistry() override;

    // The page operations it gives behaviour to.
    void ShowScannedCount(int count) override;
    void ShowCurrentPath(const std::string& path) override;
    void ItemFound() override;
    void ScanFinished() override;
    bool WantsWalkStarted() const override { return false; }

    void SearchReg();
    void StopClick();
    bool Searching() const { return searching_; }
    // The right click on a cell; false when it hit no cell (no menu).
    bool PrepareMenu(int row, int column);
    void OpenInEditorClick();
    void DeleteKeyClick();
    void WebSearchClick(WebMenu menu, int tag);
    const std::string& WebText() const { return webText_; }
    SearchResultModel& Results() { return *model_; }
    void SelectRow(int row);
    // Shows the rows found since the last batch.
    void FlushRows();

    QLineEdit* txtToSearch = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnStop = nullptr;
    QListWidget* chkSearchReg = nullptr;
    QListWidget* chkSearchOpt = nullptr;
    QTableView* lv_result = nullptr;
    QLabel* spSearchPane = nullptr;
    QLabel* lblOveralScan = nullptr;
    QMenu* PMenu = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuDelete = nullptr;
    QMenu* mnuWeb = nullptr;

private:
    void setIdle(bool idle);
    void showCount();
    int selectedRow() const;
    bool ticked(QListWidget* list, int row) const;

    SearchResultModel* model_ = nullptr;
    QTimer* batchTimer_ = nullptr;
    std::shared_ptr<TNVLXRegistrySearch> search_;
    bool searching_ = false;
    // Searches started whose scan-finished notice has not arrived yet.
    int pendingFinishes_ = 0;
    std::string webText_;
};

} // namespace lx::tools::ui
