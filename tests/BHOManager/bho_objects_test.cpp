// The BHO enumerator's statuses in both views, and Disable, Enable and Delete on a small machine.
#include "BHOManager/VerInfo.h"
#include "BhoTestMachine.h"

namespace lx::bho::test {
namespace {

const std::string kPf = "C:\\Program Files";
const std::string kPf86 = "C:\\Program Files (x86)";

struct Expected {
    const char* clsid;
    bool view64;
    const char* name;
    const char* description;
    const char* version;
    const char* modulePath;
};

TEST(BhoObjects, EveryStatusInBothViews) {
    BhoTestMachine m;
    m.module(kPf86 + "\\Alpha\\alpha.dll", false, "Alpha Soft", " toolbar", "1.2.3.4");
    m.bho("{A0000000-0000-0000-0000-000000000001}", false, "Alpha Helper",
          kPf86 + "\\Alpha\\alpha.dll");
    m.module(kPf + "\\Beta\\beta.dll", true, "Бета", "", "6.0");
    m.bho("{B0000000-0000-0000-0000-000000000002}", true, "Beta Helper 64",
          kPf + "\\Beta\\beta.dll");
    m.bho("{C0000000-0000-0000-0000-000000000003}", false, nullptr, "");
    m.bho("{D0000000-0000-0000-0000-000000000004}", false, "No Server", "");
    m.bho("{E0000000-0000-0000-0000-000000000005}", false, "Gone Helper",
          kPf86 + "\\Gone\\gone.dll");
    m.module(kPf86 + "\\Plain\\plain.dll", false, "", "", "", false);
    m.bho("{F0000000-0000-0000-0000-000000000006}", false, "Plain Helper",
          kPf86 + "\\Plain\\plain.dll");
    // Through TreatAs: the class names another class whose server is registered.
    m.bho("{A1000000-0000-0000-0000-000000000007}", false, "Treated", "");
    m.setString(HKEY_LOCAL_MACHINE,
                "SOFTWARE\\Classes\\CLSID\\{A1000000-0000-0000-0000-000000000007}\\TreatAs", "",
                "{A0000000-0000-0000-0000-000000000001}");
    // A 64-bit module in the real system folder, named with a variable: the 32-bit process
    // sees SysWOW64 there, which does not hold it.
    m.module("C:\\windows\\Sysnative\\native64.dll", true, "Native", "", "10.0");
    m.bho("{A2000000-0000-0000-0000-000000000008}", true, "Native Helper",
          "%SystemRoot%\\System32\\native64.dll");
    // The 64-bit class key is missing: the default view's is taken.
    m.bho("{A3000000-0000-0000-0000-000000000009}", true, nullptr, "");
    m.module(kPf86 + "\\Mixed\\mixed.dll", false, "Mixed Soft", "", "3.3");
    m.bho("{A3000000-0000-0000-0000-000000000009}", false, "Mixed", kPf86 + "\\Mixed\\mixed.dll");
    // A bare file name is looked for where the loader looks.
    m.module("C:\\windows\\syswow64\\bare32.dll", false, "Bare", "", "2.0");
    m.bho("{A4000000-0000-0000-0000-00000000000A}", false, "Bare", "bare32.dll");

    const Expected expected[] = {
        {"{A0000000-0000-0000-0000-000000000001}", false, "Alpha Helper", "Alpha Soft toolbar",
         "1.2.3.4", "C:\\Program Files (x86)\\Alpha\\alpha.dll"},
        {"{B0000000-0000-0000-0000-000000000002}", true, "Beta Helper 64", "Бета", "6.0",
         "C:\\Program Files\\Beta\\beta.dll"},
        {"{C0000000-0000-0000-0000-000000000003}", false, "Unknown", "MODULE NOT REGISTERED", "",
         ""},
        {"{D0000000-0000-0000-0000-000000000004}", false, "No Server", "REGISTRATION ERROR", "",
         ""},
        {"{E0000000-0000-0000-0000-000000000005}", false, "Gone Helper", "MODULE NOTFOUND", "",
         "C:\\Program Files (x86)\\Gone\\gone.dll"},
        {"{F0000000-0000-0000-0000-000000000006}", false, "Plain Helper", "", "NOVERSION",
         "C:\\Program Files (x86)\\Plain\\plain.dll"},
        {"{A1000000-0000-0000-0000-000000000007}", false, "Treated", "Alpha Soft toolbar",
         "1.2.3.4", "C:\\Program Files (x86)\\Alpha\\alpha.dll"},
        {"{A2000000-0000-0000-0000-000000000008}", true, "Native Helper", "Native", "10.0",
         "%SystemRoot%\\System32\\native64.dll"},
        {"{A3000000-0000-0000-0000-000000000009}", true, "Mixed", "Mixed Soft", "3.3",
         "C:\\Program Files (x86)\\Mixed\\mixed.dll"},
        {"{A3000000-0000-0000-0000-000000000009}", false, "Mixed", "Mixed Soft", "3.3",
         "C:\\Program Files (x86)\\Mixed\\mixed.dll"},
        {"{A4000000-0000-0000-0000-00000000000A}", false, "Bare", "Bare", "2.0", "bare32.dll"},
    };
    const auto records = BhoTestMachine::list();
    const auto found = BhoTestMachine::byKey(records);
    EXPECT_EQ(records.size(), std::size(expected));
    for (const Expected& e : expected) {
        SCOPED_TRACE(std::string(e.clsid) + (e.view64 ? " 64" : " 32"));
        const auto it = found.find(std::string(e.clsid) + (e.view64 ? "/64" : "/32"));
        ASSERT_NE(it, found.end());
        EXPECT_EQ(it->second.Name, e.name);
        EXPECT_EQ(it->second.Description, e.description);
        EXPECT_EQ(it->second.Version, e.version);
        EXPECT_EQ(it->second.ModulePath, e.modulePath);
        EXPECT_EQ(it->second.Enabled, 1);
    }
}

TEST(BhoObjects, TheLastTranslationDecides) {
    BhoTestMachine m(false);
    PeFileOptions o;
    o.machine = PeFileOptions::Machine::I386;
    o.tables = {
        PeStringTable{0x0409, 1200, {{"CompanyName", "First"}, {"FileVersion", "1"}}},
        PeStringTable{0x0407,
                      1252,
                      {{"CompanyName", "Zweite"}, {"Comments", " GmbH"}, {"FileVersion", "2"}}}};
    m.writeFile("C:\\Two\\two.dll", platform::demo::peFileBytes(o));
    m.bho("{A5000000-0000-0000-0000-00000000000B}", false, "Two", "C:\\Two\\two.dll");
    const auto records = BhoTestMachine::list();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Description, "Zweite GmbH");
    EXPECT_EQ(records[0].Version, "2");
    const TNVLXVerInfo info("C:\\Two\\two.dll");
    ASSERT_EQ(info.TranslationCount(), 2);
    EXPECT_EQ(info.TranslationString(0), "040904b0");
    EXPECT_EQ(info.TranslationString(1), "040704e4");
    EXPECT_EQ(info.StringValue("040904b0", "CompanyName"), "First");
    EXPECT_EQ(info.StringValue("040904b0", "Comments"), "");
    EXPECT_EQ(info.FixedFileInfo().dwSignature, VS_FFI_SIGNATURE);
    EXPECT_FALSE(TNVLXVerInfo("C:\\Two\\missing.dll").HasVersionInfo());
}

// Disable and enable again, in each view: key, saved value and module file end as they began.
TEST(BhoObjects, DisableEnableRoundTripInBothViews) {
    for (const bool view64 : {false, true}) {
        SCOPED_TRACE(view64 ? "64-bit view" : "default view");
        BhoTestMachine m;
        const std::string clsid = "{A6000000-0000-0000-0000-00000000000C}";
        const std::string module = (view64 ? kPf : kPf86) + "\\Round\\round.dll";
        m.module(module, view64, "Round Trip", "", "4.5");
        m.bho(clsid, view64, "Round", module);
        m.setString(HKEY_LOCAL_MACHINE, std::string(kBhoKey) + "\\" + clsid + "\\Sub\\Deeper",
                    "Kept", "всё", view64);
        const std::string bhoKey = std::string(kBhoKey) + "\\" + clsid;
        const std::string store(StoreKeyFor(view64));
        const std::string before = m.dump(bhoKey, view64);
        const std::string moduleBytes = m.readFile(module);
        const std::string kept = BhoTestMachine::keptFolder() + "\\round.dll";

        auto disabler = common::TNVLXRegistryCommon::Create<TNVLXBhoObjects>(true);
        ASSERT_EQ(disabler->Disable(clsid, module, view64), BhoChange::Done);
        EXPECT_TRUE(m.prompts().MessageTexts().empty());
        EXPECT_FALSE(m.keyExists(HKEY_LOCAL_MACHINE, bhoKey, view64));
        EXPECT_EQ(m.dump(store + "\\" + clsid, view64), before);
        EXPECT_TRUE(m.valueExists(HKEY_LOCAL_MACHINE, store, clsid, view64));
        EXPECT_FALSE(m.fileExists(module));
        EXPECT_EQ(m.readFile(kept), moduleBytes);
        // Listed as disabled in its own view, described from the kept copy.
        auto records = BhoTestMachine::list();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].Enabled, 0);
        EXPECT_EQ(records[0].Wow64, view64 ? 1 : 0);
        EXPECT_EQ(records[0].Version, "4.5");
        EXPECT_EQ(records[0].ModulePath, module);

        auto enabler = common::TNVLXRegistryCommon::Create<TNVLXBhoObjects>(true);
        ASSERT_EQ(enabler->Enable(clsid, records[0].ModulePath, view64), BhoChange::Done);
        EXPECT_TRUE(m.prompts().MessageTexts().empty());
        EXPECT_EQ(m.dump(bhoKey, view64), before);
        EXPECT_FALSE(m.keyExists(HKEY_LOCAL_MACHINE, store + "\\" + clsid, view64));
        EXPECT_FALSE(m.valueExists(HKEY_LOCAL_MACHINE, store, clsid, view64));
        EXPECT_EQ(m.readFile(module), moduleBytes);
        EXPECT_FALSE(m.fileExists(kept));
        records = BhoTestMachine::list();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].Enabled, 1);
    }
}

TEST(BhoObjects, ModulesThatCannotMoveLeaveEverythingAsItWas) {
    BhoTestMachine m;
    const std::string gone = "{A7000000-0000-0000-0000-00000000000D}";
    m.bho(gone, false, "Gone", kPf86 + "\\Gone\\gone.dll");
    const std::string before = m.dump(std::string(kBhoKey), false);
    auto e = common::TNVLXRegistryCommon::Create<TNVLXBhoObjects>(true);
    EXPECT_EQ(e->Disable(gone, kPf86 + "\\Gone\\gone.dll", false), BhoChange::Refused);
    EXPECT_EQ(m.prompts().MessageTexts(), std::vector<std::string>{std::string(kFileInUseText)});
    EXPECT_EQ(m.dump(std::string(kBhoKey), false), before);
    EXPECT_FALSE(m.keyExists(HKEY_LOCAL_MACHINE, std::string(kBhoStore) + "\\" + gone));
}

// Two modules of one file name: the second may not replace the first in the backup folder.
TEST(BhoObjects, SecondModuleOfTheSameFileNameIsRefused) {
    BhoTestMachine m;
    const std::string first = "{A8000000-0000-0000-0000-00000000000E}";
    const std::string second = "{A8000000-0000-0000-0000-00000000000F}";
    m.module(kPf86 + "\\One\\helper.dll", false, "One", "", "1");
    m.module(kPf + "\\Two\\helper.dll", true, "Two", "", "2");
    m.bho(first, false, "One", kPf86 + "\\One\\helper.dll");
    m.bho(second, true, "Two", kPf + "\\Two\\helper.dll");
    const std::string firstBytes = m.readFile(kPf86 + "\\One\\helper.dll");
    const std::string secondTree = m.dump(std::string(kBhoKey) + "\\" + second, true);

    auto a = common::TNVLXRegistryCommon::Create<TNVLXBhoObjects>(true);
    ASSERT_EQ(a->Disable(first, kPf86 + "\\One\\helper.dll", false), BhoChange::Done);
    auto b = common::TNVLXRegistryCommon::Create<TNVLXBhoObjects>(true);
    EXPECT_EQ(b->Disable(second, kPf + "\\Two\\helper.dll", true), BhoChange::Refused);
    EXPECT_EQ(m.prompts().MessageTexts(), std::vector<std::string>{std::string(kSameNameKeptText)});
    EXPECT_EQ(m.readFile(BhoTestMachine::keptFolder() + "\\helper.dll"), firstBytes);
    EXPECT_TRUE(m.fileExists(kPf + "\\Two\\helper.dll"));
    EXPECT_EQ(m.dump(std::string(kBhoKey) + "\\" + second, true), secondTree);
    EXPECT_FALSE(m.valueExists(HKEY_LOCAL_MACHINE, std::string(kBhoStore64), second, true));
    // Once the first is enabled again, the second can go.
    auto c = common::TNVLXRegistryCommon::Create<TNVLXBhoObjects>(true);
    ASSERT_EQ(c->Enable(first, "", false), BhoChange::Done);
    auto d = common::TNVLXRegistryCommon::Create<TNVLXBhoObjects>(true);
    EXPECT_EQ(d->Disable(second, kPf + "\\Two\\helper.dll", true), BhoChange::Done);
    EXPECT_EQ(m.readFile(kPf86 + "\\One\\helper.dll"), firstBytes);
}

TEST(BhoObjects, EnableKeepsTheSavedPathWhenTheModuleCannotGoBack) {
    BhoTestMachine m;
    const std::string clsid = "{A9000000-0000-0000-0000-000000000010}";
    const std::string module = kPf86 + "\\Back\\back.dll";
    m.module(module, false, "Back", "", "1");
    m.bho(clsid, false, "Back", module);
    auto a = common::TNVLXRegistryCommon::Create<TNVLXBhoObjects>(true);
    ASSERT_EQ(a->Disable(clsid, module, false), BhoChange::Done);
    m.writeFile(module, "a new install put another file here");
    auto b = common::TNVLXRegistryCommon::Create<TNVLXBhoObjects>(true);
    EXPECT_EQ(b->Enable(clsid, module, false), BhoChange::Refused);
    EXPECT_EQ(m.prompts().MessageTexts(),
              std::vector<std::string>{std::string(kEnableMoveFailedText)});
    // The registration is back; the saved path and the kept module stay.
    EXPECT_TRUE(m.keyExists(HKEY_LOCAL_MACHINE, std::string(kBhoKey) + "\\" + clsid));
    EXPECT_TRUE(m.valueExists(HKEY_LOCAL_MACHINE, std::string(kBhoStore), clsid));
    EXPECT_TRUE(m.fileExists(BhoTestMachine::keptFolder() + "\\back.dll"));
    EXPECT_EQ(m.readFile(module), "a new install put another file here");
}

TEST(BhoObjects, UnregisteredBhoDisablesAndDeletesWithItsKeyOnly) {
    BhoTestMachine m;
    const std::string clsid = "{AA000000-0000-0000-0000-000000000011}";
    m.bho(clsid, true, nullptr, "");
    auto records = BhoTestMachine::list();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Description, kNotRegistered);
    auto e = common::TNVLXRegistryCommon::Create<TNVLXBhoObjects>(true);
    ASSERT_EQ(e->Disable(clsid, records[0].ModulePath, true), BhoChange::Done);
    EXPECT_TRUE(m.keyExists(HKEY_LOCAL_MACHINE, std::string(kBhoStore64) + "\\" + clsid, true));
    records = BhoTestMachine::list();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Enabled, 0);
    TNVLXBhoObjects::Delete(records[0]);
    EXPECT_FALSE(m.keyExists(HKEY_LOCAL_MACHINE, std::string(kBhoStore64) + "\\" + clsid, true));
    EXPECT_TRUE(BhoTestMachine::list().empty());
}

TEST(BhoObjects, DeleteLeavesTheSavedPathAndTheKeptModule) {
    BhoTestMachine m;
    const std::string on = "{AB000000-0000-0000-0000-000000000012}";
    const std::string off = "{AB000000-0000-0000-0000-000000000013}";
    m.module(kPf86 + "\\On\\on.dll", false, "On", "", "1");
    m.module(kPf86 + "\\Off\\off.dll", false, "Off", "", "1");
    m.bho(on, false, "On", kPf86 + "\\On\\on.dll");
    m.bho(off, false, "Off", kPf86 + "\\Off\\off.dll");
    auto e = common::TNVLXRegistryCommon::Create<TNVLXBhoObjects>(true);
    ASSERT_EQ(e->Disable(off, kPf86 + "\\Off\\off.dll", false), BhoChange::Done);
    for (const TBhoInfo& r : BhoTestMachine::list())
        TNVLXBhoObjects::Delete(r);
    EXPECT_TRUE(BhoTestMachine::list().empty());
    EXPECT_FALSE(m.keyExists(HKEY_LOCAL_MACHINE, std::string(kBhoKey) + "\\" + on));
    EXPECT_TRUE(m.fileExists(kPf86 + "\\On\\on.dll"));
    EXPECT_TRUE(m.valueExists(HKEY_LOCAL_MACHINE, std::string(kBhoStore), off));
    EXPECT_TRUE(m.fileExists(BhoTestMachine::keptFolder() + "\\off.dll"));
}

} // namespace
} // namespace lx::bho::test
