// The path shapes of PathShapes.h through the path toolkit: missing exactly when their file is,
// once prepared as the scanners prepare a value's text.
#include "Common/PathPatterns.h"
#include "Common/PathProbe.h"
#include "EngineFixture.h"
#include "PathShapes.h"
#include "TestDrives.h"

#include <gtest/gtest.h>

namespace lx::common {
namespace {

using platform::MachineArch;
using test::TestDrives;
using test::TestRegistry;

class PathShapes : public ::testing::Test {
protected:
    PathShapes() : registry(true), drives(MachineArch::Win64) { test::AddShapeFiles(drives); }
    TestRegistry registry;
    TestDrives drives;
};

TEST_F(PathShapes, PreparedTextIsMissingExactlyWhenItsFileIs) {
    for (const test::Shape& s : test::kShapes) {
        const std::string p = StandardPreparation(s.text);
        EXPECT_EQ(IsPathMissing(p), s.missing) << s.text << "\n prepared: " << p;
    }
}

TEST_F(PathShapes, FileExistsLooksInBothViews) {
    const std::pair<const char*, bool> cases[] = {
        {R"(C:\windows\system32\only64.exe)", true},
        {R"(C:\windows\system32\only32.exe)", true},
        {R"(C:\Program Files (x86)\Only64\app64.exe)", true},
        {R"(C:\Program Files (x86)\Demo Suite)", false}, // a folder
        {R"(C:\windows\system32\neither.exe)", false},
    };
    for (const auto& [path, exists] : cases)
        EXPECT_EQ(FileExists(path), exists) << path;
}

TEST(PathShapesText, PatternsTakeAmpersandsAndOtherScripts) {
    // UTF-8 texts, as the machine's A calls carry them with the UTF-8 code page.
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\Program Files\\Tom & Jerry\\run.bat -x", "C:\\Program Files\\Tom & Jerry\\run.bat"},
        {"C:\\Program Files\\D\xC3\xA9mo\\run.bat -x", "C:\\Program Files\\D\xC3\xA9mo\\run.bat"},
        {"C:\\Program Files\\\xD0\x9F\xD1\x80\xD0\xBE\\app.exe /s",
         "C:\\Program Files\\\xD0\x9F\xD1\x80\xD0\xBE\\app.exe"},
        {"C:\\Program Files\\\xE6\x97\xA5\xE6\x9C\xAC\\gone.exe --x",
         "C:\\Program Files\\\xE6\x97\xA5\xE6\x9C\xAC\\gone.exe"},
    };
    for (const auto& [text, program] : cases) {
        EXPECT_EQ(PatternP2().Search(text).Group(0), program) << text;
        EXPECT_EQ(PatternP3Anchored().Search(text).Group(0), program) << text;
    }
}

} // namespace
} // namespace lx::common
