/*
 * Gives tests a RepairTestMachine that plants browser helper objects and reads them back. bho and
 * module pass straight to the planting helpers. list runs a full TNVLXBhoObjects enumeration and
 * returns its records, and byKey indexes those records by class id and view. dump prints a
 * registry tree so a test can compare it before and after an action.
 */
#pragma once
// A machine with browser helper objects planted by the test: BHO keys in either view, class
// keys, and module files written by the demo PE writer.

#include "BHOManager/BhoObjects.h"
#include "BhoPlant.h"
#include "Common/SharedBackupFolder.h"
#include "scan/RepairTestMachine.h"

#include <chrono>
#include <map>

namespace lx::bho::test {

class BhoTestMachine : public scan::test::RepairTestMachine {
public:
    explicit BhoTestMachine(bool win64 = true) : RepairTestMachine(win64) {}

    void bho(const std::string& clsid, bool view64, const char* name, const std::string& module) {
        plantBho(clsid, view64, name, module);
    }
    void module(const std::string& path, bool amd64, const std::string& company,
                const std::string& comments, const std::string& version, bool withVersion = true) {
        plantModule(path, amd64, company, comments, version, withVersion);
    }

    static std::string keptFolder() {
        return common::GetBackupFolder() + "\\" + std::string(kBhoFolderName);
    }

    // A fresh enumeration, run to its end.
    static std::vector<TBhoInfo> list() {
        auto e = common::TNVLXRegistryCommon::Create<TNVLXBhoObjects>(true);
        e->Resume();
        // A walk that does not finish within 20 seconds fails the test, but the records are still
        // read and returned.
        EXPECT_TRUE(e->WaitFor(std::chrono::seconds(20)));
        return e->Records();
    }

    // Keys are the class id plus "/64" or "/32" by view, so a class planted in both views gives
    // two entries; a repeated key keeps the last record.
    static std::map<std::string, TBhoInfo> byKey(const std::vector<TBhoInfo>& records) {
        std::map<std::string, TBhoInfo> out;
        for (const TBhoInfo& r : records)
            out[r.ClassId + (r.Wow64 ? "/64" : "/32")] = r;
        return out;
    }

    // Every key and value below `path`, one line each, for comparing a tree before and after.
    std::string dump(const std::string& path, bool view64) {
        HKEY h = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | view(view64), &h) !=
            ERROR_SUCCESS)
            return "<missing>";
        std::string out;
        char name[512];
        BYTE data[2048];
        for (DWORD i = 0;; ++i) {
            DWORD nameLen = sizeof name, dataLen = sizeof data, type = 0;
            if (RegEnumValueA(h, i, name, &nameLen, nullptr, &type, data, &dataLen) !=
                ERROR_SUCCESS)
                break;
            // Each value prints as "[name]type=data" with the data as raw bytes, so a string value
            // keeps its terminating null.
            out += "[" + std::string(name, nameLen) + "]" + std::to_string(type) + "=" +
                   std::string(reinterpret_cast<char*>(data), dataLen) + "\n";
        }
        // Subkey names are collected and the key is closed before recursing, so only one handle is
        // open at a time.
        std::vector<std::string> subs;
        for (DWORD i = 0;; ++i) {
            DWORD nameLen = sizeof name;
            if (RegEnumKeyExA(h, i, name, &nameLen, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            subs.emplace_back(name, nameLen);
        }
        RegCloseKey(h);
        // Subtrees nest between "name{" and "}" lines; a subkey that cannot be opened shows
        // "<missing>" inside its braces.
        for (const std::string& s : subs)
            out += s + "{\n" + dump(path + "\\" + s, view64) + "}\n";
        return out;
    }
};

} // namespace lx::bho::test
