#include "Common/scanners/other/ConfigFileText.h"
#include "Common/scanners/other/FileSections.h"
#include "OtherMachine.h"

#include <gtest/gtest.h>

namespace lx::common {
namespace {

using test::FakeSettings;
using test::OtherMachine;
using test::Recorder;

// A configuration-file problem in the fields that tell them apart.
struct Line {
    std::string file, name, index, path;
    bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "{" << l.file << " | " << l.name << " | " << l.index << " | " << l.path << "}";
}

std::vector<Line> reportedLines() {
    std::vector<Line> out;
    for (std::size_t i = 0; i < ScanProblems().Count(); ++i) {
        const TNVLXRegProblem* p = ScanProblems().At(i);
        EXPECT_EQ(p->Kind, kProblemConfigLine);
        EXPECT_EQ(p->SectionId, kSectionConfigurationFiles);
        EXPECT_FALSE(p->Wow64View);
        EXPECT_TRUE(p->RelatedKey.empty());
        out.push_back({p->FilePath, p->KeyPath, p->ValueName, p->ValueData});
    }
    return out;
}

std::shared_ptr<TNVLXFileSections> newScanner() {
    return TNVLXRegistryCommon::Create<TNVLXFileSections>(true, FakeSettings{});
}

const char* const kWinIni = "C:\\windows\\win.ini";

TEST(FileSections, ExaminesTheFourFilesInOrder) {
    OtherMachine m;
    EXPECT_EQ(TNVLXFileSections::ConfigFiles(),
              (std::vector<std::string>{"C:\\config.sys", "C:\\autoexec.bat",
                                        "C:\\windows\\win.ini", "C:\\windows\\system.ini"}));
}

TEST(FileSections, EntryLinesWhosePathIsGoneAreReportedWithTheirIndex) {
    OtherMachine m(true);
    m.files.file("Here/tool.exe");
    m.files.file("config.sys", "DEVICE=C:\\DOS\\GONE.SYS\r\nFILES=40\r\n");
    // autoexec.bat is absent, and system.ini ends at its empty first line.
    m.files.file("windows/system.ini", "\r\nshell=C:\\gone\\shell.exe\r\n");
    m.files.file("windows/win.ini",
                 "[windows]\r\n"
                 "load=C:\\Gone\\app.exe\r\n"          // 1: the name loses "loa"
                 "run=C:\\Here\\tool.exe\r\n"          // 2: present
                 "wallpaper=c:\\Pics\\gone.bmp\n"      // 3: LF only; lower-case drive
                 "device=C:\\Gone\\dev.drv,winspool\r" // 4: CR only; the path ends at ","
                 "Path=%windir%\\gone.exe\r\n"         // 5: expanded
                 "x=C:\\Gone Folder\\noext\r\n"        // 6: no extension: the whole rest
                 "y=B:\\gone.exe\r\n"                  // 7: drive B is never a path
                 "z=C:\\Gone\\what?.exe\r\n"           // 8: '?' is never missing
                 "\r\n"                                // 9: the entries end here
                 "after=C:\\Gone\\after.exe\r\n");

    auto scanner = newScanner();
    test::RunToEnd(scanner);
    const std::vector<Line> expected = {
        {"C:\\config.sys", "DEVICE", "0", "C:\\DOS\\GONE.SYS"},
        {kWinIni, "d", "1", "C:\\Gone\\app.exe"},
        {kWinIni, "per", "3", "c:\\Pics\\gone.bmp"},
        {kWinIni, "device", "4", "C:\\Gone\\dev.drv"},
        {kWinIni, "th", "5", "C:\\windows\\gone.exe"},
        {kWinIni, "x", "6", "C:\\Gone Folder\\noext"},
    };
    EXPECT_EQ(reportedLines(), expected);

    // The scanner keeps the same findings for itself.
    std::vector<Line> findings;
    for (const FileSectionErr& f : scanner->Findings())
        findings.push_back({f.FileName, f.EntryName, std::to_string(f.LineIndex), f.Path});
    EXPECT_EQ(findings, expected);
}

TEST(FileSections, ReadsFilesOnlyInTheScanningPassAndShowsNoProgress) {
    OtherMachine m;
    m.files.file("windows/win.ini", "load=C:\\gone.exe\r\n");
    Recorder page;
    ScopedNotifyTarget shown(page);
    auto scanner = newScanner();
    test::RunToEnd(scanner);
    EXPECT_EQ(reportedLines(), (std::vector<Line>{{kWinIni, "d", "0", "C:\\gone.exe"}}));
    EXPECT_EQ(page.items, 1);
    EXPECT_EQ(page.sections, 0);
    EXPECT_TRUE(page.progress.empty());
    EXPECT_EQ(scanner->KeyTotal(), 1);
    EXPECT_EQ(scanner->KeysDone(), 1);
}

TEST(FileSections, AFolderInPlaceOfAFileIsSkipped) {
    OtherMachine m;
    m.files.dir("config.sys");
    m.files.file("windows/system.ini", "drivers=C:\\gone.drv\r\n");
    test::RunToEnd(newScanner());
    EXPECT_EQ(reportedLines(),
              (std::vector<Line>{{"C:\\windows\\system.ini", "drivers", "0", "C:\\gone.drv"}}));
}

TEST(FileSections, AStopRequestEndsTheScanBeforeTheNextFile) {
    OtherMachine m;
    m.files.file("windows/win.ini", "load=C:\\gone.exe\r\n");
    auto scanner = newScanner();
    scanner->RequestStop();
    test::RunToEnd(scanner);
    EXPECT_TRUE(reportedLines().empty());
}

TEST(ConfigFileText, LinesEndAtCrLfLfOrCr) {
    using L = std::vector<std::string>;
    const std::pair<std::string, L> cases[] = {
        {"", L{}},
        {"a", L{"a"}},
        {"a\r\nb\r\n", L{"a", "b"}},
        {"a\rb\nc", L{"a", "b", "c"}},
        {"a\n\r\nb", L{"a", "", "b"}},
        {"a\r\n\r\n", L{"a", ""}},
        {"\n\rx", L{"", "", "x"}},
        // Unicode files marked as such come out in the code page (UTF-8).
        {"\xEF\xBB\xBF"
         "caf\xC3\xA9\r\nx",
         L{"caf\xC3\xA9", "x"}},
        {std::string("\xFF\xFE"
                     "a\0=\0\r\0\n\0b\0",
                     12),
         L{"a=", "b"}},
    };
    for (const auto& [bytes, lines] : cases)
        EXPECT_EQ(SplitConfigLines(bytes), lines) << bytes;
}

} // namespace
} // namespace lx::common
