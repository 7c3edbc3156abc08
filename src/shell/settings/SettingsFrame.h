#pragma once
// TframeSettings: page 9, "Preferences". Three tabs (General, Exclude List, Schedule) over the
// settings store; "Apply" saves only the tab that shows and then arms the scheduler. The
// exclusion dialogs write their lists themselves. Leaving the page drops what was not applied.

#include "shell/ExclusionList.h"
#include "shell/ui/ParentFrame.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class QTimer;

namespace lx::shell {
class TNVLXSettings;
}

namespace lx::ui {

inline constexpr int kSettingsPageIndex = 9;
enum SettingsTab { kTabGeneral = 0, kTabExcludeList = 1, kTabSchedule = 2 };
enum ScheduleInnerTab { kTabInterval = 0, kTabScanOptions = 1 };

inline constexpr const char* kBackupFolderTitle = "Select Lumivex backup folder";
inline constexpr const char* kMinuteValueText = "Please enter the minute value";
inline constexpr const char* kHourValueText = "Please enter the hour value";
inline constexpr const char* kDailyValueText = "Please enter the Daily time value";
inline constexpr const char* kWeeklyValueText = "Please enter the Weekly time value";
inline constexpr const char* kWeeklyDayText = "Please enter the Weekly Day Name";
inline constexpr const char* kCreateLogFolderText =
    "Log directory does not exists, do you want to create it now";
inline constexpr const char* kLogFolderEmptyText = "Log Folder is empty";
inline constexpr const char* kLogFolderCleanedText = "Log folder content cleaned successfully";

class TframeSettings final : public TframeParentFrame {
public:
    explicit TframeSettings(QWidget* parent = nullptr);

    // Shows an outer tab, as the scheduled results page's Options button asks.
    void ShowTab(int tab);

    // The buttons' actions, as the user triggers them.
    void ApplyClick();
    void BrowseBackupFolderClick();
    void OpenLogFolderClick();
    void ClearLogFolderClick();
    void EditClick(shell::ExclusionKind kind);

    // The log folder, "<application folder>\Logs\".
    static std::string LogFolder();

    // Hooks, set to the real actions; tests replace them.
    // Arms the main window's scheduler after a save.
    std::function<void()> ArmScheduler;
    // Opens one exclusion dialog modally; true on OK.
    std::function<bool(shell::ExclusionKind)> OpenExclusionDialog;
    // The folder dialog over the machine's drives: the folder chosen, or nothing.
    std::function<std::optional<std::string>(const std::string& start)> ChooseFolder;
    // Opens a folder in the shell with the verb "explore".
    std::function<void(const std::string& folder)> ExploreFolder;

    QTabWidget* pgSettings = nullptr;
    QPushButton* btnApply = nullptr;
    // General
    QCheckBox* chkLoadatWindows = nullptr;
    QCheckBox* chkSytemTray = nullptr;
    QCheckBox* chkSplash = nullptr;
    QCheckBox* chkTipoftheDay = nullptr;
    QCheckBox* chkLog = nullptr;
    QCheckBox* chkSysTrayNotifications = nullptr;
    QLineEdit* txtBackupFolder = nullptr;
    QPushButton* btnBrowseBackupFolder = nullptr;
    QPushButton* btnOpenLogFolder = nullptr;
    QPushButton* btnClearLogFolder = nullptr;
    // Exclude List
    QPushButton* btnEditDrives = nullptr;
    QPushButton* btnEditFolders = nullptr;
    QPushButton* btnEditKeys = nullptr;
    // Schedule
    QTabWidget* pgSchedule = nullptr;
    QCheckBox* chkEnableSchedule = nullptr;
    QGroupBox* grpInterval = nullptr;
    QRadioButton* rbMinutes = nullptr;
    QSpinBox* spMinute = nullptr;
    QRadioButton* rbHourly = nullptr;
    QSpinBox* spHourly = nullptr;
    QRadioButton* rbDaily = nullptr;
    QTimeEdit* txtDaily = nullptr;
    QRadioButton* rbWeekly = nullptr;
    QTimeEdit* txtWeekly = nullptr;
    std::array<QCheckBox*, 7> chkWeekDay{}; // "Mon." ... "Sun."
    QRadioButton* rbWindowsStartup = nullptr;
    QLineEdit* txtNextRun = nullptr;
    QGroupBox* grpSections = nullptr;
    QListWidget* lstRegScan = nullptr;
    QGroupBox* grpAction = nullptr;
    QRadioButton* rbScanOnly = nullptr;
    QRadioButton* rbScanandFixErrors = nullptr;
    QTimer* tmNextRun = nullptr;

private:
    QWidget* buildGeneral();
    QWidget* buildExcludeList();
    QWidget* buildSchedule();
    QWidget* buildInterval();
    QWidget* buildScanOptions();
    void connectEdits();

    void loadControls();
    void enableScheduleRule();
    void scheduleControlRule(QRadioButton* clicked);
    void spinChanged();
    void editMade();
    void showNextRun();

    // Saves the tab shown; false when a check stopped it (its message was shown).
    bool save(shell::TNVLXSettings& settings);
    bool saveGeneral(shell::TNVLXSettings& settings);
    bool saveSchedule(shell::TNVLXSettings& settings);
    bool refuse(const char* text, QWidget* focus);

    std::array<QRadioButton*, 5> scheduleRadios() const;
    std::vector<std::string> tickedSections() const;

    bool loading_ = false;
};

} // namespace lx::ui
