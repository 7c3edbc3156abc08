#pragma once
// TframeRegistryMonitor: page 5, "Registry Monitor". The user adds and removes the watched keys
// ("regmonitor.dat"), reads the recorded changes, filters them by key and clears them.

#include "platform/win32/WinTypes.h"
#include "shell/ui/ParentFrame.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTimer;

namespace lx::tools::ui {

inline constexpr int kMonitorPageIndex = 5;
inline constexpr const char* kNoKeysText =
    "In order to usr Registry Monitor, you must add keys to be tracked";
inline constexpr const char* kIncludeSubKeysText = "Include the selected key sub-keys?";
inline constexpr const char* kRootWarningText =
    "\r\nATTENTION! You have selected a root key! \r\nIt can take some minutes (hours) to "
    "initialize the monitoring!";
inline constexpr const char* kRemoveKeyText = "Remove selected key?";
inline constexpr const char* kClearLogText =
    "Are you sure you want to clear log for selected item?";

class TframeRegistryMonitor final : public lx::ui::TframeParentFrame {
public:
    explicit TframeRegistryMonitor(QWidget* parent = nullptr);
    ~TframeRegistryMonitor() override;

    // The main window hands each change batch to the page shown.
    void ShowChangeBatch(const std::vector<std::string>& batch);

    void AddClick();
    void RemoveClick();
    void ClearLogClick();
    void StopClick();
    void KeysClicked();
    void RowDoubleClicked(int row);
    // The watched keys as listed (without "All Keys").
    std::vector<std::string> Keys() const;
    // Log position of each row's record.
    const std::vector<std::size_t>& RowPositions() const { return rowPositions_; }

    // The picker of "&Add" (the registry path picker; tests replace it).
    std::function<std::optional<std::string>(QWidget*)> PickPath;
    // Restarts the monitor after the key list changed (the main window's service).
    std::function<void()> RestartMonitor;

    QListWidget* lstKeys = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnStop = nullptr;
    QTableWidget* lv_results = nullptr;
    QGroupBox* grpAdding = nullptr;
    QLabel* lblAdding = nullptr;
    QTimer* tmrHint = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void addRecords(const std::vector<std::string>& lines, std::size_t firstPosition);
    void addKey(const std::string& path, bool topLevel, HKEY root);
    void saveKeys();
    void setButtons(bool enabled);

    std::vector<std::size_t> rowPositions_;
    bool abort_ = false;
};

} // namespace lx::tools::ui
