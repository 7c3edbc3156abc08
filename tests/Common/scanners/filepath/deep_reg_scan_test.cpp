#include "Common/scanners/filepath/DeepRegScan.h"
#include "ScanFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lx::common {
namespace {

using test::Scan;
using test::ScanMachine;
using ::testing::ElementsAre;

TEST(DeepRegScan, NarrowsWithP2ThenTheDelimitedRunsTheLastFoundDeciding) {
    ScanMachine m;
    auto& r = m.registry;
    const char* key = R"(SOFTWARE\Vendor)";
    r.str(HKEY_CURRENT_USER, key, "Gone", R"(C:\Gone\file.dat)");
    r.str(HKEY_CURRENT_USER, key, "Args", R"(C:\Program Files\App\tool.dat -x)");
    // P2 takes the whole text, which is missing; P6 then stops at the blank, and
    // "C:\Present " names the existing folder.
    r.str(HKEY_CURRENT_USER, key, "Words", R"(C:\Present more.text)");
    // None of P2, P5, P6 is found: the whole text decides.
    r.str(HKEY_CURRENT_USER, key, "NoExtension", R"(C:\Gone\daemon)");
    r.str(HKEY_CURRENT_USER, key, "List", R"(C:\Gone\a.dat;C:\Gone\b.dat)");
    r.str(HKEY_CURRENT_USER, key, "Wild", R"(C:\Gone\*.dat)");
    r.str(HKEY_CURRENT_USER, key, "MRUList", R"(C:\Gone\mru.dat)");
    r.str(HKEY_CURRENT_USER,
          R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders)", "Personal",
          R"(C:\Gone\Documents)");

    EXPECT_THAT(Scan<TNVLXDeepRegScan>(kSectionDeepRegistryScan),
                ElementsAre(R"(HKEY_CURRENT_USER\SOFTWARE\Vendor : Gone = C:\Gone\file.dat)",
                            R"(HKEY_CURRENT_USER\SOFTWARE\Vendor : NoExtension = C:\Gone\daemon)"));
}

TEST(DeepRegScan, WalksSoftwareTreesEventsAndEachProfilesSoftware) {
    ScanMachine m;
    auto& r = m.registry;
    r.str(HKEY_CURRENT_USER, R"(SOFTWARE\L1\L2\L3\L4\L5\L6\L7)", "x", R"(C:\Gone\level7.dat)");
    r.str(HKEY_CURRENT_USER, R"(SOFTWARE\L1\L2\L3\L4\L5\L6\L7\L8)", "x", R"(C:\Gone\level8.dat)");
    r.str(HKEY_CURRENT_USER, R"(AppEvents\Schemes\Apps\.Default\Beep\.Current)", "",
          R"(C:\Gone\beep.wav)");
    r.str(HKEY_CURRENT_USER, R"(Environment)", "Temp", R"(C:\Gone\temp)");
    r.str(HKEY_LOCAL_MACHINE, R"(SOFTWARE\Vendor)", "Machine", R"(C:\Gone\machine.dat)");
    // Below HKEY_USERS only each profile's software tree; the user's own hive ("S-...") is
    // a protected key and already walked as HKEY_CURRENT_USER.
    r.str(HKEY_USERS, R"(.DEFAULT\Software\Vendor)", "Default", R"(C:\Gone\default.dat)");
    r.str(HKEY_USERS, R"(.DEFAULT\Environment)", "Temp", R"(C:\Gone\temp)");

    EXPECT_THAT(
        Scan<TNVLXDeepRegScan>(kSectionDeepRegistryScan),
        ElementsAre(
            R"(HKEY_CURRENT_USER\SOFTWARE\L1\L2\L3\L4\L5\L6\L7 : x = C:\Gone\level7.dat)",
            R"(HKEY_CURRENT_USER\AppEvents\Schemes\Apps\.Default\Beep\.Current :  = C:\Gone\beep.wav)",
            R"(HKEY_LOCAL_MACHINE\SOFTWARE\Vendor : Machine = C:\Gone\machine.dat)",
            R"(HKEY_USERS\.Default\Software\Vendor : Default = C:\Gone\default.dat)"));
}

// The program's own key records where a disabled component's module was: not a problem, in
// either view or under a profile; the same value of another vendor is one.
TEST(DeepRegScan, TheProgramsOwnKeyIsNeverAProblem) {
    ScanMachine m(true);
    auto& r = m.registry;
    r.str(HKEY_LOCAL_MACHINE, R"(SOFTWARE\Nordavin\Lumivex\Browser Helper Objects)",
          "{DE30B0B0-0000-4000-8000-000000000011}", R"(C:\Gone\helper.dll)");
    r.str(HKEY_LOCAL_MACHINE, R"(SOFTWARE\Nordavin\Lumivex\64bit\Browser Helper Objects)",
          "{DE30B0B0-0000-4000-8000-000000000012}", R"(C:\Gone\helper64.dll)", true);
    r.str(HKEY_CURRENT_USER, R"(Software\Nordavin\Lumivex\Options)", "backup_folder",
          R"(C:\Gone\Backups)");
    r.str(HKEY_USERS, R"(.DEFAULT\Software\Nordavin\Lumivex\Options)", "backup_folder",
          R"(C:\Gone\Backups)");
    r.str(HKEY_LOCAL_MACHINE, R"(SOFTWARE\Nordavin\Other)", "Module", R"(C:\Gone\other.dll)");
    EXPECT_THAT(
        Scan<TNVLXDeepRegScan>(kSectionDeepRegistryScan),
        ElementsAre(R"(HKEY_LOCAL_MACHINE\SOFTWARE\Nordavin\Other : Module = C:\Gone\other.dll)"));
}

// The user's keys are shared by both views: their problems are listed once.
TEST(DeepRegScan, SecondSeriesInThe64BitView) {
    ScanMachine m(true);
    auto& r = m.registry;
    r.str(HKEY_CURRENT_USER, R"(SOFTWARE\Vendor)", "User", R"(C:\Gone\user.dat)");
    r.str(HKEY_LOCAL_MACHINE, R"(SOFTWARE\Vendor)", "x64", R"(C:\Gone\x64.dat)", true);
    EXPECT_THAT(Scan<TNVLXDeepRegScan>(kSectionDeepRegistryScan),
                ElementsAre(R"(HKEY_CURRENT_USER\SOFTWARE\Vendor : User = C:\Gone\user.dat)",
                            R"(HKEY_LOCAL_MACHINE\SOFTWARE\Vendor : x64 = C:\Gone\x64.dat [64])"));
}

// A shared machine key (Microsoft\OLE) is examined once: in the default pass when that pass
// reaches it, else in the 64-bit pass, which must not skip it then.
TEST(DeepRegScan, ASharedKeyIsExaminedOnceWhicheverPassReachesIt) {
    const std::string shared =
        R"(HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\OLE : Gone = C:\Gone\ole.dat)";
    const struct {
        const char* key32; // a key written in the default view, making its 32-bit branch
        std::string reported;
    } cases[] = {
        {R"(SOFTWARE\Microsoft\Other32)", shared},
        {R"(SOFTWARE\Vendor32)", shared + " [64]"},
    };
    for (const auto& c : cases) {
        ScanMachine m(true);
        auto& r = m.registry;
        r.str(HKEY_LOCAL_MACHINE, c.key32, "Here", R"(C:\Lib\present.dat)");
        r.str(HKEY_LOCAL_MACHINE, R"(SOFTWARE\Microsoft\OLE)", "Gone", R"(C:\Gone\ole.dat)", true);
        EXPECT_THAT(Scan<TNVLXDeepRegScan>(kSectionDeepRegistryScan), ElementsAre(c.reported))
            << c.key32;
    }
}

} // namespace
} // namespace lx::common
