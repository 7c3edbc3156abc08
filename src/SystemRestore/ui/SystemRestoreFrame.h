#pragma once
// TframeSystemRestore: page 11, the machine's System Restore points. Lists them, creates one
// with a description the user types, deletes one or all, and restores one, which ends with the
// machine's restart. Everything runs on the user-interface thread; while a call runs the page is
// busy and may not be left.

#include "SystemRestore/LXSystemRestore.h"
#include "shell/ui/ParentFrame.h"

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

namespace lx::systemrestore::ui {

inline constexpr int kSystemRestorePageIndex = 11;

inline constexpr const char* kNoPrivilegesText =
    "You do not have the proper privileges level to manage Windows System Restore.";
inline constexpr const char* kEnumeratingText = "Enumerating restore points...";
inline constexpr const char* kEnumeratingCountText = "Enumerating restore points (%1 found)...";
inline constexpr const char* kCreatingText = "Creating new restore point...";
inline constexpr const char* kCreateCaption = "Create new restore point";
inline constexpr const char* kCreatePrompt = "Enter restore point description:";
inline constexpr const char* kRestoreQuestionText =
    "Restoring previous Windows state will reboot your computer. Proceed?";
inline constexpr const char* kRestoringText = "Restoring system...";
inline constexpr const char* kDeleteQuestionText = "Delete selected restore point?";
inline constexpr const char* kRemovingText = "Removing restore point...";
inline constexpr const char* kClearQuestionText = "Clear all restore points?";
inline constexpr const char* kClearingText = "Clear all restore points...";

enum RestorePointColumn { kColSequence = 0, kColDate = 1, kColType = 2, kColDescription = 3 };

class TframeSystemRestore final : public lx::ui::TframeParentFrame {
public:
    explicit TframeSystemRestore(QWidget* parent = nullptr);
    ~TframeSystemRestore() override;

    bool CanLeave() override { return !busy_; }
    bool Busy() const { return busy_; }

    void Refresh();
    void CreateClick();
    void RestoreClick();
    void DeleteClick();
    void ClearClick();

    const TNVLXSystemRestore& Client() const { return *client_; }

    // How long Create waits before it lists the points again (tests shorten it).
    int RefreshDelayMs = 3000;
    // Ends the program once the machine restarts after a restore (tests watch it instead).
    std::function<void()> EndProgram;

    QTableWidget* lvPoints = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnCreate = nullptr;
    QPushButton* btnRestore = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClear = nullptr;
    QTimer* tmStartup = nullptr;

private:
    void enterBusy(const QString& status);
    void enterIdle();
    void updateButtons();
    int selectedRow() const;
    void showError(const std::exception& error);
    void status(const QString& text);

    std::unique_ptr<TNVLXSystemRestore> client_;
    bool busy_ = false;
};

} // namespace lx::systemrestore::ui
