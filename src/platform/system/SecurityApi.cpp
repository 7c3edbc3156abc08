// The process token calls of SecurityApi.h over the machine's ProcessToken.

#include "platform/win32/SecurityApi.h"

#include "platform/registry/KernelObjects.h"
#include "platform/system/ProcessToken.h"
#include "platform/system/Win32Text.h"
#include "platform/win32/KernelApi.h"
#include "platform/win32/SystemApi.h"

#include <cstring>
#include <string>

using lx::platform::KernelObjects;
using lx::platform::ProcessToken;

namespace {

class TokenObject final : public lx::platform::Waitable {
public:
    TokenObject(std::shared_ptr<ProcessToken> token, DWORD access)
        : token(std::move(token)), access(access) {}
    bool isSignalled(std::thread::id) const override { return false; }

    std::shared_ptr<ProcessToken> token;
    DWORD access;
};

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

std::shared_ptr<TokenObject> tokenOf(HANDLE h, DWORD needed) {
    auto t = KernelObjects::instance().getAs<TokenObject>(h);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if ((t->access & needed) != needed) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return t;
}

// Copies `text` with its zero into a buffer of *size characters; *size becomes the length
// without the zero, or the size needed (with the zero) when it does not fit.
BOOL copyOut(const std::string& text, LPSTR buffer, LPDWORD size) {
    if (!size)
        return fail(ERROR_INVALID_PARAMETER);
    if (!buffer || *size < text.size() + 1) {
        *size = static_cast<DWORD>(text.size() + 1);
        return fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *size = static_cast<DWORD>(text.size());
    return TRUE;
}

} // namespace

BOOL OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle) {
    if (!TokenHandle)
        return fail(ERROR_INVALID_PARAMETER);
    if (ProcessHandle != GetCurrentProcess())
        return fail(ERROR_ACCESS_DENIED);
    auto token = ProcessToken::current();
    if (!token)
        return fail(ERROR_INVALID_HANDLE);
    *TokenHandle =
        KernelObjects::instance().insert(std::make_shared<TokenObject>(token, DesiredAccess));
    SetLastError(0);
    return TRUE;
}

BOOL GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                         LPVOID TokenInformation, DWORD TokenInformationLength,
                         PDWORD ReturnLength) {
    auto t = tokenOf(TokenHandle, TOKEN_QUERY);
    if (!t)
        return FALSE;
    if (!ReturnLength)
        return fail(ERROR_INVALID_PARAMETER);
    if (TokenInformationClass == TokenUser) {
        const std::string& sid = t->token->sid();
        const DWORD needed = static_cast<DWORD>(sizeof(TOKEN_USER) + sid.size() + 1);
        *ReturnLength = needed;
        if (!TokenInformation || TokenInformationLength < needed)
            return fail(ERROR_INSUFFICIENT_BUFFER);
        auto* user = static_cast<TOKEN_USER*>(TokenInformation);
        char* text = static_cast<char*>(TokenInformation) + sizeof(TOKEN_USER);
        std::memcpy(text, sid.c_str(), sid.size() + 1);
        user->User.Sid = text;
        user->User.Attributes = 0;
        return TRUE;
    }
    if (TokenInformationClass == TokenPrivileges) {
        const auto held = t->token->privileges();
        const std::size_t count = held.size();
        const DWORD needed = static_cast<DWORD>(
            sizeof(TOKEN_PRIVILEGES) +
            (count > ANYSIZE_ARRAY ? count - ANYSIZE_ARRAY : 0) * sizeof(LUID_AND_ATTRIBUTES));
        *ReturnLength = needed;
        if (!TokenInformation || TokenInformationLength < needed)
            return fail(ERROR_INSUFFICIENT_BUFFER);
        auto* out = static_cast<TOKEN_PRIVILEGES*>(TokenInformation);
        out->PrivilegeCount = static_cast<DWORD>(count);
        for (std::size_t i = 0; i < count; ++i) {
            LUID_AND_ATTRIBUTES& entry = out->Privileges[i];
            entry.Luid = LUID{held[i].luid, 0};
            entry.Attributes = (held[i].enabled ? SE_PRIVILEGE_ENABLED : 0) |
                               (held[i].enabledByDefault ? SE_PRIVILEGE_ENABLED_BY_DEFAULT : 0);
        }
        return TRUE;
    }
    return fail(ERROR_INVALID_PARAMETER);
}

BOOL LookupAccountSidA(LPCSTR, PSID Sid, LPSTR Name, LPDWORD cchName, LPSTR ReferencedDomainName,
                       LPDWORD cchReferencedDomainName, PSID_NAME_USE peUse) {
    auto token = ProcessToken::current();
    if (!Sid || !token || token->sid() != static_cast<const char*>(Sid))
        return fail(ERROR_NONE_MAPPED);
    const std::string name = lx::platform::toAnsi(token->user());
    const std::string domain = lx::platform::toAnsi(token->domain());
    if (!cchName || !cchReferencedDomainName)
        return fail(ERROR_INVALID_PARAMETER);
    if (!Name || *cchName < name.size() + 1 || !ReferencedDomainName ||
        *cchReferencedDomainName < domain.size() + 1) {
        *cchName = static_cast<DWORD>(name.size() + 1);
        *cchReferencedDomainName = static_cast<DWORD>(domain.size() + 1);
        return fail(ERROR_INSUFFICIENT_BUFFER);
    }
    copyOut(name, Name, cchName);
    copyOut(domain, ReferencedDomainName, cchReferencedDomainName);
    if (peUse)
        *peUse = SidTypeUser;
    SetLastError(0);
    return TRUE;
}

BOOL LookupPrivilegeValueA(LPCSTR, LPCSTR lpName, PLUID lpLuid) {
    if (!lpName || !lpLuid)
        return fail(ERROR_INVALID_PARAMETER);
    auto luid = lx::platform::privilegeLuid(lpName);
    if (!luid)
        return fail(ERROR_NO_SUCH_PRIVILEGE);
    *lpLuid = LUID{*luid, 0};
    SetLastError(0);
    return TRUE;
}

BOOL LookupPrivilegeNameA(LPCSTR, PLUID lpLuid, LPSTR lpName, LPDWORD cchName) {
    if (!lpLuid)
        return fail(ERROR_INVALID_PARAMETER);
    auto name =
        lpLuid->HighPart == 0 ? lx::platform::privilegeNameOf(lpLuid->LowPart) : std::nullopt;
    if (!name)
        return fail(ERROR_NO_SUCH_PRIVILEGE);
    if (!copyOut(*name, lpName, cchName))
        return FALSE;
    SetLastError(0);
    return TRUE;
}

BOOL AdjustTokenPrivileges(HANDLE TokenHandle, BOOL DisableAllPrivileges,
                           PTOKEN_PRIVILEGES NewState, DWORD, PTOKEN_PRIVILEGES PreviousState,
                           PDWORD ReturnLength) {
    auto t = tokenOf(TokenHandle, TOKEN_ADJUST_PRIVILEGES);
    if (!t)
        return FALSE;
    if (PreviousState || ReturnLength)
        return fail(ERROR_NOT_SUPPORTED); // nobody here asks for the previous state
    if (DisableAllPrivileges) {
        t->token->disableAll();
        SetLastError(0);
        return TRUE;
    }
    if (!NewState)
        return fail(ERROR_INVALID_PARAMETER);
    bool all = true;
    for (DWORD i = 0; i < NewState->PrivilegeCount; ++i) {
        const LUID_AND_ATTRIBUTES& entry = NewState->Privileges[i];
        const bool enable = (entry.Attributes & SE_PRIVILEGE_ENABLED) != 0;
        if (entry.Luid.HighPart != 0 || !t->token->setEnabled(entry.Luid.LowPart, enable))
            all = false;
    }
    SetLastError(all ? 0 : ERROR_NOT_ALL_ASSIGNED);
    return TRUE;
}
