#pragma once
// A machine for the uninstall manager's tests: the repair tests' small machine with helpers to
// write program keys into the uninstall keys of either view.

#include "manager/UninstallEntry.h"
#include "scan/RepairTestMachine.h"

#include <cstdint>
#include <string>

namespace lx::manager::test {

inline const std::string kUninstallPath = std::string(kUninstallKey) + "\\";

class UninstallTestMachine : public scan::test::RepairTestMachine {
public:
    using RepairTestMachine::RepairTestMachine;

    void text(HKEY root, const std::string& key, const std::string& name, const std::string& data,
              bool view64 = false) {
        setString(root, kUninstallPath + key, name, data, view64);
    }
    void number(HKEY root, const std::string& key, const std::string& name, std::uint32_t v,
                bool view64 = false) {
        raw(root, key, name, REG_DWORD, std::string(reinterpret_cast<const char*>(&v), 4), view64);
    }
    void raw(HKEY root, const std::string& key, const std::string& name, DWORD type,
             const std::string& bytes, bool view64 = false) {
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyExA(root, (kUninstallPath + key).c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS | view(view64), nullptr, &h, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(h, name.c_str(), 0, type,
                                 reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        RegCloseKey(h);
    }
    // A listed program: a display name and an uninstall command.
    void program(HKEY root, const std::string& key, const std::string& name,
                 const std::string& command = "C:\\x\\uninstall.exe", bool view64 = false) {
        text(root, key, "DisplayName", name, view64);
        text(root, key, "UninstallString", command, view64);
    }
};

} // namespace lx::manager::test
