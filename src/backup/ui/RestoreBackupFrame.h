#pragma once
// TframeRestoreBackup: page 8, the registry backups page. Lists the backup files the repair left
// in the backup folder, restores one into the registry or onto the disk, deletes backup files.

#include "backup/BackupFiles.h"
#include "backup/ui/BackupRestoreWork.h"
#include "shell/ui/ParentFrame.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace lx::backup::ui {

inline constexpr int kBackupsPageIndex = 8;

inline constexpr const char* kNothingToRestoreText = "Nothing to restore";
inline constexpr const char* kRestoreQuestionText = "Restore selected backup file?";
inline constexpr const char* kSelectRestoreText =
    "Please select which backup file you wish to restore first";
inline constexpr const char* kNothingToDeleteText = "Nothing to delete";
inline constexpr const char* kSelectDeleteText =
    "Please select the backup file you wish to delete first";
inline constexpr const char* kDeleteQuestionText = "OK to delete this backup file?";
inline constexpr const char* kDeleteCaption = "Delete?";

class TframeRestoreBackup final : public lx::ui::TframeParentFrame {
public:
    explicit TframeRestoreBackup(QWidget* parent = nullptr);
    ~TframeRestoreBackup() override;

    // Not while a restore or a delete runs.
    bool CanLeave() override { return !busy_; }
    bool Busy() const { return busy_; }

    // The sort state every instance of the page shares for the life of the process.
    static backup::TBackupSortState& SortState();

    void FillList();
    void ColumnClick(int column);
    // The buttons' actions. Restore returns at once; the work goes on on a worker thread.
    void RestoreClick();
    void DeleteClick();

    // The rows as shown, top to bottom.
    const std::vector<backup::TBackupRow>& Rows() const { return rows_; }
    const std::string& Folder() const { return folder_; }

    // Runs on the worker thread before each restore (tests hold the work there).
    std::function<void()> BeforeRestoreWork;

    QLabel* cxLabel1 = nullptr;
    QTableWidget* lstRestore = nullptr;
    QPushButton* btnRestore = nullptr;
    QPushButton* btnDelete = nullptr;

private:
    int selectedRow() const;
    std::string pathOf(int row) const;
    void showRows(const std::string& keepSelected = {});
    void updateControls();
    void finishRestore(const std::string& path, RestoreOutcome outcome);

    std::string folder_;
    std::vector<backup::TBackupRow> rows_;
    bool busy_ = false;
    QLabel* lblStatus_ = nullptr;
    std::thread worker_;
};

} // namespace lx::backup::ui
