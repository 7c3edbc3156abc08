#include "scan/Repair.h"

#include "Common/PromptService.h"
#include "Common/RootKeys.h"
#include "Common/ScanState.h"
#include "Common/SharedAppFolder.h"
#include "Common/SharedBackupFolder.h"
#include "Common/SharedSystem.h"
#include "Common/SystemDateText.h"
#include "SystemRestore/LXSystemRestore.h"
#include "backup/BackupFile.h"
#include "backup/RegistryBackupText.h"
#include "backup/StoredForm.h"
#include "backup/WinFileStream.h"
#include "platform/registry/Registry.h"
#include "platform/win32/FileApi.h"
#include "scan/RepairProblem.h"

#include <chrono>

namespace lx::scan {

namespace {

using common::PromptButton;
using common::PromptButtons;
using common::PromptIcon;

std::string caption() {
    return std::string(common::kAppCaption);
}

// Makes the folder and every missing parent (a drive root always exists).
void ForceFolders(const std::string& folder) {
    if (folder.size() <= 3 || PathFileExistsA(folder.c_str()))
        return;
    const std::size_t cut = folder.find_last_of('\\');
    if (cut != std::string::npos && cut > 2)
        ForceFolders(folder.substr(0, cut));
    CreateDirectoryA(folder.c_str(), nullptr);
}

std::string JoinPath(std::string folder, const std::string& name) {
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder + name;
}

void ShowBackupError(const std::string& path) {
    common::ShowMessageBox("Error creating backup (\"" + path +
                               "\") file, Please make sure that the Lumivex\r\nbackup folder "
                               "exist and that you have full access to this folder",
                           caption(), PromptIcon::Error);
}

} // namespace

TNVLXRepair::TNVLXRepair(TRepairSettings settings) : settings_(std::move(settings)) {
    if (!settings_.Clock)
        settings_.Clock = &common::SystemClock();
}

TNVLXRepair::~TNVLXRepair() {
    Wait();
}

void TNVLXRepair::Wait() {
    while (running_) {
        if (settings_.Dispatcher)
            settings_.Dispatcher->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (worker_.joinable())
        worker_.join();
}

void TNVLXRepair::ui(const std::function<void()>& call) {
    if (settings_.Dispatcher)
        settings_.Dispatcher->Send(call);
    else
        call();
}

TRepairOutcome TNVLXRepair::FixErrors() {
    Wait();
    // Restore point and backups would be made for deletions that cannot happen.
    if (platform::Registry::current()->readOnly()) {
        common::ShowMessageBox(kRegistryReadOnlyText, caption(), PromptIcon::Error);
        return TRepairOutcome::ReadOnly;
    }
    if (common::ShowMessageBox(kFixConfirmText, caption(), PromptIcon::Question,
                               PromptButtons::YesNo, PromptButton::No) != PromptButton::Yes)
        return TRepairOutcome::Declined;
    common::TrimWorkingSet();

    const bool selected = settings_.ResultTableSelection ? settings_.ResultTableSelection()
                                                         : AnySelected(common::ScanProblems());
    if (!selected) {
        common::ShowMessageBox(kNothingSelectedText, caption(), PromptIcon::Information);
        return TRepairOutcome::NothingSelected;
    }

    restorePoint_ = createRestorePoint();
    if (!restorePoint_ &&
        common::ShowMessageBox(kRestorePointFailedText, caption(), PromptIcon::Warning,
                               PromptButtons::YesNo) != PromptButton::Yes)
        return TRepairOutcome::RestorePointDeclined;

    const RepairLists lists = BuildRepairLists(common::ScanProblems(), settings_.Log);
    if (lists.Keys.empty() && lists.Files.empty())
        return TRepairOutcome::NothingToBackUp;

    const std::string folder = common::GetBackupFolder();
    const BackupFileNames names = NewBackupFileNames(folder, settings_.Clock->Now());
    registryPath_ = JoinPath(folder, names.Registry);
    archivePath_ = JoinPath(folder, names.Archive);
    ForceFolders(folder);

    if (!writeRegistryBackup(lists)) {
        ShowBackupError(registryPath_);
        return TRepairOutcome::BackupFailed;
    }
    if (!writeArchive(lists)) {
        ShowBackupError(archivePath_);
        return TRepairOutcome::BackupFailed;
    }
    findUnheld();

    running_ = true;
    worker_ = std::thread([this] {
        // Registry errors are swallowed inside; anything else ends the repair, not the process.
        try {
            body();
        } catch (const std::exception& e) {
            stopOnError(e.what());
        } catch (...) {
            stopOnError("unknown error");
        }
    });
    return TRepairOutcome::Started;
}

bool TNVLXRepair::createRestorePoint() {
    try {
        systemrestore::TNVLXSystemRestore restore;
        return restore.CreateRestorePoint(kRestorePointPrefix +
                                          common::SystemDateTimeText(settings_.Clock->Now()));
    } catch (...) {
        return false;
    }
}

bool TNVLXRepair::writeRegistryBackup(const RepairLists& lists) {
    if (lists.Keys.empty())
        return true;
    gaps_ = {};
    backup::WinFileStream file(registryPath_, backup::WinFileStream::Mode::Create);
    if (!file.IsOpen())
        return false;
    bool good = backup::BeginBackupFile(&file) == ERROR_SUCCESS;
    for (const BackupKey& key : lists.Keys) {
        if (!good)
            break;
        const std::size_t cut = key.Path.find('\\');
        const std::string rootName = key.Path.substr(0, cut);
        const std::string subKey = cut == std::string::npos ? "" : key.Path.substr(cut + 1);
        if (backup::ExportRegistryKey(&file, key.Wow64View, common::RootKeyFromName(rootName), "",
                                      subKey, &gaps_) != ERROR_SUCCESS) {
            good = false;
            common::ShowMessageBox("Error while exporting registry key " + rootName + "\\" +
                                       subKey + " (" + (key.Wow64View ? "64-bit" : "32-bit") + ")",
                                   caption(), PromptIcon::Error);
        }
    }
    backup::EndBackupFile(&file);
    file.Close();
    // A file left in its plain form could not be restored later: that is a failed backup too.
    if (backup::StoreBackupFile(registryPath_) != 0)
        good = false;
    return good;
}

bool TNVLXRepair::writeArchive(const RepairLists& lists) {
    if (lists.Files.empty())
        return true;
    backup::TNVLXBackupFile archive;
    return archive.Backup(lists.Files, archivePath_);
}

void TNVLXRepair::findUnheld() {
    const common::ProblemList& problems = common::ScanProblems();
    held_.assign(problems.Count(), true);
    tally_ = {};
    std::string paths;
    int shown = 0;
    for (std::size_t p = 0; p < problems.Count(); ++p) {
        const common::TNVLXRegProblem& problem = *problems.At(p);
        if (problem.Skip || HeldByBackup(problem, gaps_))
            continue;
        held_[p] = false;
        if (++shown <= 10)
            paths += "\r\n" + problem.KeyPath +
                     (problem.ValueName.empty() ? "" : " (" + problem.ValueName + ")");
    }
    if (shown == 0)
        return;
    if (shown > 10)
        paths += "\r\n...";
    common::ShowMessageBox(std::to_string(shown) +
                               " selected error(s) will not be fixed: the registry backup could "
                               "not hold everything their repair would delete." +
                               paths,
                           caption(), PromptIcon::Warning);
}

void TNVLXRepair::body() {
    TRepairProgress* progress = settings_.Progress;
    ui([&] {
        common::TrimWorkingSet();
        if (progress)
            progress->BeginRepair(settings_.OverallMax);
    });
    const common::StatFile stats = common::MachineStatFile(*settings_.Clock);
    common::ProblemList& problems = common::ScanProblems();
    const std::vector<FixSection> sections = BuildFixSections(problems);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const FixSection& section = sections[i];
        const int sectionMax = static_cast<int>(problems.CountInSection(section.Id));
        ui([&] {
            if (!progress)
                return;
            progress->SetTitle("Fixing error for section \"" + section.Name + "\"");
            progress->SetOverall(static_cast<int>(i), sectionMax);
        });
        for (std::size_t p = 0; p < problems.Count(); ++p) {
            const common::TNVLXRegProblem& problem = *problems.At(p);
            if (problem.SectionId != section.Id)
                continue;
            ui([&] {
                if (progress)
                    progress->SetSectionPosition(static_cast<int>(p));
            });
            if (problem.Skip || problem.Kind == common::kProblemConfigLine)
                continue;
            if (p < held_.size() && !held_[p])
                ++tally_.Kept;
            else if (settings_.RepairStep ? settings_.RepairStep(problem, stats)
                                          : RepairProblem(problem, stats))
                ++tally_.Fixed;
            else
                ++tally_.Failed;
        }
    }
    finish(problems, progress);
}

void TNVLXRepair::stopOnError(const std::string& what) {
    tally_.Stopped = true;
    try {
        ui([&] {
            common::ShowMessageBox(kRepairStoppedText + what, caption(), PromptIcon::Error);
        });
        finish(common::ScanProblems(), settings_.Progress);
    } catch (...) {
        // The dialog itself failed: there is no one left to tell.
    }
    running_ = false;
}

void TNVLXRepair::finish(common::ProblemList& problems, TRepairProgress* progress) {
    ui([&] {
        problems.Clear();
        common::TrimWorkingSet();
        if (progress)
            progress->EndRepair(tally_);
    });
    running_ = false;
}

} // namespace lx::scan
