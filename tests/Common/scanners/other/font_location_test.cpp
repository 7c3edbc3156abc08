#include "Common/scanners/other/FontLocation.h"
#include "OtherMachine.h"

#include <gtest/gtest.h>

namespace lx::common {
namespace {

using test::FakeSettings;
using test::Found;
using test::OtherMachine;
using V = std::vector<Found>;

const std::string kNtFonts = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const std::string kFonts = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Fonts";
const std::string kNt = "HKEY_LOCAL_MACHINE\\" + kNtFonts;
const std::string kCv = "HKEY_LOCAL_MACHINE\\" + kFonts;

V scanFonts(const FakeSettings& settings = {}) {
    return test::Scan(kSectionWindowsFonts, [&] {
        return TNVLXRegistryCommon::Create<TNVLXFontLocation>(true, settings);
    });
}

TEST(FontLocation, BareNamesAreLookedForInTheFontsFolderFullPathsAsTheyStand) {
    OtherMachine m;
    m.files.file("windows/Fonts/arial.ttf");
    m.files.dir("windows/Fonts/folder.ttf");
    m.files.file("Other/full.ttf");
    auto& reg = m.registry;
    reg.str(HKEY_LOCAL_MACHINE, kNtFonts, "Arial (TrueType)", "arial.ttf");
    reg.str(HKEY_LOCAL_MACHINE, kNtFonts, "Gone (TrueType)", "gone.ttf");
    reg.str(HKEY_LOCAL_MACHINE, kNtFonts, "Full", "C:\\Other\\full.ttf");
    reg.str(HKEY_LOCAL_MACHINE, kNtFonts, "FullGone", "C:\\Other\\gone.ttf");
    // A folder is no font file.
    reg.str(HKEY_LOCAL_MACHINE, kNtFonts, "Folder", "folder.ttf");
    // Variables are expanded before the test.
    reg.str(HKEY_LOCAL_MACHINE, kNtFonts, "Env", "%windir%\\Fonts\\arial.ttf", false,
            REG_EXPAND_SZ);
    reg.str(HKEY_LOCAL_MACHINE, kNtFonts, "EnvGone", "%windir%\\Fonts\\gone.ttf", false,
            REG_EXPAND_SZ);
    // Only this exact spelling is passed over (value names ignore case, hence two keys).
    reg.str(HKEY_LOCAL_MACHINE, kNtFonts, "MRUList", "gone.ttf");
    reg.str(HKEY_LOCAL_MACHINE, kNtFonts + "\\Sub", "mrulist", "gone.ttf");
    reg.dword(HKEY_LOCAL_MACHINE, kNtFonts, "Number", 1);
    // MaxLevel 1: a direct sub-key's values count, deeper ones do not.
    reg.str(HKEY_LOCAL_MACHINE, kNtFonts + "\\Sub", "SubGone", "sub.ttf");
    reg.str(HKEY_LOCAL_MACHINE, kNtFonts + "\\Sub\\Deeper", "DeepGone", "deep.ttf");
    reg.str(HKEY_LOCAL_MACHINE, kFonts, "Other", "other.fon");

    EXPECT_EQ(scanFonts(), (V{
                               {kNt, "Gone (TrueType)", "gone.ttf"},
                               {kNt, "FullGone", "C:\\Other\\gone.ttf"},
                               {kNt, "Folder", "folder.ttf"},
                               {kNt, "EnvGone", "%windir%\\Fonts\\gone.ttf"},
                               {kNt + "\\Sub", "mrulist", "gone.ttf"},
                               {kNt + "\\Sub", "SubGone", "sub.ttf"},
                               {kCv, "Other", "other.fon"},
                           }));
}

TEST(FontLocation, WithoutAFontsFolderBareNamesAreLookedForInTheDriveRoot) {
    OtherMachine m;
    m.files.file("rootfont.ttf");
    m.registry.str(HKEY_LOCAL_MACHINE, kNtFonts, "Root", "rootfont.ttf");
    m.registry.str(HKEY_LOCAL_MACHINE, kNtFonts, "Gone", "gone.ttf");

    auto scanner = TNVLXRegistryCommon::Create<TNVLXFontLocation>(true, FakeSettings{});
    EXPECT_EQ(scanner->FontsFolder(), "");
    test::RunToEnd(scanner);
    EXPECT_EQ(test::Reported(kSectionWindowsFonts), (V{{kNt, "Gone", "gone.ttf"}}));
}

TEST(FontLocation, ExcludedKeysAreNotExamined) {
    OtherMachine m;
    m.files.dir("windows/Fonts");
    m.registry.str(HKEY_LOCAL_MACHINE, kNtFonts, "Gone", "gone.ttf");
    m.registry.str(HKEY_LOCAL_MACHINE, kFonts, "Gone", "gone.ttf");
    FakeSettings settings;
    settings.keys = "nt\\currentversion";
    EXPECT_EQ(scanFonts(settings), (V{{kCv, "Gone", "gone.ttf"}}));
}

TEST(FontLocation, On64BitWindowsBothViewsAreWalked) {
    OtherMachine m(true);
    m.files.dir("windows/Fonts");
    auto& reg = m.registry;
    // The NT Fonts key is shared by both views (listed once); the other Fonts key is
    // redirected.
    reg.str(HKEY_LOCAL_MACHINE, kNtFonts, "Shared", "shared.ttf");
    reg.str(HKEY_LOCAL_MACHINE, kFonts, "Only32", "a.ttf");
    reg.str(HKEY_LOCAL_MACHINE, kFonts, "Only64", "b.ttf", true);

    EXPECT_EQ(scanFonts(), (V{
                               {kNt, "Shared", "shared.ttf", false},
                               {kCv, "Only32", "a.ttf", false},
                               {kCv, "Only64", "b.ttf", true},
                           }));
}

} // namespace
} // namespace lx::common
