// The settings page's behaviour: loading the controls, the enable rules, saving the tab shown
// and the log folder buttons.

#include "Common/PromptService.h"
#include "Common/ScanSectionTable.h"
#include "Common/SharedAppFolder.h"
#include "Common/SharedBackupFolder.h"
#include "Common/SharedFolders.h"
#include "Common/StatKeys.h"
#include "platform/registry/TRegistry.h"
#include "platform/win32/FileApi.h"
#include "shell/BackupFolderSave.h"
#include "shell/FolderCheck.h"
#include "shell/SafeSettings.h"
#include "shell/ScheduleTimeText.h"
#include "shell/settings/SettingsFrame.h"
#include "shell/settings/SettingsStore.h"
#include "shell/ui/AnsiText.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>

namespace lx::ui {

namespace {

using shell::TNVLXSettings;

// The stored text is turned into seconds and added to 00:00. A missing or unparsable value gives
// 00:00, which afterMidnight treats as no time entered.
QTime timeOf(const std::string& text) {
    const auto seconds = shell::ConvertTimeText(text);
    return QTime(0, 0).addSecs(seconds.value_or(0));
}

// read is a pointer to a TNVLXSettings getter. A value that IntervalValue cannot parse becomes 0.
int intervalOf(const TNVLXSettings& s, std::string (TNVLXSettings::*read)() const) {
    return shell::IntervalValue(shell::IntervalOrDefault(s, read)).value_or(0);
}

// Strictly later than 00:00. A time of exactly 00:00 counts as empty, so saving refuses it for
// Daily or Weekly.
bool afterMidnight(const QTimeEdit* box) {
    return box->time() > QTime(0, 0);
}

std::string timeText(const QTimeEdit* box) {
    return box->time().toString("HH:mm").toStdString();
}

// True only for an existing directory. A missing path or a plain file of that name gives false.
bool folderExists(const std::string& folder) {
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The application folder is ensured first because the log folder sits inside it.
// CreateDirectoryA's result is ignored, and existence is rechecked instead, so a folder that
// already existed also counts as success.
bool makeLogFolder(const std::string& folder) {
    common::EnsureApplicationFolder();
    CreateDirectoryA(folder.c_str(), nullptr);
    return folderExists(folder);
}

} // namespace

std::string TframeSettings::LogFolder() {
    // Ends with a backslash, so callers append "*.*" or a file name directly.
    return common::ApplicationFile("Logs") + "\\";
}

// Also used by enableScheduleRule to see whether any interval is chosen.
std::array<QRadioButton*, 5> TframeSettings::scheduleRadios() const {
    return {rbMinutes, rbHourly, rbDaily, rbWeekly, rbWindowsStartup};
}

void TframeSettings::connectEdits() {
    for (QCheckBox* box : {chkLoadatWindows, chkSytemTray, chkSplash, chkTipoftheDay, chkLog,
                           chkSysTrayNotifications})
        connect(box, &QCheckBox::clicked, this, [this] { editMade(); });
    // Without this a changed week day could not be applied on its own.
    for (QCheckBox* box : chkWeekDay)
        connect(box, &QCheckBox::clicked, this, [this] { editMade(); });
    // textEdited ignores programmatic setText. For that reason BrowseBackupFolderClick calls
    // editMade itself.
    connect(txtBackupFolder, &QLineEdit::textEdited, this, [this] { editMade(); });
    connect(btnBrowseBackupFolder, &QPushButton::clicked, this,
            [this] { BrowseBackupFolderClick(); });
    connect(btnOpenLogFolder, &QPushButton::clicked, this, [this] { OpenLogFolderClick(); });
    connect(btnClearLogFolder, &QPushButton::clicked, this, [this] { ClearLogFolderClick(); });
    for (QRadioButton* r : {rbScanOnly, rbScanandFixErrors})
        connect(r, &QRadioButton::clicked, this, [this] { editMade(); });
    for (QRadioButton* r : scheduleRadios())
        connect(r, &QRadioButton::clicked, this, [this, r] { scheduleControlRule(r); });
    for (QTimeEdit* t : {txtDaily, txtWeekly})
        connect(t, &QTimeEdit::timeChanged, this, [this] {
            if (!loading_)
                scheduleControlRule(nullptr);
        });
    for (QSpinBox* s : {spMinute, spHourly})
        connect(s, &QSpinBox::valueChanged, this, [this] { spinChanged(); });
    connect(chkEnableSchedule, &QCheckBox::clicked, this, [this] { enableScheduleRule(); });
    // Ticking an item fires itemChanged. Pressing an item also enables Apply, even if it does not
    // change its state.
    connect(lstRegScan, &QListWidget::itemPressed, this, [this] { editMade(); });
    connect(lstRegScan, &QListWidget::itemChanged, this, [this] { editMade(); });
    // Re-syncs the section list's enabled state with "Enable Schedule" whenever the inner tab
    // switches.
    connect(pgSchedule, &QTabWidget::currentChanged, this,
            [this] { lstRegScan->setEnabled(chkEnableSchedule->isChecked()); });
    connect(btnApply, &QPushButton::clicked, this, [this] { ApplyClick(); });
}

void TframeSettings::loadControls() {
    // Stays true for the whole fill, so editMade and the timeChanged handler ignore the changes
    // loading causes.
    loading_ = true;
    const auto store = SettingsStore();
    const TNVLXSettings& s = *store;
    chkLoadatWindows->setChecked(shell::FlagOrDefault(s, &TNVLXSettings::LoadStartUp));
    chkSytemTray->setChecked(shell::FlagOrDefault(s, &TNVLXSettings::SystemTrayIcon));
    chkSplash->setChecked(shell::FlagOrDefault(s, &TNVLXSettings::ShowSplash));
    chkTipoftheDay->setChecked(shell::FlagOrDefault(s, &TNVLXSettings::ShowTips));
    chkLog->setChecked(shell::FlagOrDefault(s, &TNVLXSettings::EnableLogging));
    chkSysTrayNotifications->setChecked(
        shell::FlagOrDefault(s, &TNVLXSettings::DisableSysTrayNotifications));

    std::string folder = shell::TextOrDefault(s, &TNVLXSettings::BackupFolder);
    // An empty stored folder falls back to the program's backup folder. It is created here so that
    // FolderProblem does not refuse it when saved.
    if (folder.empty()) {
        // The program's own backup folder; made now, so that applying it is not refused.
        folder = common::BackupFolderFor({});
        common::EnsureApplicationFolder();
        common::EnsureBackupFolders(folder);
    }
    txtBackupFolder->setText(FromAnsi(folder));

    // Scan type 1 means scan and fix; any other value means scan only.
    const bool scanAndFix = shell::ScanTypeOrDefault(s) == 1;
    rbScanOnly->setChecked(!scanAndFix);
    rbScanandFixErrors->setChecked(scanAndFix);
    const std::vector<std::string> sections = shell::ListOrDefault(s, &TNVLXSettings::RegSections);
    for (int row = 0; row < lstRegScan->count(); ++row) {
        const std::string caption = lstRegScan->item(row)->text().toStdString();
        // Each caption is compared exactly with the stored names. Stored names that match no row
        // are ignored.
        const bool ticked = std::find(sections.begin(), sections.end(), caption) != sections.end();
        lstRegScan->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    for (int day = 1; day <= 7; ++day)
        chkWeekDay[static_cast<std::size_t>(day - 1)]->setChecked(shell::WeekDayOrDefault(s, day));
    chkEnableSchedule->setChecked(shell::FlagOrDefault(s, &TNVLXSettings::Enable));
    spHourly->setValue(intervalOf(s, &TNVLXSettings::Hours));
    spMinute->setValue(intervalOf(s, &TNVLXSettings::Minutes));
    txtDaily->setTime(timeOf(shell::TimeOrDefault(s, &TNVLXSettings::Daily)));
    txtWeekly->setTime(timeOf(shell::TimeOrDefault(s, &TNVLXSettings::Weekly)));
    // The stored type indexes byType: 0 Minutes, 1 Hours, 2 Daily, 3 Weekly, 4 none, 5 Windows
    // Startup. For type 4 the entry is null, so no radio is checked.
    const int type = shell::ScheduleTypeOrDefault(s);
    const std::array<QRadioButton*, 6> byType = {rbMinutes, rbHourly, rbDaily,
                                                 rbWeekly,  nullptr,  rbWindowsStartup};
    if (QRadioButton* r = byType[static_cast<std::size_t>(type)])
        r->setChecked(true);
    // A null clicked value sets the enabled states without raising any minimum. Its editMade call
    // has no effect while loading_ is true.
    scheduleControlRule(nullptr);
    loading_ = false;
}

void TframeSettings::editMade() {
    if (!loading_)
        btnApply->setEnabled(true);
}

void TframeSettings::enableScheduleRule() {
    const bool on = chkEnableSchedule->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{grpInterval, grpSections, lstRegScan, grpAction})
        w->setEnabled(on);
    const auto radios = scheduleRadios();
    const bool anySelected =
        std::any_of(radios.begin(), radios.end(), [](QRadioButton* r) { return r->isChecked(); });
    // For example, with schedule off Apply is enabled; with schedule on and no interval chosen it
    // is disabled.
    btnApply->setEnabled(!on || anySelected);
}

void TframeSettings::scheduleControlRule(QRadioButton* clicked) {
    // Only the controls of the checked radio are enabled. The week-day boxes follow Weekly.
    spMinute->setEnabled(rbMinutes->isChecked());
    spHourly->setEnabled(rbHourly->isChecked());
    txtDaily->setEnabled(rbDaily->isChecked());
    txtWeekly->setEnabled(rbWeekly->isChecked());
    for (QCheckBox* box : chkWeekDay)
        box->setEnabled(rbWeekly->isChecked());
    // setMinimum(1) also lifts a value of 0 to 1. That emits valueChanged, so spinChanged
    // re-evaluates Apply.
    if (clicked == rbMinutes)
        spMinute->setMinimum(1);
    if (clicked == rbHourly)
        spHourly->setMinimum(1);
    editMade();
}

void TframeSettings::spinChanged() {
    // Only acts while the Schedule tab is shown and not during loading.
    if (loading_ || pgSettings->currentIndex() != kTabSchedule)
        return;
    bool enable = true;
    // With schedule off, or with Windows Startup chosen, Apply stays enabled. Otherwise the chosen
    // interval needs a value of at least 1 or a time after 00:00.
    if (chkEnableSchedule->isChecked()) {
        if (rbMinutes->isChecked())
            enable = spMinute->value() >= 1;
        else if (rbHourly->isChecked())
            enable = spHourly->value() >= 1;
        else if (rbDaily->isChecked())
            enable = afterMidnight(txtDaily);
        else if (rbWeekly->isChecked())
            enable = afterMidnight(txtWeekly);
    }
    btnApply->setEnabled(enable);
}

void TframeSettings::showNextRun() {
    // Falls back to kNextScanNever when the stat file has no next scan time.
    const common::StatFile stats = common::MachineStatFile();
    txtNextRun->setText(FromAnsi(stats.StatReadText(
        common::LUMIVEX_MAIN_SECTION, common::NEXT_SCAN_TIME, common::kNextScanNever)));
}

std::vector<std::string> TframeSettings::tickedSections() const {
    std::vector<std::string> captions;
    for (int row = 0; row < lstRegScan->count(); ++row)
        if (lstRegScan->item(row)->checkState() == Qt::Checked)
            captions.push_back(lstRegScan->item(row)->text().toStdString());
    return captions;
}

// A registry exception is shown and counts as not saved. Apply is disabled either way, so another
// edit is needed before Apply can be retried.
void TframeSettings::ApplyClick() {
    bool saved = false;
    try {
        saved = save(*SettingsStore());
    } catch (const platform::ERegistryException& e) {
        common::ShowGeneralError(e.what());
    }
    btnApply->setEnabled(false);
    // The scheduler is armed only after a successful save. The hook may be unset in tests.
    if (saved && ArmScheduler)
        ArmScheduler();
}

bool TframeSettings::save(TNVLXSettings& settings) {
    // Only the tab shown is saved. Edits made on another tab and not applied there are not
    // written.
    switch (pgSettings->currentIndex()) {
    case kTabGeneral:
        return saveGeneral(settings);
    case kTabSchedule:
        return saveSchedule(settings);
    default:
        return true; // the exclusion dialogs saved their lists already
    }
}

bool TframeSettings::saveGeneral(TNVLXSettings& settings) {
    // The folder is checked first, so that a refused folder leaves every value as it was.
    const std::string folder = ToAnsi(txtBackupFolder->text());
    // An empty folder skips the check and goes to SaveBackupFolder as "".
    if (!folder.empty())
        if (const std::string problem = shell::FolderProblem(folder); !problem.empty()) {
            common::ShowMessageBox(problem, std::string(common::kAppCaption),
                                   common::PromptIcon::Error);
            txtBackupFolder->setFocus();
            return false;
        }
    settings.WriteLoadStartUp(chkLoadatWindows->isChecked());
    settings.WriteSystemTrayIcon(chkSytemTray->isChecked());
    settings.WriteShowSplash(chkSplash->isChecked());
    settings.WriteShowTips(chkTipoftheDay->isChecked());
    settings.WriteEnableLogging(chkLog->isChecked());
    settings.WriteDisableSysTrayNotifications(chkSysTrayNotifications->isChecked());
    // By this point the six flags are already written, so a failure here keeps them saved.
    if (const std::string problem = shell::SaveBackupFolder(settings, folder); !problem.empty()) {
        // The folder went away since it was checked.
        common::ShowMessageBox(problem, std::string(common::kAppCaption),
                               common::PromptIcon::Error);
        return false;
    }
    return true;
}

bool TframeSettings::refuse(const char* text, QWidget* focus) {
    common::ShowMessageBox(text, {}, common::PromptIcon::Error);
    // Switches back to the Schedule tab so the control that gets focus is visible.
    pgSettings->setCurrentIndex(kTabSchedule);
    focus->setFocus();
    return false;
}

bool TframeSettings::saveSchedule(TNVLXSettings& settings) {
    const bool enabled = chkEnableSchedule->isChecked();
    if (!enabled) {
        // Turning the schedule off deletes the scheduler key and writes nothing else.
        settings.DeleteSchedulerKey();
        return true;
    }
    // Written before any check, so a later refusal still leaves the new section list stored.
    settings.WriteRegSections(tickedSections());

    // For Windows Startup the value stays empty, and TimeValue is written as "".
    int type = shell::kScheduleMinutes;
    std::string value;
    if (rbMinutes->isChecked()) {
        value = std::to_string(spMinute->value());
    } else if (rbHourly->isChecked()) {
        type = shell::kScheduleHours;
        value = std::to_string(spHourly->value());
    } else if (rbDaily->isChecked()) {
        type = shell::kScheduleDaily;
        value = timeText(txtDaily);
    } else if (rbWeekly->isChecked()) {
        type = shell::kScheduleWeekly;
        value = timeText(txtWeekly);
    } else if (rbWindowsStartup->isChecked()) {
        type = shell::kScheduleWindowsStartup;
    }

    // Each interval either writes its value or deletes it, so only the chosen one remains. For
    // example, Daily at 07:30 deletes Minutes, Hours, Weekly and WeekDay1 to WeekDay7, then writes
    // Daily "07:30", type Daily and TimeValue "07:30".
    if (rbMinutes->isChecked()) {
        if (spMinute->value() < 1)
            return refuse(kMinuteValueText, spMinute);
        settings.WriteMinutes(std::to_string(spMinute->value()));
        settings.WriteScheduledRun(false);
    } else {
        settings.DeleteSchedulerValue("Minutes");
    }
    if (rbHourly->isChecked()) {
        if (spHourly->value() < 1)
            return refuse(kHourValueText, spHourly);
        settings.WriteHours(std::to_string(spHourly->value()));
        settings.WriteScheduledRun(false);
    } else {
        settings.DeleteSchedulerValue("Hours");
    }
    if (rbDaily->isChecked()) {
        if (!afterMidnight(txtDaily))
            return refuse(kDailyValueText, txtDaily);
        settings.WriteDaily(timeText(txtDaily));
        settings.WriteScheduledRun(false);
    } else {
        settings.DeleteSchedulerValue("Daily");
    }
    if (rbWeekly->isChecked()) {
        if (!afterMidnight(txtWeekly))
            return refuse(kWeeklyValueText, txtWeekly);
        settings.WriteWeekly(timeText(txtWeekly));
        settings.WriteScheduledRun(false);
        // The day check comes after the Weekly time is written, so a refusal here keeps the new
        // time stored.
        if (std::none_of(chkWeekDay.begin(), chkWeekDay.end(),
                         [](QCheckBox* box) { return box->isChecked(); }))
            return refuse(kWeeklyDayText, chkWeekDay[0]);
        for (int day = 1; day <= 7; ++day)
            settings.WriteWeekDay(day, chkWeekDay[static_cast<std::size_t>(day - 1)]->isChecked());
        settings.WriteScheduledRun(false);
    } else {
        settings.DeleteSchedulerValue("Weekly");
        for (int day = 1; day <= 7; ++day)
            settings.DeleteSchedulerValue("WeekDay" + std::to_string(day));
    }
    // Reached only when no check refused. Enable is written last.
    settings.WriteScheduleType(type);
    settings.WriteScanType(rbScanOnly->isChecked() ? 0 : 1);
    settings.WriteTimeValue(value);
    settings.WriteEnable(true);
    return true;
}

void TframeSettings::BrowseBackupFolderClick() {
    if (!ChooseFolder)
        return;
    // The dialog starts at the current text. Cancel returns nothing and leaves the box unchanged.
    if (const auto folder = ChooseFolder(ToAnsi(txtBackupFolder->text()))) {
        txtBackupFolder->setText(FromAnsi(*folder));
        editMade();
    }
}

void TframeSettings::EditClick(shell::ExclusionKind kind) {
    if (OpenExclusionDialog)
        OpenExclusionDialog(kind);
    // Apply is enabled even if the dialog was cancelled. Applying on the Exclude List tab saves
    // nothing but still arms the scheduler.
    btnApply->setEnabled(true);
}

void TframeSettings::OpenLogFolderClick() {
    const std::string folder = LogFolder();
    // Created first so the shell opens an existing folder. A failure to create it is not reported
    // here.
    makeLogFolder(folder);
    if (ExploreFolder)
        ExploreFolder(folder);
}

void TframeSettings::ClearLogFolderClick() {
    const std::string folder = LogFolder();
    // A missing folder is created only when the user answers Yes. Otherwise the click does
    // nothing.
    if (!folderExists(folder)) {
        if (common::ShowMessageBox(kCreateLogFolderText, {}, common::PromptIcon::Question,
                                   common::PromptButtons::YesNo) != common::PromptButton::Yes)
            return;
        if (!makeLogFolder(folder)) {
            common::ShowMessageBox("The folder \"" + folder + "\" cannot be created",
                                   std::string(common::kAppCaption), common::PromptIcon::Error);
            return;
        }
    }
    // When MachineHostPath yields nothing, the emptiness check is skipped and deletion proceeds.
    const auto host = common::MachineHostPath(folder);
    if (host && common::FolderIsEmpty(*host)) {
        common::ShowMessageBox(kLogFolderEmptyText, {}, common::PromptIcon::Information);
        return;
    }
    // Files only; sub-folders stay, and a file that cannot go is left alone.
    WIN32_FIND_DATAA data;
    // The "*.*" search also returns "." and ".."; these carry the directory attribute and are
    // skipped with real sub-folders. DeleteFileA failures are ignored.
    HANDLE find = FindFirstFileA((folder + "*.*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA((folder + data.cFileName).c_str());
        } while (FindNextFileA(find, &data));
        FindClose(find);
    }
    // The success message is shown whether or not every file was deleted.
    common::ShowMessageBox(kLogFolderCleanedText, std::string(common::kAppCaption),
                           common::PromptIcon::Information);
}

} // namespace lx::ui
