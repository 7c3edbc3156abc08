/*
 * Reads the current process token. The constructor takes the user's SID, account name and domain,
 * and the names of every privilege the token lists. FindPrivilege and HasPrivilege search those
 * stored names, and SetPrivilegeEnabled opens the token again to switch one privilege. Each token
 * use opens its own handle through TokenHandle, whose destructor closes it even when a call throws
 * EPrivilegeError.
 */
#include "defrag/UserPrivileges.h"

#include "platform/system/SystemMessage.h"
#include "platform/text/Encoding.h"
#include "platform/win32/KernelApi.h"
#include "platform/win32/SecurityApi.h"
#include "platform/win32/SystemApi.h"

#include <vector>

namespace lx::defrag {

namespace {

// GetLastError is read at once, before any other call can overwrite it.
[[noreturn]] void RaiseLastError() {
    throw EPrivilegeError(platform::systemMessage(static_cast<LONG>(GetLastError())));
}

// Closes the token handle however the work ends.
class TokenHandle {
public:
    // Throwing here means no TokenHandle exists, so the destructor never closes a handle that was
    // not opened.
    explicit TokenHandle(DWORD access) {
        if (!OpenProcessToken(GetCurrentProcess(), access, &handle_))
            RaiseLastError();
    }
    ~TokenHandle() { CloseHandle(handle_); }
    TokenHandle(const TokenHandle&) = delete;
    TokenHandle& operator=(const TokenHandle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

std::vector<unsigned char> TokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS what) {
    DWORD needed = 0;
    // This first call passes no buffer and only asks for the size; a size of 0 means even that
    // failed.
    GetTokenInformation(token, what, nullptr, 0, &needed);
    if (needed == 0)
        RaiseLastError();
    // Aligned for the structures it holds.
    std::vector<unsigned char> buffer(needed + alignof(std::max_align_t));
    // The full buffer size, extra room included, is passed, so the second call fails only for a
    // real error.
    if (!GetTokenInformation(token, what, buffer.data(), static_cast<DWORD>(buffer.size()),
                             &needed))
        RaiseLastError();
    return buffer;
}

} // namespace

TUserPrivileges::TUserPrivileges() {
    TokenHandle token(TOKEN_QUERY);
    {
        auto info = TokenInformation(token.get(), TokenUser);
        const auto* user = reinterpret_cast<const TOKEN_USER*>(info.data());
        sid_ = static_cast<const char*>(user->User.Sid);
        char name[1025] = {};
        char domain[1025] = {};
        DWORD nameLen = sizeof name;
        DWORD domainLen = sizeof domain;
        SID_NAME_USE use{};
        // A lookup that fails leaves the name and domain empty rather than throwing.
        if (LookupAccountSidA(nullptr, user->User.Sid, name, &nameLen, domain, &domainLen, &use)) {
            userName_ = name;
            domain_ = domain;
        }
    }
    auto info = TokenInformation(token.get(), TokenPrivileges);
    const auto* held = reinterpret_cast<const TOKEN_PRIVILEGES*>(info.data());
    for (DWORD i = 0; i < held->PrivilegeCount; ++i) {
        LUID luid = held->Privileges[i].Luid;
        char name[256] = {};
        DWORD len = sizeof name;
        // A privilege whose name cannot be looked up is left out of privileges_.
        if (LookupPrivilegeNameA(nullptr, &luid, name, &len))
            privileges_.push_back(std::make_unique<TPrivilege>(name));
    }
}

TPrivilege& TUserPrivileges::FindPrivilege(const std::string& name) const {
    LUID luid{};
    // Checked first, so an unknown name throws with the system's message rather than the "not
    // held" text.
    if (!LookupPrivilegeValueA(nullptr, name.c_str(), &luid))
        RaiseLastError();
    // Compared without regard to case against the names read in the constructor.
    for (const auto& p : privileges_)
        if (text::equalsNoCase(p->Name(), name))
            return *p;
    throw EPrivilegeError("The uNVPrivilege \"" + name + "\" is not held by the user.");
}

bool TUserPrivileges::HasPrivilege(const std::string& name) const {
    // Returns true or throws; it never returns false.
    FindPrivilege(name);
    return true;
}

void TUserPrivileges::SetPrivilegeEnabled(const TPrivilege& privilege, bool enable) {
    TokenHandle token(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY);
    TOKEN_PRIVILEGES change{};
    change.PrivilegeCount = 1;
    if (!LookupPrivilegeValueA(nullptr, privilege.Name().c_str(), &change.Privileges[0].Luid))
        RaiseLastError();
    // Attributes 0 turns the privilege off; the previous state is not returned.
    change.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
    if (!AdjustTokenPrivileges(token.get(), FALSE, &change, sizeof change, nullptr, nullptr))
        RaiseLastError();
}

} // namespace lx::defrag
