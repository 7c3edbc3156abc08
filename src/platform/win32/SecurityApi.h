#pragma once
// The process token and its privileges, with Windows' signatures, answered by the machine: the
// token's user is the machine's user (its SID, USERNAME and COMPUTERNAME), and its privileges
// come from the machine's facts (system/ProcessToken.h). A SID crosses these calls in its text
// form ("S-1-5-21-..."), zero-terminated. Failures set the thread's last error.

#include "platform/win32/WinTypes.h"

using PHANDLE = HANDLE*;
using PSID = void*;
using LPVOID = void*;
using PDWORD = DWORD*;

struct LUID {
    DWORD LowPart = 0;
    LONG HighPart = 0;
};
using PLUID = LUID*;

struct LUID_AND_ATTRIBUTES {
    LUID Luid;
    DWORD Attributes = 0;
};

inline constexpr DWORD ANYSIZE_ARRAY = 1;

struct TOKEN_PRIVILEGES {
    DWORD PrivilegeCount = 0;
    LUID_AND_ATTRIBUTES Privileges[ANYSIZE_ARRAY];
};
using PTOKEN_PRIVILEGES = TOKEN_PRIVILEGES*;

struct SID_AND_ATTRIBUTES {
    PSID Sid = nullptr;
    DWORD Attributes = 0;
};

struct TOKEN_USER {
    SID_AND_ATTRIBUTES User;
};

enum TOKEN_INFORMATION_CLASS { TokenUser = 1, TokenPrivileges = 3 };

enum SID_NAME_USE { SidTypeUser = 1, SidTypeGroup, SidTypeDomain, SidTypeAlias };
using PSID_NAME_USE = SID_NAME_USE*;

inline constexpr DWORD TOKEN_ADJUST_PRIVILEGES = 0x0020;
inline constexpr DWORD TOKEN_QUERY = 0x0008;

inline constexpr DWORD SE_PRIVILEGE_ENABLED_BY_DEFAULT = 0x1;
inline constexpr DWORD SE_PRIVILEGE_ENABLED = 0x2;
inline constexpr DWORD SE_PRIVILEGE_REMOVED = 0x4;

// Only the current process (GetCurrentProcess()) has a token. The handle closes with CloseHandle.
BOOL OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle);
// TokenUser: a TOKEN_USER whose SID text follows it in the buffer. TokenPrivileges: every
// privilege held, enabled or not. A short buffer: FALSE, ERROR_INSUFFICIENT_BUFFER and the
// size needed in *ReturnLength.
BOOL GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                         LPVOID TokenInformation, DWORD TokenInformationLength,
                         PDWORD ReturnLength);
// The machine's user for its SID (domain: the computer name); ERROR_NONE_MAPPED for others.
BOOL LookupAccountSidA(LPCSTR lpSystemName, PSID Sid, LPSTR Name, LPDWORD cchName,
                       LPSTR ReferencedDomainName, LPDWORD cchReferencedDomainName,
                       PSID_NAME_USE peUse);
// Windows' privilege names and their LUIDs; ERROR_NO_SUCH_PRIVILEGE for unknown ones.
BOOL LookupPrivilegeValueA(LPCSTR lpSystemName, LPCSTR lpName, PLUID lpLuid);
BOOL LookupPrivilegeNameA(LPCSTR lpSystemName, PLUID lpLuid, LPSTR lpName, LPDWORD cchName);
// Enables or disables the listed privileges for the whole process. A privilege the token does
// not hold is left out: TRUE with ERROR_NOT_ALL_ASSIGNED, as on Windows.
BOOL AdjustTokenPrivileges(HANDLE TokenHandle, BOOL DisableAllPrivileges,
                           PTOKEN_PRIVILEGES NewState, DWORD BufferLength,
                           PTOKEN_PRIVILEGES PreviousState, PDWORD ReturnLength);
