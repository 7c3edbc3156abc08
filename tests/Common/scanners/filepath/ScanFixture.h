#pragma once
// A small machine for the section scanners: a registry and a C: drive made in the test, and a
// runner that scans synchronously and gives back the problems found as short texts.

#include "Common/EngineFixture.h"
#include "Common/ScanNotify.h"
#include "Common/ScanState.h"
#include "Common/SectionCatalogue.h"
#include "Common/TestDrives.h"
#include "platform/system/SystemServices.h"

#include <chrono>
#include <exception>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lx::common::test {

// Registry and drives of one architecture, plus the variable APPDIR for expansion tests.
class ScanMachine {
public:
    explicit ScanMachine(bool win64 = false)
        : registry(win64),
          drives(win64 ? platform::MachineArch::Win64 : platform::MachineArch::Win32) {
        drives.file("Lib/present.dll");
        drives.file("Lib/present.dat");
        drives.file("Program Files/App/app.exe");
        drives.file("Program Files/App/tool.dat");
        drives.dir("App.v2");
        drives.dir("Present");
        if (auto services = platform::SystemServices::current())
            services->setVariable("APPDIR", "C:\\Program Files\\App");
    }

    TestRegistry registry;
    TestDrives drives;
};

// "ROOT\key : name = data", then " [64]" for the 64-bit view and " => related" when set.
inline std::string Describe(const TNVLXRegProblem& p) {
    std::string s = p.KeyPath + " : " + p.ValueName + " = " + p.ValueData;
    if (p.Wow64View)
        s += " [64]";
    if (!p.RelatedKey.empty())
        s += " => " + p.RelatedKey;
    return s;
}

// Runs a scanner made suspended to its end on a direct dispatcher and describes what it found,
// in order. Every problem must be a registry-value problem of `section`.
template <class Scanner>
std::vector<std::string> Scan(int section, const FakeSettings& settings = {}) {
    SetNotifyDispatcher(nullptr);
    ScanProblems().Clear();
    auto scanner = TNVLXRegistryCommon::Create<Scanner>(true, settings);
    scanner->Resume();
    EXPECT_TRUE(scanner->WaitFor(std::chrono::seconds(20)));
    if (const auto fatal = scanner->FatalException())
        std::rethrow_exception(fatal);
    std::vector<std::string> found;
    for (std::size_t i = 0; i < ScanProblems().Count(); ++i) {
        const TNVLXRegProblem& p = *ScanProblems().At(i);
        EXPECT_EQ(p.Kind, kProblemRegistryValue) << Describe(p);
        EXPECT_EQ(p.SectionId, section) << Describe(p);
        EXPECT_TRUE(p.FilePath.empty()) << Describe(p);
        EXPECT_FALSE(p.Skip) << Describe(p);
        found.push_back(Describe(p));
    }
    return found;
}

} // namespace lx::common::test
