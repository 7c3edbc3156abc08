#pragma once
// The process token's user and the privileges it holds, and switching one of them on or off
// for the whole process.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace lx::defrag {

class EPrivilegeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TPrivilege {
public:
    explicit TPrivilege(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }

private:
    std::string name_;
};

class TUserPrivileges {
public:
    // Reads the token's user and every privilege it holds, enabled or not. Throws
    // EPrivilegeError with the system's message when the token cannot be read.
    TUserPrivileges();

    const std::string& UserName() const { return userName_; }
    const std::string& Domain() const { return domain_; }
    const std::string& Sid() const { return sid_; }
    const std::vector<std::unique_ptr<TPrivilege>>& Privileges() const { return privileges_; }

    // The held privilege of that name (any case). Throws EPrivilegeError for an unknown name
    // (the system's message) and for one the token does not hold.
    TPrivilege& FindPrivilege(const std::string& name) const;
    // True when held; a privilege not held throws as FindPrivilege does.
    bool HasPrivilege(const std::string& name) const;
    // Throws EPrivilegeError with the system's message when a call fails.
    void SetPrivilegeEnabled(const TPrivilege& privilege, bool enable);

private:
    std::string userName_;
    std::string domain_;
    std::string sid_;
    std::vector<std::unique_ptr<TPrivilege>> privileges_;
};

} // namespace lx::defrag
