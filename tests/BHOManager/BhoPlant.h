#pragma once
// Planting browser helper objects on the machine that is open: BHO keys in either view, class
// keys, and module files written by the demo PE writer.

#include "BHOManager/BhoInfo.h"
#include "Common/SharedAppFolder.h"
#include "platform/demo/PeFileWriter.h"
#include "platform/win32/RegistryApi.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace lx::bho::test {

using platform::demo::PeFileOptions;
using platform::demo::PeStringTable;

inline void plantString(const std::string& path, const std::string& name, const std::string& data,
                        bool view64) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS | (view64 ? KEY_WOW64_64KEY : 0), nullptr, &h,
                              nullptr),
              ERROR_SUCCESS)
        << path;
    ASSERT_EQ(RegSetValueExA(h, name.c_str(), 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(data.c_str()),
                             static_cast<DWORD>(data.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(h);
}

// A BHO entry in the view, with its class key (unless `name` is null) naming `module`.
inline void plantBho(const std::string& clsid, bool view64, const char* name,
                     const std::string& module) {
    plantString(std::string(kBhoKey) + "\\" + clsid, "NoExplorer", "1", view64);
    if (!name)
        return;
    const std::string cls = "SOFTWARE\\Classes\\CLSID\\" + clsid;
    plantString(cls, "", name, view64);
    if (!module.empty()) {
        plantString(cls + "\\InprocServer32", "", module, view64);
        plantString(cls + "\\InprocServer32", "ThreadingModel", "Apartment", view64);
    }
}

// A file of the machine ("C:\..." as the 32-bit process sees it).
inline void plantFile(const std::string& windowsPath, const std::string& bytes) {
    const auto host = common::MachineHostPath(windowsPath);
    ASSERT_TRUE(host) << windowsPath;
    std::filesystem::create_directories(host->parent_path());
    std::ofstream(*host, std::ios::binary | std::ios::trunc) << bytes;
}

// A module file with one translation's strings (or without version information).
inline void plantModule(const std::string& path, bool amd64, const std::string& company,
                        const std::string& comments, const std::string& version,
                        bool withVersion = true) {
    PeFileOptions o;
    o.machine = amd64 ? PeFileOptions::Machine::Amd64 : PeFileOptions::Machine::I386;
    o.withVersion = withVersion;
    o.tables = {PeStringTable{
        0x0409,
        1200,
        {{"CompanyName", company}, {"Comments", comments}, {"FileVersion", version}}}};
    plantFile(path, platform::demo::peFileBytes(o));
}

} // namespace lx::bho::test
