/*
 * The compaction engine. The constructor reads the hive list and its skipped entries. CompactHives
 * enables the three privileges and blocks shutdown through TakenForCompaction, and opens a restore
 * point for a real run. It then compacts each hive in order until Cancelled, collecting per-hive
 * errors, ends the restore point, reports completion and shows the final messages. CompactHive
 * saves a hive to a temporary copy, measures both files and, for a real run, schedules the copy to
 * replace the hive. Calls that show messages go through OnUi, which uses Dispatcher when it is
 * set.
 */
#include "defrag/RegistryHive.h"

#include "Common/PathProbe.h"
#include "Common/PromptService.h"
#include "Common/SharedSystem.h"
#include "SystemRestore/LXSystemRestore.h"
#include "SystemRestore/SrClientApi.h"
#include "defrag/HiveList.h"
#include "defrag/TempHiveName.h"
#include "defrag/UserPrivileges.h"
#include "platform/system/SystemMessage.h"
#include "platform/text/Encoding.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/KernelApi.h"
#include "platform/win32/RegistryApi.h"
#include "platform/win32/UserApi.h"

#include <cstring>
#include <stdexcept>

namespace lx::defrag {

namespace {

constexpr const char* kPrivileges[] = {"SeBackupPrivilege", "SeRestorePrivilege",
                                       "SeShutdownPrivilege"};

// The size a directory search reports; -1 when the file is not found.
std::int64_t FileSize(const std::string& file) {
    WIN32_FIND_DATAA data{};
    HANDLE h = FindFirstFileA(file.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    FindClose(h);
    // The 64-bit size is built from the two 32-bit halves: a high part of 1 and a low part of 0
    // give 4294967296.
    return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

[[noreturn]] void RaiseCode(LONG code) {
    throw std::runtime_error(platform::systemMessage(code));
}

// What CompactHives takes for the length of its work and gives back however it ends: the
// shutdown block reason and the three enabled privileges.
class TakenForCompaction {
public:
    TakenForCompaction(HWND window, TUserPrivileges& privileges)
        : window_(window), privileges_(privileges) {
        // Any reason already set on the window is removed first. The new reason is cut to 4095
        // UTF-16 units.
        ShutdownBlockReasonDestroy(window_);
        std::u16string reason = text::utf8ToUtf16(kBlockShutdownText);
        if (reason.size() > 4095)
            reason.resize(4095);
        ShutdownBlockReasonCreate(window_, reason.c_str());
    }
    ~TakenForCompaction() {
        // Only privileges whose Enable succeeded are listed, so only those are disabled again.
        // Errors are swallowed so the destructor never throws.
        for (const TPrivilege* p : enabled_) {
            try {
                privileges_.SetPrivilegeEnabled(*p, false);
            } catch (const std::exception&) {
                // Nothing more to give back; the process ends its token anyway.
            }
        }
        ShutdownBlockReasonDestroy(window_);
    }
    TakenForCompaction(const TakenForCompaction&) = delete;
    TakenForCompaction& operator=(const TakenForCompaction&) = delete;

    void Enable(const TPrivilege& p) {
        privileges_.SetPrivilegeEnabled(p, true);
        // Recorded only after SetPrivilegeEnabled returns, so a throwing enable is not undone
        // later.
        enabled_.push_back(&p);
    }

private:
    HWND window_;
    TUserPrivileges& privileges_;
    std::vector<const TPrivilege*> enabled_;
};

std::int64_t BeginRestorePoint(const std::string& description) {
    RESTOREPOINTINFOA request{};
    request.dwEventType = BEGIN_SYSTEM_CHANGE;
    request.dwRestorePtType = 6;
    request.llSequenceNumber = 0;
    // The request is zero-initialised and copying stops at MAX_DESC - 1, so the description stays
    // terminated.
    std::strncpy(request.szDescription, description.c_str(), MAX_DESC - 1);
    STATEMGRSTATUS status{};
    if (!SRSetRestorePointA(&request, &status))
        throw std::runtime_error(kRestorePointStartError +
                                 systemrestore::TNVLXSystemRestore::ErrorText(status.nStatus));
    // The sequence number is what EndRestorePoint needs to close this restore point.
    return status.llSequenceNumber;
}

void EndRestorePoint(std::int64_t sequence) {
    RESTOREPOINTINFOA request{};
    request.dwEventType = END_SYSTEM_CHANGE;
    request.llSequenceNumber = sequence;
    STATEMGRSTATUS status{};
    if (!SRSetRestorePointA(&request, &status))
        throw std::runtime_error(kRestorePointEndError +
                                 systemrestore::TNVLXSystemRestore::ErrorText(status.nStatus));
}

} // namespace

TNVRegistryHive::TNVRegistryHive(HWND window) : window_(window), random_(std::random_device{}()) {
    hives_ = BuildHiveList(&skipped_);
}

std::string TNVRegistryHive::NewName() {
    return NewTempHiveName(random_);
}

bool TNVRegistryHive::SaveHive(THiveInfo& hive, const std::string& file, bool keepOpen) {
    HKEY key = nullptr;
    // Under WOW64 the 64-bit view is tried first, with RegOpenKeyA as the fallback. Only an open
    // failure returns false; a failed save closes the key and throws.
    LONG rc = ERROR_FILE_NOT_FOUND;
    if (IsWow64())
        rc =
            RegOpenKeyExA(hive.root, hive.name.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key);
    if (rc != ERROR_SUCCESS)
        rc = RegOpenKeyA(hive.root, hive.name.c_str(), &key);
    if (rc != ERROR_SUCCESS)
        return false;
    hive.key = key;
    RegFlushKey(key);
    // RegSaveKey fails when the target file exists, so any earlier file of that name is deleted
    // first.
    if (common::FileExists(file))
        DeleteFileA(file.c_str());
    rc = RegSaveKeyA(key, file.c_str(), nullptr);
    if (rc != ERROR_SUCCESS) {
        RegCloseKey(key);
        hive.key = nullptr;
        RaiseCode(rc);
    }
    // With keepOpen the key stays in hive.key for the caller, who must close it.
    if (!keepOpen) {
        RegCloseKey(key);
        hive.key = nullptr;
    }
    return true;
}

void TNVRegistryHive::CompactHive(THiveInfo& hive, bool AnalyseOnly) {
    const std::string copy = NewName();
    // Two distinct temporary names are drawn: one for the compacted copy, one for the file the old
    // hive will move to.
    std::string old = NewName();
    while (old == copy)
        old = NewName();
    // Only a failure to open the key comes back as false here.
    if (!SaveHive(hive, copy, true))
        throw std::runtime_error(kSavingFailedText);
    auto closeKey = [&] {
        RegCloseKey(hive.key);
        hive.key = nullptr;
    };
    hive.sizeNow = FileSize(hive.file);
    hive.sizeAfter = FileSize(copy);
    // Totals count only hives whose two sizes were both measured.
    if (hive.sizeNow >= 0 && hive.sizeAfter >= 0) {
        totalNow_ += hive.sizeNow;
        totalAfter_ += hive.sizeAfter;
    }
    // For an analysis, or when the original file is missing, the key is closed and the copy
    // deleted.
    if (AnalyseOnly || hive.sizeNow < 0) {
        closeKey();
        DeleteFileA(copy.c_str());
        // A hive whose file went away since the list was read has nothing to compare or replace.
        if (hive.sizeNow < 0)
            throw std::runtime_error("the file " + hive.file + " does not exist");
        return;
    }
    if (common::FileExists(old) && !DeleteFileA(old.c_str())) {
        // GetLastError is read before the cleanup calls can overwrite it.
        const LONG error = static_cast<LONG>(GetLastError());
        closeKey();
        DeleteFileA(copy.c_str());
        RaiseCode(error);
    }
    // The copy is named as the new hive and `old` as the name the current file moves to. The key
    // is closed whatever the result, and on failure the copy is deleted.
    const LONG rc = RegReplaceKeyA(hive.key, nullptr, copy.c_str(), old.c_str());
    closeKey();
    if (rc != ERROR_SUCCESS) {
        DeleteFileA(copy.c_str());
        RaiseCode(rc);
    }
    // The copy becomes the hive at the next restart; the old file then receives the content.
}

void TNVRegistryHive::OnUi(const std::function<void()>& call) {
    if (Dispatcher)
        Dispatcher->Send(call);
    else
        call();
}

bool TNVRegistryHive::CompactHives(bool AnalyseOnly) {
    TUserPrivileges privileges;
    TakenForCompaction taken(window_, privileges);
    // Each privilege is queried before FindPrivilege looks it up. If an enable throws, the error
    // leaves CompactHives, and `taken` disables the privileges already enabled.
    for (const char* name : kPrivileges)
        privileges.HasPrivilege(name);
    for (const char* name : kPrivileges)
        taken.Enable(privileges.FindPrivilege(name));

    // A sequence of 0 means no restore point was opened, and so none is ended.
    sequence_ = 0;
    if (!AnalyseOnly)
        sequence_ = BeginRestorePoint(kRestorePointText);

    bool result = true;
    errors_.clear();
    totalNow_ = 0;
    totalAfter_ = 0;
    int replaced = 0;
    // Progress for each hive is reported before it is compacted. A set Cancelled stops the loop
    // before the next hive.
    for (int index = 0; index < HiveCount() && !Cancelled; ++index) {
        THiveInfo& hive = hives_[static_cast<std::size_t>(index)];
        if (OnProgress)
            OnProgress(index, hive.name);
        try {
            CompactHive(hive, AnalyseOnly);
            // Counts each hive that finished without throwing, in an analysis too;
            // ShowFinalMessages ignores the count for an analysis.
            ++replaced;
        } catch (const std::exception& e) {
            // One failed hive is recorded as "name: message", and the loop goes on with the rest.
            errors_.push_back(hive.name + ": " + e.what());
            result = false;
        }
    }
    if (sequence_ != 0)
        EndRestorePoint(sequence_);
    // The final progress uses HiveCount() as its index and is skipped after a cancel.
    if (!Cancelled && OnProgress)
        OnProgress(HiveCount(), kProgressDone);
    ShowFinalMessages(AnalyseOnly, replaced);
    return result;
}

void TNVRegistryHive::ShowFinalMessages(bool AnalyseOnly, int replaced) {
    // Per-hive errors and skipped entries share one box, so skipped entries alone show it even
    // when every hive succeeded.
    if (!errors_.empty() || !skipped_.empty()) {
        std::string message = std::string(kFailedHivesText) + "\r\r";
        for (const std::string& line : errors_)
            message += line + "\r\n";
        for (const TSkippedHive& s : skipped_)
            message += s.entry + ": " + s.reason + "\r\n";
        OnUi([&] {
            common::ShowMessageBox(message, std::string(common::kAppCaption),
                                   common::PromptIcon::Error);
        });
    }
    // The restart question comes only after a real run that replaced at least one hive; Yes
    // reboots Windows.
    if (AnalyseOnly || replaced == 0)
        return;
    OnUi([] {
        if (common::ShowMessageBox(kRestartText, "", common::PromptIcon::Question,
                                   common::PromptButtons::YesNo) == common::PromptButton::Yes)
            common::RebootWindows(EWX_REBOOT);
    });
}

} // namespace lx::defrag
