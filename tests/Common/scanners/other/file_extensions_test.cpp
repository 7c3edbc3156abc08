#include "Common/scanners/other/FileExtensions.h"
#include "OtherMachine.h"

#include <gtest/gtest.h>

namespace lx::common {
namespace {

using test::FakeSettings;
using test::Found;
using test::OtherMachine;
using V = std::vector<Found>;

V scanTypes(const FakeSettings& settings = {}) {
    return test::Scan(kSectionFileExtensions, [&] {
        return TNVLXRegistryCommon::Create<TNVLXFileExtensions>(true, settings);
    });
}

void openCommand(test::TestRegistry& reg, const std::string& type, const std::string& cmd,
                 bool view64 = false) {
    reg.str(HKEY_CLASSES_ROOT, type + "\\shell\\open\\command", "", cmd, view64);
}

TEST(FileExtensions, FileTypesWhoseOpenProgramIsGoneAreReported) {
    OtherMachine m;
    m.files.file("Apps/here.exe");
    m.files.file("Program Files/My Application/app.exe");
    auto& reg = m.registry;
    const struct {
        const char* type;
        const char* cmd;
        const char* read; // reported data (the command as the value reader gives it), or null
    } cases[] = {
        {"a.gone", "\"C:\\Apps\\gone.exe\" \"%1\"", "C:\\Apps\\gone.exe"},
        {"b.here", "\"C:\\Apps\\here.exe\" \"%1\"", nullptr},
        {"c.env", "%SystemRoot%\\system32\\gone.exe %1", "%SystemRoot%\\system32\\gone.exe"},
        {"d.short", "C:\\PROGRA~1\\MYAPPL~1\\app.exe /open", nullptr},
        // "exe" is matched in lower case only.
        {"e.upper", "C:\\APPS\\GONE.EXE %1", nullptr},
        // No drive, or a comma (a rundll32 command): not reported.
        {"f.rundll", "rundll32.exe shell32.dll,OpenAs_RunDLL %1", nullptr},
        {"g.comma", "C:\\Apps\\a,b\\gone.exe", nullptr},
        // The program ends at the last "exe": what follows it does not count.
        {"h.index", "C:\\Apps\\gone.exe,1", "C:\\Apps\\gone.exe,1"},
        {"i.suffix", "C:\\Apps\\here.exe.bak", nullptr},
    };
    V expected;
    for (const auto& c : cases) {
        openCommand(reg, c.type, c.cmd);
        if (c.read)
            expected.push_back({std::string("HKEY_CLASSES_ROOT\\") + c.type, "", c.read});
    }
    EXPECT_EQ(scanTypes(), expected);
}

TEST(FileExtensions, TypesOnTheFirstTwoLevelsAreExamined) {
    OtherMachine m;
    auto& reg = m.registry;
    openCommand(reg, "Top", "C:\\gone.exe");
    openCommand(reg, "Outer\\Inner", "C:\\gone.exe");
    openCommand(reg, "A\\B\\C", "C:\\gone.exe");
    // Values of the visited keys themselves are not examined.
    reg.str(HKEY_CLASSES_ROOT, "Values", "", "C:\\gone.exe");
    EXPECT_EQ(scanTypes(), (V{
                               {"HKEY_CLASSES_ROOT\\Outer\\Inner", "", "C:\\gone.exe"},
                               {"HKEY_CLASSES_ROOT\\Top", "", "C:\\gone.exe"},
                           }));
}

TEST(FileExtensions, ExcludedTypesAndProgramsAreNotReported) {
    OtherMachine m;
    auto& reg = m.registry;
    openCommand(reg, "kept", "C:\\Apps\\gone.exe");
    openCommand(reg, "skipped", "C:\\Apps\\gone.exe");
    openCommand(reg, "private", "C:\\Private\\gone.exe");
    FakeSettings settings;
    settings.keys = "ROOT\\SKIPPED";
    settings.folder = "c:\\private\\";
    EXPECT_EQ(scanTypes(settings), (V{{"HKEY_CLASSES_ROOT\\kept", "", "C:\\Apps\\gone.exe"}}));
}

TEST(FileExtensions, ATypeKeyTheWalkCannotEnterIsStillExamined) {
    OtherMachine m;
    auto& reg = m.registry;
    // The user's type keys grant less than full access: the walk does not enter them, but
    // their open command is read all the same.
    reg.str(HKEY_CURRENT_USER, "Software\\Classes\\locked\\shell\\open\\command", "",
            "C:\\Apps\\gone.exe");
    reg.str(HKEY_CURRENT_USER, "Software\\Classes\\Outer\\inner\\shell\\open\\command", "",
            "C:\\Apps\\inner.exe");
    reg.restrictCurrentUser("Software\\Classes\\locked", KEY_READ);
    reg.restrictCurrentUser("Software\\Classes\\Outer", KEY_READ);
    EXPECT_EQ(scanTypes(), (V{{"HKEY_CLASSES_ROOT\\locked", "", "C:\\Apps\\gone.exe"}}));
}

// A type key both views share is listed once; class identifiers differ per view.
TEST(FileExtensions, On64BitWindowsBothViewsOfTheClassesAreWalked) {
    OtherMachine m(true);
    auto& reg = m.registry;
    openCommand(reg, "shared", "C:\\gone.exe");
    // Class identifiers are one of the redirected parts of the classes.
    openCommand(reg, "CLSID\\{0001}", "C:\\gone32.exe");
    openCommand(reg, "CLSID\\{0002}", "C:\\gone64.exe", true);
    EXPECT_EQ(scanTypes(), (V{
                               {"HKEY_CLASSES_ROOT\\CLSID\\{0001}", "", "C:\\gone32.exe", false},
                               {"HKEY_CLASSES_ROOT\\shared", "", "C:\\gone.exe", false},
                               {"HKEY_CLASSES_ROOT\\CLSID\\{0002}", "", "C:\\gone64.exe", true},
                           }));
}

} // namespace
} // namespace lx::common
