#pragma once
// The System Restore calls, with Windows' signatures, answered by the restore service of the
// current machine (the one SystemServices::current() stands for): SRSetRestorePointA and
// SRRemoveRestorePoint of the client library, and the two uses of the WMI class
// "ROOT\default:SystemRestore" (its instances and its "Restore" method) as plain calls.
// A machine whose facts turn System Restore off answers ERROR_SERVICE_DISABLED.

#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr int MAX_DESC = 64;

inline constexpr DWORD BEGIN_SYSTEM_CHANGE = 100;
inline constexpr DWORD END_SYSTEM_CHANGE = 101;
inline constexpr DWORD BEGIN_NESTED_SYSTEM_CHANGE = 102;
inline constexpr DWORD END_NESTED_SYSTEM_CHANGE = 103;

inline constexpr DWORD APPLICATION_INSTALL = 0;
inline constexpr DWORD APPLICATION_UNINSTALL = 1;
inline constexpr DWORD RESTORE = 6;
inline constexpr DWORD CHECKPOINT = 7;
inline constexpr DWORD DEVICE_DRIVER_INSTALL = 10;
inline constexpr DWORD FIRSTRUN = 11;
inline constexpr DWORD MODIFY_SETTINGS = 12;
inline constexpr DWORD CANCELLED_OPERATION = 13;
inline constexpr DWORD BACKUP_RECOVERY = 14;

struct RESTOREPOINTINFOA {
    DWORD dwEventType = 0;
    DWORD dwRestorePtType = 0;
    std::int64_t llSequenceNumber = 0;
    char szDescription[MAX_DESC] = {};
};
using PRESTOREPOINTINFOA = RESTOREPOINTINFOA*;

struct STATEMGRSTATUS {
    DWORD nStatus = 0;
    std::int64_t llSequenceNumber = 0;
};
using PSTATEMGRSTATUS = STATEMGRSTATUS*;

// BEGIN: takes a restore point and answers its sequence number. END: ends the point of that
// number; with CANCELLED_OPERATION as the type it removes the point instead. FALSE with the
// status in nStatus on failure (ERROR_INVALID_DATA for an unknown sequence number or type).
BOOL SRSetRestorePointA(PRESTOREPOINTINFOA pRestorePtSpec, PSTATEMGRSTATUS pSMgrStatus);
// 0 on success, else the status.
DWORD SRRemoveRestorePoint(DWORD dwRPNum);

// One instance of the WMI class "SystemRestore", its properties as WMI gives them.
struct SystemRestoreInstance {
    std::string CreationTime; // "yyyymmddhhnnss.uuuuuu+ooo" (UTC here)
    std::string Description;
    std::string SequenceNumber;
    std::optional<int> RestorePointType; // absent when the point names none
    int EventType = 0;
};

// All instances, oldest first; 0 or the status.
DWORD QuerySystemRestoreInstances(std::vector<SystemRestoreInstance>& instances);
// The class's "Restore" method: schedules the machine's return to the point at the next
// restart (it does not restart); 0 or the status.
DWORD SystemRestoreRestore(DWORD sequenceNumber);
