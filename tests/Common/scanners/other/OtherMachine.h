#pragma once
// A small machine for the section scanner tests: a registry and a C: drive made in the test and
// installed as the ones the Win32 calls answer from, and a way to run a scanner to its end and
// read back what it reported.

#include "Common/EngineFixture.h"
#include "Common/ProblemList.h"
#include "Common/ScanState.h"
#include "Common/SectionCatalogue.h"
#include "platform/files/FileSystem.h"
#include "platform/files/TestMachine.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace lx::common::test {

// What a registry scanner reported, in the fields that tell problems apart.
struct Found {
    std::string key, name, data;
    bool wow64 = false;
    bool operator==(const Found&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Found& f) {
    return os << "{" << f.key << " | " << f.name << " | " << f.data << (f.wow64 ? " | 64" : "")
              << "}";
}

class OtherMachine {
public:
    explicit OtherMachine(bool win64 = false)
        : registry(win64),
          files(win64 ? platform::MachineArch::Win64 : platform::MachineArch::Win32),
          previous_(platform::FileSystem::current()) {
        platform::FileSystem::setCurrent(files.shared());
    }
    ~OtherMachine() { platform::FileSystem::setCurrent(previous_); }
    OtherMachine(const OtherMachine&) = delete;
    OtherMachine& operator=(const OtherMachine&) = delete;

    TestRegistry registry;
    platform::test::TestMachine files;

private:
    std::shared_ptr<platform::FileSystem> previous_;
};

// Resumes a suspended scanner and waits for its end.
inline void RunToEnd(const std::shared_ptr<TNVLXRegistryCommon>& scanner) {
    ASSERT_NE(scanner, nullptr);
    scanner->Resume();
    ASSERT_TRUE(scanner->WaitFor(std::chrono::seconds(30)));
    EXPECT_EQ(scanner->FatalException(), nullptr);
}

// The problems of the scan so far, checking that each is a registry-value problem of `section`.
inline std::vector<Found> Reported(std::uint8_t section) {
    std::vector<Found> out;
    for (std::size_t i = 0; i < ScanProblems().Count(); ++i) {
        const TNVLXRegProblem* p = ScanProblems().At(i);
        EXPECT_EQ(p->SectionId, section) << p->KeyPath;
        EXPECT_EQ(p->Kind, kProblemRegistryValue) << p->KeyPath;
        EXPECT_TRUE(p->RelatedKey.empty() && p->FilePath.empty() && !p->Skip) << p->KeyPath;
        out.push_back({p->KeyPath, p->ValueName, p->ValueData, p->Wow64View});
    }
    return out;
}

// Runs a fresh scanner of `section` made by `make` and returns what it reported.
template <class Make> std::vector<Found> Scan(std::uint8_t section, Make make) {
    ScanProblems().Clear();
    std::shared_ptr<TNVLXRegistryCommon> scanner = make();
    RunToEnd(scanner);
    return Reported(section);
}

} // namespace lx::common::test
