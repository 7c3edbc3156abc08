#pragma once
// The version-information calls, with Windows' signatures, answered from the PE files (32-bit and
// 64-bit) on the machine's drives. Paths are Windows paths in the ANSI code page, resolved like
// the file calls (win32/FileApi.h), WOW64 file redirection included.
//
// GetFileVersionInfoA copies the file's RT_VERSION block into the caller's buffer, followed by
// room in which VerQueryValueA hands out text values converted to the ANSI code page; the buffer
// must be as large as GetFileVersionInfoSizeA says. A file without a readable block (not a PE
// image, no version resource, a damaged or truncated one) has no version information: the size
// call returns 0 and sets the last error.

#include "platform/win32/WinTypes.h"

using LPVOID = void*;
using LPCVOID = const void*;
using PUINT = UINT*;

struct VS_FIXEDFILEINFO {
    DWORD dwSignature = 0;
    DWORD dwStrucVersion = 0;
    DWORD dwFileVersionMS = 0;
    DWORD dwFileVersionLS = 0;
    DWORD dwProductVersionMS = 0;
    DWORD dwProductVersionLS = 0;
    DWORD dwFileFlagsMask = 0;
    DWORD dwFileFlags = 0;
    DWORD dwFileOS = 0;
    DWORD dwFileType = 0;
    DWORD dwFileSubtype = 0;
    DWORD dwFileDateMS = 0;
    DWORD dwFileDateLS = 0;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

inline constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
inline constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000;
inline constexpr DWORD VOS_NT_WINDOWS32 = 0x00040004;
inline constexpr DWORD VFT_APP = 1;
inline constexpr DWORD VFT_DLL = 2;

inline constexpr LONG ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
inline constexpr LONG ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;

// Bytes GetFileVersionInfoA needs for the file; 0 with the last error set when it has none
// (ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND, ERROR_BAD_FORMAT for a file that is no PE
// image, ERROR_RESOURCE_TYPE_NOT_FOUND without a version resource, ERROR_RESOURCE_DATA_NOT_FOUND
// for one that cannot be read). *lpdwHandle, when given, is set to 0.
DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle);
// dwHandle is ignored. A buffer smaller than the size call's answer fails with
// ERROR_INSUFFICIENT_BUFFER and is left as it was.
BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
// lpSubBlock: "\" gives the VS_FIXEDFILEINFO (*puLen 52), "\VarFileInfo\Translation" the
// language/code-page pairs (*puLen in bytes), "\StringFileInfo\<lang><codepage>\<Name>" a text
// in the ANSI code page (*puLen its length with the terminating zero). Keys compare ignoring
// case. FALSE when the block has no such value; *lplpBuffer points into pBlock.
BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen);
