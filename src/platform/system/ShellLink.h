#pragma once
// The shell's link object: a .lnk file loaded and saved through the IPersistFile calls and read
// and changed through the IShellLinkA calls. Texts at the calls are in the machine's ANSI code
// page; file names are Windows paths on the machine.
//
// The target (GetPath) is the link's environment-variable block expanded when it has one (the
// form that survives a moved Program Files folder), else the link info's local base path and
// common path suffix, else the path the target ID list names, else the relative path taken from
// the link's folder (or from the working directory when no link file is known).

#include "platform/files/ShellLinkBytes.h"
#include "platform/win32/SystemApi.h"

#include <string>

namespace lx::platform {

// GetPath's flag for the path as stored, environment variables unexpanded.
inline constexpr DWORD SLGP_RAWPATH = 0x4;

class ShellLink {
public:
    // IPersistFile. Load fails with E_FAIL for a file that is missing or not a link.
    HRESULT Load(LPCSTR fileName, DWORD mode = 0);
    HRESULT Save(LPCSTR fileName, BOOL remember = TRUE);

    // IShellLinkA. The Get calls copy at most cch - 1 characters and end them with a zero;
    // GetPath answers S_FALSE (and an empty text) for a link without a target.
    HRESULT GetPath(LPSTR file, int cch, void* findData = nullptr, DWORD flags = 0) const;
    HRESULT SetPath(LPCSTR file);
    HRESULT GetArguments(LPSTR args, int cch) const;
    HRESULT SetArguments(LPCSTR args);
    HRESULT GetWorkingDirectory(LPSTR dir, int cch) const;
    HRESULT SetWorkingDirectory(LPCSTR dir);
    HRESULT GetDescription(LPSTR name, int cch) const;
    HRESULT SetDescription(LPCSTR name);
    HRESULT SetRelativePath(LPCSTR pathRel, DWORD reserved = 0);
    HRESULT GetIconLocation(LPSTR iconPath, int cch, int* icon) const;
    HRESULT SetIconLocation(LPCSTR iconPath, int icon);

    // The target as GetPath gives it, and what the link holds (UTF-8).
    const std::string& Target() const { return target_; }
    const ShellLinkData& Data() const { return data_; }

private:
    void resolveTarget();

    ShellLinkData data_;
    std::string linkFile_; // ANSI Windows path of the loaded or saved file
    std::string target_;   // ANSI
};

} // namespace lx::platform
