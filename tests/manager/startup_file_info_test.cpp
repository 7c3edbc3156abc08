// The file-properties dialog's data from generated programs of both machine types, a file
// without version information and a missing file.

#include "StartupFixture.h"
#include "manager/StartupFileInfo.h"
#include "platform/demo/PeFileWriter.h"

namespace lx::manager::test {
namespace {

// Both machine types get two string tables, with 0x0409 first and 0x0407 second, and every string
// is expected from the first table.
TEST(StartupFileInfoTest, FirstTranslationStringsOfBothMachineTypes) {
    StartupMachine m(true);
    for (const auto machine : {platform::demo::PeFileOptions::Machine::I386,
                               platform::demo::PeFileOptions::Machine::Amd64}) {
        platform::demo::PeFileOptions options;
        options.machine = machine;
        options.dll = false;
        // This second table has its own CompanyName, so the CompanyName check below fails if the
        // reader takes this table instead of the first.
        platform::demo::PeStringTable german{0x0407, 1200, {{"CompanyName", "Falsch GmbH"}}};
        options.tables = {platform::demo::PeStringTable{0x0409,
                                                        1200,
                                                        {{"CompanyName", "Demo Vendor"},
                                                         {"FileDescription", "Демо агент 日本"},
                                                         {"OriginalFilename", "agent.exe"}}},
                          german};
        m.write("C:\\Apps\\agent.exe", platform::demo::peFileBytes(options));
        const StartupFileInfo info = ReadStartupFileInfo("C:\\Apps\\agent.exe");
        EXPECT_EQ(info.String("CompanyName"), "Demo Vendor");
        EXPECT_EQ(info.String(VersionKey("File Description")), "Демо агент 日本");
        EXPECT_EQ(info.String(VersionKey("Original FileName")), "agent.exe");
        // A key that no table holds reads as an empty string.
        EXPECT_EQ(info.String("SpecialBuild"), "");
        // Only the length is checked, because the time stamp comes from the file's write time.
        EXPECT_EQ(info.FileDateTime.size(), 19u);
    }
}

TEST(StartupFileInfoTest, NoVersionInformation) {
    StartupMachine m(false);
    m.write("C:\\Apps\\script.cmd", "@echo off\r\n");
    const std::string whole = platform::demo::peFileBytes({});
    // Half of a valid image is written, so the file starts like a PE file but its version data is
    // cut off.
    m.write("C:\\Apps\\cut.dll", whole.substr(0, whole.size() / 2));
    for (const char* path : {"C:\\Apps\\script.cmd", "C:\\Apps\\cut.dll", "C:\\Apps\\gone.exe"})
        EXPECT_TRUE(ReadStartupFileInfo(path).Strings.empty()) << path;
    // A missing file also has no date text.
    EXPECT_EQ(ReadStartupFileInfo("C:\\Apps\\gone.exe").FileDateTime, "");
}

} // namespace
} // namespace lx::manager::test
