#include "platform/files/FileTimes.h"
#include "platform/files/OpenFileTable.h"
#include "platform/files/TestMachine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace lx::platform::test {
namespace {

std::vector<std::string> namesOf(const std::vector<FindEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    return names;
}

TEST(Find, PatternsListTheRightEntries) {
    TestMachine m;
    m.file("Data/b.txt");
    m.file("Data/A.TXT");
    m.file("Data/readme");
    m.file("Data/page.html");
    m.file("Data/notes.txt.bak");
    m.dir("Data/Sub Folder");
    m.dir("Empty");

    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {R"(C:\Data\*)",
         {".", "..", "A.TXT", "b.txt", "notes.txt.bak", "page.html", "readme", "Sub Folder"}},
        {R"(C:\Data\*.*)",
         {".", "..", "A.TXT", "b.txt", "notes.txt.bak", "page.html", "readme", "Sub Folder"}},
        {R"(C:\Data\*.txt)", {"A.TXT", "b.txt"}},
        {R"(C:\Data\*.)", {".", "..", "readme", "Sub Folder"}},
        {R"(C:\Data\?.txt)", {"A.TXT", "b.txt"}},
        // The short name PAGE~1.HTM matches too, as on Windows.
        {R"(C:\Data\*.htm)", {"page.html"}},
        {R"(C:\Data\SUBFOL~1)", {"Sub Folder"}},
        {R"(C:\data\README)", {"readme"}},
        {R"(C:\Empty\*.*)", {".", ".."}},
        {R"(C:\*)", {"Data", "Empty"}}, // a drive's root has no "." and ".."
        {R"(C:\Data\*.xyz)", {}},
        {R"(C:\Data\)", {}},
        {R"(C:\Nope\*)", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        DWORD error = 0;
        const auto found = m.fs().find(c.pattern, error);
        EXPECT_EQ(namesOf(found), c.names);
        EXPECT_EQ(error == 0, !c.names.empty());
    }
    DWORD error = 0;
    m.fs().find(R"(C:\Nope\*)", error);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    m.fs().find(R"(C:\Data\*.xyz)", error);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Find, EntriesCarrySizesTimesAndShortNames) {
    TestMachine m;
    const auto p = m.file("Data/Long file name.text", std::string(1234, 'z'));
    // 2012-12-25 10:05:30 UTC
    const timespec times[2] = {{1356429930, 0}, {1356429930, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
    DWORD error = 0;
    const auto found = m.fs().find(R"(C:\Data\Long*)", error);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].info.size, 1234u);
    EXPECT_EQ(found[0].info.lastWriteTime, 1356429930ull * 10'000'000 + kFileTimeUnixEpoch);
    EXPECT_EQ(found[0].shortName, "LONGFI~1.TEX");
}

TEST(Attributes, AsWineReportsThem) {
    TestMachine m;
    m.file("plain.txt");
    chmod(m.file("locked.txt").c_str(), 0444);
    m.file(".hidden");
    m.dir("folder");
    m.dir(".config");
    chmod(m.dir("roFolder").c_str(), 0555);
    m.file("empty.dat", "");

    struct Case {
        const char* path;
        DWORD attributes;
    };
    const Case cases[] = {
        {R"(C:\plain.txt)", 0x20}, {R"(C:\locked.txt)", 0x21}, {R"(C:\.hidden)", 0x22},
        {R"(C:\folder)", 0x10},    {R"(C:\.config)", 0x12},    {R"(C:\roFolder)", 0x11},
        {R"(C:\empty.dat)", 0x20}, {R"(C:\)", 0x10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        DWORD error = 0;
        const auto info = m.fs().info(c.path, error);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->attributes, c.attributes);
        EXPECT_EQ(info->attributes & 0x80, 0u);
    }
}

TEST(Cache, SeesChangesMadeBehindItsBack) {
    TestMachine m;
    m.dir("Watched");
    EXPECT_FALSE(m.fs().exists(R"(C:\Watched\new.txt)"));
    m.file("Watched/new.txt");
    EXPECT_TRUE(m.fs().exists(R"(C:\Watched\new.txt)"));
    std::filesystem::rename(m.driveC() / "Watched" / "new.txt",
                            m.driveC() / "Watched" / "Moved.txt");
    EXPECT_FALSE(m.fs().exists(R"(C:\Watched\new.txt)"));
    EXPECT_TRUE(m.fs().exists(R"(C:\Watched\moved.txt)"));
    std::filesystem::remove_all(m.driveC() / "Watched");
    EXPECT_FALSE(m.fs().exists(R"(C:\Watched\moved.txt)"));
    EXPECT_FALSE(m.fs().exists(R"(C:\Watched)"));
    m.file("Watched/again.txt");
    EXPECT_TRUE(m.fs().exists(R"(C:\Watched\again.txt)"));
}

TEST(Cache, ShortNamesFollowNewEntries) {
    TestMachine m;
    m.dir("Program Files");
    EXPECT_TRUE(m.fs().exists(R"(C:\PROGRA~1)"));
    EXPECT_FALSE(m.fs().exists(R"(C:\PROGRA~2)"));
    m.dir("Program Files (x86)");
    EXPECT_TRUE(m.fs().exists(R"(C:\PROGRA~2)"));
}

TEST(Changes, CreateRemoveDeleteWithWindowsErrors) {
    TestMachine m;
    auto& fs = m.fs();
    EXPECT_EQ(fs.createDirectory(R"(C:\New)"), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(m.driveC() / "New"));
    EXPECT_EQ(fs.createDirectory(R"(C:\new)"), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(fs.createDirectory(R"(C:\Missing\New)"), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(fs.createDirectory(R"(C:\bad?name)"), static_cast<DWORD>(ERROR_INVALID_NAME));

    m.file("New/f.txt");
    EXPECT_EQ(fs.removeDirectory(R"(C:\New)"), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_EQ(fs.removeDirectory(R"(C:\New\f.txt)"), static_cast<DWORD>(ERROR_DIRECTORY));
    EXPECT_EQ(fs.deleteFile(R"(C:\New)"), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(fs.deleteFile(R"(C:\NEW\F.TXT)"), 0u);
    EXPECT_FALSE(fs.exists(R"(C:\New\f.txt)"));
    EXPECT_EQ(fs.deleteFile(R"(C:\New\f.txt)"), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(fs.removeDirectory(R"(C:\New)"), 0u);
    EXPECT_FALSE(fs.exists(R"(C:\New)"));

    chmod(m.file("ro.txt").c_str(), 0444);
    EXPECT_EQ(fs.deleteFile(R"(C:\ro.txt)"), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(fs.setReadOnly(R"(C:\ro.txt)", false), 0u);
    EXPECT_EQ(fs.deleteFile(R"(C:\ro.txt)"), 0u);
}

TEST(Changes, DeleteAndMoveHonourOpenShareModes) {
    TestMachine m;
    const auto host = m.file("held.txt");
    struct stat st {};
    ASSERT_EQ(stat(host.c_str(), &st), 0);
    auto& table = OpenFileTable::instance();
    const auto token = table.tryOpen({st.st_dev, st.st_ino}, 0xC0000000u, 0x1 /*read*/);
    ASSERT_NE(token, 0u);
    EXPECT_EQ(table.tryOpen({st.st_dev, st.st_ino}, 0x40000000u, 0x3), 0u); // write refused
    EXPECT_EQ(m.fs().deleteFile(R"(C:\held.txt)"), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(m.fs().moveFile(R"(C:\held.txt)", R"(C:\moved.txt)", 0),
              static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    table.close(token);
    EXPECT_EQ(m.fs().deleteFile(R"(C:\held.txt)"), 0u);
}

TEST(Changes, MoveAndCopy) {
    TestMachine m;
    auto& fs = m.fs();
    const auto src = m.file("a.txt", "alpha");
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, src.c_str(), times, 0);
    m.file("b.txt", "beta");

    EXPECT_EQ(fs.copyFile(R"(C:\a.txt)", R"(C:\b.txt)", true),
              static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(fs.copyFile(R"(C:\a.txt)", R"(C:\c.txt)", true), 0u);
    DWORD error = 0;
    EXPECT_EQ(fs.info(R"(C:\c.txt)", error)->lastWriteTime,
              fs.info(R"(C:\a.txt)", error)->lastWriteTime);
    EXPECT_EQ(fs.copyFile(R"(C:\a.txt)", R"(C:\A.TXT)", false),
              static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(fs.copyFile(R"(C:\none.txt)", R"(C:\d.txt)", false),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    EXPECT_EQ(fs.moveFile(R"(C:\a.txt)", R"(C:\b.txt)", 0),
              static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(fs.moveFile(R"(C:\a.txt)", R"(C:\b.txt)", 0x1), 0u);
    std::ifstream in(m.driveC() / "b.txt");
    std::string content;
    in >> content;
    EXPECT_EQ(content, "alpha");
    EXPECT_FALSE(fs.exists(R"(C:\a.txt)"));

    // A change of case renames the entry itself.
    EXPECT_EQ(fs.moveFile(R"(C:\b.txt)", R"(C:\B.TXT)", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(m.driveC() / "B.TXT"));
    EXPECT_FALSE(std::filesystem::exists(m.driveC() / "b.txt"));

    m.file("Dir/inner.txt");
    EXPECT_EQ(fs.moveFile(R"(C:\Dir)", R"(C:\Renamed)", 0), 0u);
    EXPECT_TRUE(fs.exists(R"(C:\Renamed\inner.txt)"));
    EXPECT_FALSE(fs.exists(R"(C:\Dir\inner.txt)"));
    EXPECT_EQ(fs.moveFile(R"(C:\B.TXT)", R"(C:\x.txt)", 0x4),
              static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

TEST(FileTimes, DosDateTimeAndCalendar) {
    // 2012-12-25 10:05:30
    const auto ft = fileTimeFromCalendar({2012, 12, 2, 25, 10, 5, 30, 0});
    ASSERT_TRUE(ft.has_value());
    EXPECT_EQ(*ft, 1356429930ull * 10'000'000 + kFileTimeUnixEpoch);
    const auto dos = dosDateTimeFromFileTime(*ft);
    ASSERT_TRUE(dos.has_value());
    EXPECT_EQ(dos->date, (32 << 9) | (12 << 5) | 25);
    EXPECT_EQ(dos->time, (10 << 11) | (5 << 5) | 15);
    EXPECT_EQ(fileTimeFromDosDateTime(*dos), ft);
    EXPECT_EQ(calendarFromFileTime(*ft)->dayOfWeek, 2); // a Tuesday

    EXPECT_EQ(fileTimeFromCalendar({2000, 1, 0, 1, 0, 0, 0, 0}), 125911584000000000ull);
    EXPECT_FALSE(dosDateTimeFromFileTime(*fileTimeFromCalendar({1979, 12, 0, 31, 23, 59, 59, 0})));
    EXPECT_FALSE(
        fileTimeFromDosDateTime({static_cast<std::uint16_t>((20 << 9) | (13 << 5) | 1), 0}));
    EXPECT_FALSE(
        fileTimeFromDosDateTime({static_cast<std::uint16_t>((20 << 9) | (2 << 5) | 30), 0}));
    EXPECT_FALSE(
        fileTimeFromDosDateTime({static_cast<std::uint16_t>((20 << 9) | (1 << 5) | 1), 24 << 11}));
}

} // namespace
} // namespace lx::platform::test
