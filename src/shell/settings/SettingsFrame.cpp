/*
 * Builds the Preferences page: an outer tab widget (General, Exclude List, Schedule, where
 * Schedule nests Interval and Scheduled Scan Options) above an Apply button. The build helpers
 * create every control and store it in the public member pointers, which the page's load, enable
 * and save logic then reads. The constructor also sets the default hooks (arming the scheduler,
 * opening exclusion dialogs, choosing and exploring folders) and a one-second timer that refreshes
 * the next-run text. Its closing steps must keep their order: loadControls fills the controls
 * before connectEdits attaches any handlers, so loading never enables Apply.
 */
#include "shell/settings/SettingsFrame.h"

#include "Common/ScanSectionTable.h"
#include "platform/win32/SystemApi.h"
#include "shell/settings/DriveExcludeDialog.h"
#include "shell/settings/EntryExcludeDialog.h"
#include "shell/settings/MachineFolderDialog.h"
#include "shell/ui/ActiveFrame.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/PageStyle.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace lx::ui {

namespace {

// The stylesheet is set on the page and cascades to all child widgets. Its last rule selects by
// object name, so only labels named lblExcludeText get the smaller font.
constexpr const char* kPageStyle =
    "QTabWidget::pane { border: 1px solid #9cc7e8; border-radius: 6px; background: white;"
    " top: -1px; }"
    "QTabBar::tab { font: bold 8pt 'DejaVu Sans'; color: #104876; padding: 4px 14px;"
    " border: 1px solid #9cc7e8; border-bottom: none; border-top-left-radius: 5px;"
    " border-top-right-radius: 5px; background: qlineargradient(x1:0,y1:0,x2:0,y2:1,"
    " stop:0 #fbfdff, stop:1 #dcecf9); margin-right: 2px; }"
    "QTabBar::tab:selected { background: white; color: #d9780a; }"
    "QGroupBox { font: bold 8pt 'DejaVu Sans'; color: #104876; border: 1px solid #c9dff1;"
    " border-radius: 5px; margin-top: 8px; padding-top: 4px; }"
    "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }"
    "QGroupBox:disabled { color: #9fb3c4; }"
    "QCheckBox, QRadioButton, QLabel, QLineEdit, QSpinBox, QTimeEdit, QListWidget"
    " { font: 8pt 'DejaVu Sans'; color: #1d3b57; }"
    "QLabel#lblExcludeText { font: 7pt 'DejaVu Sans'; }";

// QString::arg fills %1 and %2. For the drives group this gives "...Edit' button to start
// selecting drives to exclude..." and "...containing any of the selected drives, will...".
constexpr const char* kExcludeTextPattern =
    "Click on the 'Edit' button to start %1 to exclude during Windows registry scan operations. "
    "Any Windows registry entry scanned during the Windows registry scan operations containing "
    "any of the %2, will be automatically excluded from the scan results.";

// The object names set by these helpers are what the stylesheet's #name selectors match.
QCheckBox* checkBox(const char* name, const char* caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QRadioButton* radio(const char* name, const char* caption, QWidget* parent) {
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(name);
    return button;
}

// Each button gets its own stylesheet: the action style when action is true, otherwise the quiet
// style.
QPushButton* button(const char* name, const char* caption, QWidget* parent, bool action) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setStyleSheet(action ? kActionButtonStyle : kQuietButtonStyle);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QSpinBox* spinBox(const char* name, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    // The range allows 0, but saving refuses a value below 1 for the chosen interval.
    // scheduleControlRule raises the minimum to 1 when its radio is clicked.
    spin->setRange(0, 10000);
    spin->setFixedWidth(80);
    return spin;
}

QTimeEdit* timeBox(const char* name, QWidget* parent) {
    auto* box = new QTimeEdit(parent);
    box->setObjectName(name);
    // Hours and minutes only. The save logic writes times back in the same "HH:mm" format.
    box->setDisplayFormat("HH:mm");
    box->setFixedWidth(80);
    return box;
}

} // namespace

TframeSettings::TframeSettings(QWidget* parent)
    : TframeParentFrame("frameSettings", "Preferences", parent) {
    setStyleSheet(kPageStyle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(6);
    // The tab order must match the SettingsTab enum (General 0, Exclude List 1, Schedule 2),
    // because save, spinChanged and ShowTab all switch on these indices.
    pgSettings = new QTabWidget(this);
    pgSettings->setObjectName("pgSettings");
    pgSettings->addTab(buildGeneral(), "General");
    pgSettings->addTab(buildExcludeList(), "Exclude List");
    pgSettings->addTab(buildSchedule(), "Schedule");
    layout->addWidget(pgSettings, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnApply = button("btnApply", "Apply", this, true);
    btnApply->setMinimumWidth(90);
    bottom->addWidget(btnApply);
    layout->addLayout(bottom);

    // Captures nothing and finds the host when called. It does nothing if the host is not a
    // TfrmMain.
    ArmScheduler = [] {
        if (auto* main = dynamic_cast<TfrmMain*>(TNVLXActiveFrame::Host()))
            main->ArmScheduler();
    };
    // Drive and Folder open their own dialogs. Key, and any other value, fall through to the
    // registry exclusion dialog. The result is the dialog's bool.
    OpenExclusionDialog = [this](shell::ExclusionKind kind) {
        switch (kind) {
        case shell::ExclusionKind::Drive:
            return TfrmDriveExclude::Execute(this);
        case shell::ExclusionKind::Folder:
            return TfrmFolderExcluded::Execute(this);
        case shell::ExclusionKind::Key:
            break;
        }
        return TfrmRegExclude::Execute(this);
    };
    ChooseFolder = [this](const std::string& start) {
        return MachineFolderDialog::Choose(this, kBackupFolderTitle, start);
    };
    // The result of ShellExecuteA is ignored, so a failure to open the folder is silent.
    ExploreFolder = [](const std::string& folder) {
        ShellExecuteA(nullptr, "explore", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    };

    tmNextRun = new QTimer(this);
    tmNextRun->setObjectName("tmNextRun");
    // Every 1000 ms, showNextRun rereads the next-run text from the stat file, so a change made by
    // the scheduler appears within about a second.
    tmNextRun->setInterval(1000);
    connect(tmNextRun, &QTimer::timeout, this, [this] { showNextRun(); });

    // Creation: the first tabs, the controls from the store, Apply as the schedule rule says.
    pgSettings->setCurrentIndex(kTabGeneral);
    pgSchedule->setCurrentIndex(kTabInterval);
    // With schedule off, enableScheduleRule re-enables Apply. It stays disabled only when the
    // schedule is on and no interval radio is checked.
    loadControls();
    btnApply->setEnabled(false);
    enableScheduleRule();
    // Connected only after loading, so filling the controls fires no edit handlers.
    connectEdits();
    showNextRun();
    tmNextRun->start();
}

QWidget* TframeSettings::buildGeneral() {
    auto* tab = new QWidget;
    tab->setObjectName("tabGeneral");
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(4);
    chkLoadatWindows = checkBox("chkLoadatWindows", "Load Lumivex on Windows startup", tab);
    chkSytemTray = checkBox("chkSytemTray", "Start Lumivex in system tray", tab);
    chkSplash = checkBox("chkSplash", "Show splash screen on startup", tab);
    chkTipoftheDay = checkBox("chkTipoftheDay", "Show Tips of The Day on program startup", tab);
    chkLog = checkBox("chkLog", "Log all Windows registry scan and clean activities", tab);
    chkSysTrayNotifications =
        checkBox("chkSysTrayNotifications", "Disable system tray notifications", tab);
    // The hidden boxes are still added to the layout, so connectEdits, loadControls and
    // saveGeneral treat all six alike.
    for (QCheckBox* box : {chkLoadatWindows, chkSytemTray, chkSplash, chkTipoftheDay, chkLog,
                           chkSysTrayNotifications})
        layout->addWidget(box);
    // Loaded and saved like the others, never shown.
    chkSplash->setVisible(false);
    chkTipoftheDay->setVisible(false);

    auto* backup = new QGroupBox("Backup Folder", tab);
    backup->setObjectName("grpBackupFolder");
    auto* backupRow = new QHBoxLayout(backup);
    txtBackupFolder = new QLineEdit(backup);
    txtBackupFolder->setObjectName("txtBackupFolder");
    btnBrowseBackupFolder = button("btnBrowseBackupFolder", "...", backup, false);
    btnBrowseBackupFolder->setToolTip(kBackupFolderTitle);
    backupRow->addWidget(txtBackupFolder, 1);
    backupRow->addWidget(btnBrowseBackupFolder);
    layout->addWidget(backup);

    // "&&" shows as one ampersand.
    auto* log = new QGroupBox("Registry Scan && Repair Log", tab);
    log->setObjectName("grpLog");
    auto* logRow = new QHBoxLayout(log);
    btnOpenLogFolder = button("btnOpenLogFolder", "Open Log Folder", log, false);
    btnClearLogFolder = button("btnClearLogFolder", "Clear Log Folder", log, false);
    logRow->addWidget(btnOpenLogFolder);
    logRow->addWidget(btnClearLogFolder);
    logRow->addStretch(1);
    layout->addWidget(log);
    layout->addStretch(1);
    return tab;
}

QWidget* TframeSettings::buildExcludeList() {
    auto* tab = new QWidget;
    tab->setObjectName("tabExcludeList");
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(10, 4, 10, 6);
    layout->setSpacing(2);
    // One table row per exclusion kind. The edit field points at the member that receives the
    // created button, so the connects below see non-null pointers.
    struct Group {
        const char* title;
        const char* start;
        const char* matched;
        const char* buttonName;
        QPushButton** edit;
    };
    const Group groups[] = {
        {"Excluded Drives", "selecting drives", "selected drives", "btnEditDrives", &btnEditDrives},
        {"Excluded Files and Folders", "adding files and folders", "added files and folders",
         "btnEditFolders", &btnEditFolders},
        {"Excluded Registry Paths", "adding registry keys", "added registry keys", "btnEditKeys",
         &btnEditKeys},
    };
    for (const Group& g : groups) {
        auto* box = new QGroupBox(g.title, tab);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(8, 4, 8, 4);
        // The two-argument arg replaces %1 with start and %2 with matched.
        auto* text = new QLabel(QString(kExcludeTextPattern).arg(g.start, g.matched), box);
        text->setObjectName("lblExcludeText");
        text->setWordWrap(true);
        row->addWidget(text, 1);
        *g.edit = button(g.buttonName, "Edit", box, true);
        row->addWidget(*g.edit, 0, Qt::AlignVCenter);
        layout->addWidget(box);
    }
    // Each Edit button passes its kind to EditClick, which opens the matching dialog through the
    // OpenExclusionDialog hook.
    connect(btnEditDrives, &QPushButton::clicked, this,
            [this] { EditClick(shell::ExclusionKind::Drive); });
    connect(btnEditFolders, &QPushButton::clicked, this,
            [this] { EditClick(shell::ExclusionKind::Folder); });
    connect(btnEditKeys, &QPushButton::clicked, this,
            [this] { EditClick(shell::ExclusionKind::Key); });
    return tab;
}

QWidget* TframeSettings::buildSchedule() {
    auto* tab = new QWidget;
    tab->setObjectName("tabSchedule");
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(6, 6, 6, 6);
    pgSchedule = new QTabWidget(tab);
    pgSchedule->setObjectName("pgSchedule");
    // The inner tab order must match ScheduleInnerTab (Interval 0, Scan Options 1), which the
    // constructor uses to pick the first inner tab.
    pgSchedule->addTab(buildInterval(), "Interval");
    pgSchedule->addTab(buildScanOptions(), "Scheduled Scan Options");
    layout->addWidget(pgSchedule);
    return tab;
}

QWidget* TframeSettings::buildInterval() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    chkEnableSchedule = checkBox("chkEnableSchedule", "Enable Schedule", tab);
    layout->addWidget(chkEnableSchedule);
    grpInterval = new QGroupBox("Schedule Interval", tab);
    grpInterval->setObjectName("grpInterval");
    auto* grid = new QGridLayout(grpInterval);
    grid->setContentsMargins(8, 2, 8, 4);
    grid->setVerticalSpacing(2);
    rbMinutes = radio("rbMinutes", "Minutes:", grpInterval);
    spMinute = spinBox("spMinute", grpInterval);
    rbHourly = radio("rbHourly", "Hourly", grpInterval);
    spHourly = spinBox("spHourly", grpInterval);
    rbDaily = radio("rbDaily", "Daily at", grpInterval);
    txtDaily = timeBox("txtDaily", grpInterval);
    rbWeekly = radio("rbWeekly", "Weekly", grpInterval);
    txtWeekly = timeBox("txtWeekly", grpInterval);
    rbWindowsStartup = radio("rbWindowsStartup", "On Windows Startup", grpInterval);
    // Grid rows: row 0 holds Minutes and Hourly, row 1 holds Daily and Windows Startup (which
    // spans columns 2 and 3), row 2 holds Weekly, and row 3 holds the day boxes across four
    // columns. Column 4 stretches and pushes everything left.
    grid->addWidget(rbMinutes, 0, 0);
    grid->addWidget(spMinute, 0, 1);
    grid->addWidget(rbHourly, 0, 2);
    grid->addWidget(spHourly, 0, 3);
    grid->addWidget(rbDaily, 1, 0);
    grid->addWidget(txtDaily, 1, 1);
    grid->addWidget(rbWindowsStartup, 1, 2, 1, 2);
    grid->addWidget(rbWeekly, 2, 0);
    grid->addWidget(txtWeekly, 2, 1);
    auto* days = new QHBoxLayout;
    const char* dayNames[] = {"Mon.", "Tue.", "Wed.", "Thu.", "Fri.", "Sat.", "Sun."};
    const char* dayObjects[] = {"chkMon", "chkTue", "chkWed", "chkThu",
                                "chkFri", "chkSat", "chkSun"};
    // Index 0 is Mon. and index 6 is Sun. The load and save logic maps stored day numbers 1 to 7
    // to index day-1, so day 1 is Monday.
    for (int d = 0; d < 7; ++d) {
        chkWeekDay[static_cast<std::size_t>(d)] = checkBox(dayObjects[d], dayNames[d], grpInterval);
        days->addWidget(chkWeekDay[static_cast<std::size_t>(d)]);
    }
    days->addStretch(1);
    grid->addLayout(days, 3, 0, 1, 4);
    grid->setHorizontalSpacing(10);
    grid->setColumnStretch(4, 1);
    layout->addWidget(grpInterval);
    auto* next = new QHBoxLayout;
    next->addWidget(new QLabel("Next Run:", tab));
    txtNextRun = new QLineEdit(tab);
    txtNextRun->setObjectName("txtNextRun");
    // Read-only because showNextRun overwrites it from the stat file every second.
    txtNextRun->setReadOnly(true);
    next->addWidget(txtNextRun, 1);
    layout->addLayout(next);
    layout->addStretch(1);
    return tab;
}

QWidget* TframeSettings::buildScanOptions() {
    auto* tab = new QWidget;
    auto* layout = new QHBoxLayout(tab);
    layout->setContentsMargins(8, 4, 8, 4);
    grpSections = new QGroupBox("Sections to Scan", tab);
    grpSections->setObjectName("grpSections");
    auto* sections = new QVBoxLayout(grpSections);
    sections->setContentsMargins(6, 4, 6, 4);
    lstRegScan = new QListWidget(grpSections);
    lstRegScan->setObjectName("lstRegScan");
    // Top-to-bottom flow with wrapping lays the items out in columns, and Adjust reflows them when
    // the list is resized.
    lstRegScan->setFlow(QListView::TopToBottom);
    lstRegScan->setWrapping(true);
    lstRegScan->setResizeMode(QListView::Adjust);
    lstRegScan->setSpacing(0);
    // One checkable item per scan section row. The caption text is also the value stored and
    // matched in the settings, so changing a caption breaks the match with sections already saved.
    for (const auto& row : common::kScanSectionRows) {
        auto* item = new QListWidgetItem(
            QString::fromUtf8(row.ListCaption.data(), static_cast<int>(row.ListCaption.size())),
            lstRegScan);
        // The flags omit ItemIsEditable, so captions cannot be edited while checking stays
        // possible.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    sections->addWidget(lstRegScan);
    layout->addWidget(grpSections, 1);
    grpAction = new QGroupBox("Action", tab);
    grpAction->setObjectName("grpAction");
    auto* action = new QVBoxLayout(grpAction);
    // Both radios share one parent group box, so Qt's auto-exclusivity lets only one be checked.
    rbScanOnly = radio("rbScanOnly", "Scan Only", grpAction);
    rbScanandFixErrors = radio("rbScanandFixErrors", "Scan and Fix Errors", grpAction);
    action->addWidget(rbScanOnly);
    action->addWidget(rbScanandFixErrors);
    action->addStretch(1);
    layout->addWidget(grpAction);
    return tab;
}

void TframeSettings::ShowTab(int tab) {
    // tab is expected to be a SettingsTab value.
    pgSettings->setCurrentIndex(tab);
}

} // namespace lx::ui
