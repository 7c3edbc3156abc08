#pragma once
// TframeWindowsStartupManger: page 4, "Windows Startup Manager". Lists what Windows starts at
// log-on (built by TNVLXStartupInfo on its own thread; rows appear when it has finished) and
// enables, disables, removes and adds entries and shows a program's file properties.

#include "manager/StartupInfo.h"
#include "shell/ui/ParentFrame.h"

#include <string>
#include <vector>

class QAction;
class QMenu;
class QPushButton;
class QTableWidget;

namespace lx::manager::ui {

inline constexpr int kStartupPageIndex = 4;
inline constexpr const char* kDisableQuestion = "Disable selected Windows startup program?";
inline constexpr const char* kEnableQuestion = "Enable selected Windows startup program?";
inline constexpr const char* kRemoveQuestion = "Remove selected Windows startup program?";

// Columns of lstStartupProgram.
enum StartupColumn { kColIcon, kColStatus, kColName, kColPlatform, kColCommand, kColLocation };

class TframeWindowsStartupManger final : public lx::ui::TframeParentFrame,
                                         public StartupRecordSink {
public:
    explicit TframeWindowsStartupManger(QWidget* parent = nullptr);
    ~TframeWindowsStartupManger() override;

    void AddStartupRecord(const file_reg_info& record) override;
    void ScanFinished() override;
    bool WantsWalkStarted() const override { return false; }

    // Clears the records and rows and starts a new enumeration.
    void Refresh();
    bool Enumerating() const { return running_ > 0; }
    void SelectionChanged();
    void DisableClick();
    void EnableClick();
    void RemoveClick();
    void AddClick();
    void PropertiesClick();
    void RowDoubleClicked(int row);
    void SortByColumn(int column);
    // The record behind a row (rows remember their record's position).
    const file_reg_info& RowRecord(int row) const;
    const std::vector<file_reg_info>& Records() const { return records_; }

    // The "Add Program" dialog's run (tests fill and answer it).
    std::function<void(class TfrmAddStartupProgram&)> RunAddDialog;
    // The properties dialog's run (tests look at it instead of waiting for the user).
    std::function<void(class TfrmFileProperties&)> RunPropertiesDialog;

    QTableWidget* lstStartupProgram = nullptr;
    QPushButton* btnStartupItem = nullptr;
    QPushButton* btnRefresh = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* mnuEnable = nullptr;
    QAction* mnuDisable = nullptr;
    QAction* mnuAdd = nullptr;
    QAction* mnuRemove = nullptr;
    QAction* mnuProperties = nullptr;
    QPushButton* btnEnable = nullptr;
    QPushButton* btnDisable = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnProperties = nullptr;

private:
    void buildRows();
    int selectedRow() const;
    // The status cell and the record after a move.
    void showStatus(int row);

    std::vector<file_reg_info> records_;
    int running_ = 0;
    int sortColumn_ = -1;
    bool descending_ = false;
};

} // namespace lx::manager::ui
