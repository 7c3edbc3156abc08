#include "Common/scanners/other/HelpRes.h"
#include "OtherMachine.h"

#include <gtest/gtest.h>

namespace lx::common {
namespace {

using test::FakeSettings;
using test::Found;
using test::OtherMachine;
using V = std::vector<Found>;

const std::string kHelp = "SOFTWARE\\Microsoft\\Windows\\Help";
const std::string kHtmlHelp = "SOFTWARE\\Microsoft\\Windows\\HTML Help";
const std::string kH = "HKEY_LOCAL_MACHINE\\" + kHelp;
const std::string kHh = "HKEY_LOCAL_MACHINE\\" + kHtmlHelp;

V scanHelp(const FakeSettings& settings = {}) {
    return test::Scan(kSectionHelpResources,
                      [&] { return TNVLXRegistryCommon::Create<TNVLXHelpRes>(true, settings); });
}

// Each value name is a help file, its data the folder holding it.
TEST(HelpRes, NameIsTheFileDataTheFolderAndTheFullPathIsReported) {
    OtherMachine m;
    m.files.file("Help/app.hlp");
    m.files.file("windows/Help/win.chm");
    m.files.file("Program Files/My Application/my.chm");
    auto& reg = m.registry;
    reg.str(HKEY_LOCAL_MACHINE, kHelp, "app.hlp", "C:\\Help");
    reg.str(HKEY_LOCAL_MACHINE, kHelp, "gone.hlp", "C:\\Help");
    // A folder in the default value: the tested path ends in a backslash and is no file.
    reg.str(HKEY_LOCAL_MACHINE, kHelp, "", "C:\\Help");
    reg.str(HKEY_LOCAL_MACHINE, kHelp, "win.chm", "%SystemRoot%\\Help", false, REG_EXPAND_SZ);
    reg.str(HKEY_LOCAL_MACHINE, kHelp, "gone.chm", "%SystemRoot%\\Help", false, REG_EXPAND_SZ);
    reg.str(HKEY_LOCAL_MACHINE, kHelp, "my.chm", "C:\\PROGRA~1\\MYAPPL~1");
    reg.str(HKEY_LOCAL_MACHINE, kHelp, "MRUList", "C:\\Help");
    reg.str(HKEY_LOCAL_MACHINE, kHelp + "\\Sub", "mrulist", "C:\\Help");
    reg.dword(HKEY_LOCAL_MACHINE, kHelp, "count.hlp", 3);
    reg.str(HKEY_LOCAL_MACHINE, kHelp + "\\Sub", "sub.hlp", "C:\\Help");
    reg.str(HKEY_LOCAL_MACHINE, kHelp + "\\Sub\\Deeper", "deep.hlp", "C:\\Help");
    reg.str(HKEY_LOCAL_MACHINE, kHtmlHelp, "gone.chm", "C:\\Gone");

    EXPECT_EQ(scanHelp(), (V{
                              {kH, "gone.hlp", "C:\\Help\\gone.hlp"},
                              {kH, "", "C:\\Help\\"},
                              {kH, "gone.chm", "C:\\windows\\Help\\gone.chm"},
                              {kH + "\\Sub", "sub.hlp", "C:\\Help\\sub.hlp"},
                              {kHh, "gone.chm", "C:\\Gone\\gone.chm"},
                          }));
}

TEST(HelpRes, ExcludedKeysAndFoldersAreNotReported) {
    OtherMachine m;
    auto& reg = m.registry;
    reg.str(HKEY_LOCAL_MACHINE, kHelp, "a.hlp", "C:\\Secret\\Help");
    reg.str(HKEY_LOCAL_MACHINE, kHelp, "b.hlp", "C:\\Open");
    reg.str(HKEY_LOCAL_MACHINE, kHtmlHelp, "c.chm", "C:\\Open");
    FakeSettings settings;
    settings.folder = "c:\\secret";
    settings.keys = "\"HTML Help\"";
    EXPECT_EQ(scanHelp(settings), (V{{kH, "b.hlp", "C:\\Open\\b.hlp"}}));
}

TEST(HelpRes, On64BitWindowsEachViewHasItsOwnHelpKey) {
    OtherMachine m(true);
    m.registry.str(HKEY_LOCAL_MACHINE, kHelp, "a.hlp", "C:\\Gone");
    m.registry.str(HKEY_LOCAL_MACHINE, kHelp, "b.hlp", "C:\\Gone", true);
    EXPECT_EQ(scanHelp(), (V{
                              {kH, "a.hlp", "C:\\Gone\\a.hlp", false},
                              {kH, "b.hlp", "C:\\Gone\\b.hlp", true},
                          }));
}

} // namespace
} // namespace lx::common
