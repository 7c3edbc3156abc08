// The backup archive: what Backup writes, what Restore gives back, splits, modes and events.

#include "ArchiveBytes.h"
#include "BackupTestMachine.h"
#include "backup/BackupFile.h"
#include "backup/DosFileDate.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/SystemApi.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

namespace lx::backup::test {
namespace {

std::string noise(std::size_t n, unsigned seed = 1) {
    std::mt19937 rng(seed);
    std::string out(n, '\0');
    for (char& c : out)
        c = static_cast<char>(rng());
    return out;
}

std::string prose(std::size_t n) {
    static const std::string words = "the quick brown fox jumps over the lazy dog; ";
    std::string out;
    while (out.size() < n)
        out += words;
    out.resize(n);
    return out;
}

// Sets the host file's modification time to noon (UTC) of the first of January of `year`.
void setYear(BackupTestMachine& m, const std::string& path, int year) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mday = 1;
    tm.tm_hour = 12;
    const timespec times[2] = {{timegm(&tm), 0}, {timegm(&tm), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, m.host(path).c_str(), times, 0), 0) << path;
}

// Records the errors a component reports.
struct ErrorLog {
    std::vector<std::pair<int, std::string>> errors;
    void attach(TNVLXBackupFile& b) {
        b.OnError = [this](TNVLXBackupFile&, int code, const std::string& text) {
            errors.push_back({code, text});
        };
    }
};

TEST(BackupArchive, PropertiesStartAsDocumented) {
    TNVLXBackupFile b;
    EXPECT_EQ(b.Version(), "5.00");
    EXPECT_EQ(b.BackupTitle(), "");
    EXPECT_EQ(b.BackupMode(), TBackupMode::bmAll);
    EXPECT_EQ(b.CompressionLevel(), TCompressionLevel::clFastest);
    EXPECT_EQ(b.RestoreMode(), TRestoreMode::rmAll);
    EXPECT_EQ(b.MaxSize(), 0);
    EXPECT_FALSE(b.SetArchiveFlag());
    EXPECT_FALSE(b.RestoreFullPath());
    EXPECT_FALSE(b.SaveFileID());
    b.SetBackupMode(TBackupMode::bmIncremental);
    EXPECT_TRUE(b.SetArchiveFlag());
}

TEST(BackupArchive, StoresBlocksCompressedRawOrEmptyAndRestoresThemWithTheirDates) {
    BackupTestMachine m;
    const std::string big = prose(40000), rnd = noise(20000);
    m.write("C:\\Data\\empty.ini", "");
    m.write("C:\\Data\\Small.INI", "hello");
    m.write("C:\\Data\\noise.bin", rnd);
    m.write("C:\\Data\\Sub\\big.txt", big);
    m.write("C:\\Data\\skip.txt", "not listed");
    setYear(m, "C:\\Data\\Small.INI", 2011);
    const std::int32_t smallDate = FileAge("C:\\Data\\Small.INI");

    m.write("C:\\Backup\\other.txt", "");
    TNVLXBackupFile b;
    ASSERT_TRUE(b.Backup({"C:\\Data\\*.ini", "C:\\DATA\\noise.bin", "c:\\data\\sub\\BIG.txt",
                          "c:\\data\\small.ini", "C:\\Data\\nothing*.x"},
                         "C:\\Backup\\a.bcr"));
    EXPECT_EQ(b.ErrorCode(), 0);
    EXPECT_EQ(b.FilesDone(), 4);

    const ArchiveListing a = ListArchive(m.read("C:\\Backup\\a.bcr"));
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.count, 4);
    EXPECT_EQ(a.total, 5 + 20000 + 40000);
    ASSERT_EQ(a.entries.size(), 4u);
    EXPECT_EQ(a.entries[0].name, "c:\\data\\empty.ini");
    EXPECT_EQ(a.entries[0].segments, (std::vector<std::vector<std::int32_t>>{{}}));
    EXPECT_EQ(a.entries[1].name, "c:\\data\\small.ini");
    EXPECT_EQ(a.entries[1].date, smallDate);
    EXPECT_EQ(a.entries[2].name, "c:\\data\\noise.bin");
    // A full block that cannot shrink is stored raw; a short one fits its zlib stream.
    ASSERT_EQ(a.entries[2].segments.size(), 1u);
    ASSERT_EQ(a.entries[2].segments[0].size(), 2u);
    EXPECT_EQ(a.entries[2].segments[0][0], -16384);
    EXPECT_GT(a.entries[2].segments[0][1], 20000 - 16384);
    EXPECT_EQ(a.entries[3].name, "c:\\data\\sub\\big.txt");
    ASSERT_EQ(a.entries[3].segments.size(), 1u);
    ASSERT_EQ(a.entries[3].segments[0].size(), 3u);
    for (std::int32_t l : a.entries[3].segments[0])
        EXPECT_TRUE(l > 0 && l < 4000) << l;

    m.write("C:\\Data\\Small.INI", "changed since");
    std::filesystem::remove(m.host("C:\\Data\\noise.bin"));
    std::filesystem::remove_all(m.host("C:\\Data\\Sub"));
    // Missing folders are made as the stored (lower-case) path names them.
    ASSERT_TRUE(b.Restore("C:\\Backup\\a.bcr"));
    EXPECT_EQ(b.FilesDone(), 4);
    EXPECT_EQ(m.read("C:\\Data\\Small.INI"), "hello");
    EXPECT_EQ(FileAge("C:\\Data\\Small.INI"), smallDate);
    EXPECT_EQ(m.read("C:\\Data\\noise.bin"), rnd);
    EXPECT_EQ(m.read("C:\\Data\\sub\\big.txt"), big);
    EXPECT_EQ(m.read("C:\\Data\\empty.ini"), "");
    // Nothing else was left in the folders written to.
    EXPECT_EQ(m.list("C:\\Data"),
              (std::vector<std::string>{"Small.INI", "empty.ini", "noise.bin", "skip.txt", "sub"}));
    EXPECT_EQ(m.prompts().Transcript().size(), 0u);
}

TEST(BackupArchive, AnArchiveWithoutFilesHoldsTheHeaderAndTheEndMark) {
    BackupTestMachine m;
    TNVLXBackupFile b;
    b.SetBackupTitle("Nightly");
    ASSERT_TRUE(b.Backup({"C:\\Nowhere\\*.ini", "C:\\missing.txt"}, "C:\\e.bcr"));
    EXPECT_EQ(m.read("C:\\e.bcr"), ArchiveBuilder().text("Nightly").i32(0).i32(0).i32(0).bytes());
}

TEST(BackupArchive, ExpandsSubFoldersFirstAndNeverStoresTheArchiveItself) {
    BackupTestMachine m;
    m.write("C:\\Tree\\a.ini", "a");
    m.write("C:\\Tree\\X\\b.ini", "b");
    m.write("C:\\Tree\\X\\Y\\c.ini", "c");
    m.write("C:\\Tree\\X\\skip.txt", "s");
    m.write("C:\\Tree\\Self.ini", "previous archive");
    TNVLXBackupFile b;
    ASSERT_TRUE(b.Backup({"C:\\TREE\\*.INI /s", "c:\\tree\\x\\b.ini"}, "C:\\tree\\self.ini"));
    const ArchiveListing a = ListArchive(m.read("C:\\Tree\\Self.ini"));
    ASSERT_TRUE(a.ok);
    std::vector<std::string> names;
    for (const auto& e : a.entries)
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"c:\\tree\\x\\y\\c.ini", "c:\\tree\\x\\b.ini",
                                               "c:\\tree\\a.ini"}));
}

TEST(BackupArchive, CompressionLevelNoneStoresFullBlocksRaw) {
    BackupTestMachine m;
    m.write("C:\\z.bin", std::string(16384, '\0'));
    for (auto [level, raw] : {std::pair{TCompressionLevel::clNone, true},
                              std::pair{TCompressionLevel::clFastest, false},
                              std::pair{TCompressionLevel::clDefault, false},
                              std::pair{TCompressionLevel::clMax, false}}) {
        TNVLXBackupFile b;
        b.SetCompressionLevel(level);
        ASSERT_TRUE(b.Backup({"C:\\z.bin"}, "C:\\z.bcr"));
        const ArchiveListing a = ListArchive(m.read("C:\\z.bcr"));
        ASSERT_EQ(a.entries.size(), 1u);
        ASSERT_EQ(a.entries[0].segments[0].size(), 1u);
        EXPECT_EQ(a.entries[0].segments[0][0] < 0, raw) << int(level);
        ASSERT_TRUE(b.Restore("C:\\z.bcr", "C:\\out"));
        EXPECT_EQ(m.read("C:\\out\\z.bin"), std::string(16384, '\0'));
    }
}

TEST(BackupArchive, SplitsOverSeveralFilesAndRestoresAcrossThem) {
    BackupTestMachine m;
    const std::string one = noise(70000, 1), two = noise(30000, 2);
    m.write("C:\\Src\\one.bin", one);
    m.write("C:\\Src\\two.bin", two);
    m.write("C:\\Out\\set.bcr", "");
    TNVLXBackupFile b;
    b.SetMaxSize(40000);
    std::vector<int> disks;
    b.OnNeedDisk = [&](TNVLXBackupFile&, WORD disk, bool& cont) {
        disks.push_back(disk);
        cont = true;
    };
    ASSERT_TRUE(b.Backup({"C:\\Src\\*.bin"}, "C:\\Out\\set.bcr"));
    // Two blocks fill a file: one.bin takes the first two files and starts the third.
    EXPECT_EQ(disks, (std::vector<int>{2, 3}));
    EXPECT_EQ(m.list("C:\\Out"), (std::vector<std::string>{"set.002", "set.003", "set.bcr"}));
    for (const char* part : {"C:\\Out\\set.bcr", "C:\\Out\\set.002", "C:\\Out\\set.003"})
        EXPECT_LE(m.read(part).size(), 40000u) << part;
    const ArchiveListing first = ListArchive(m.read("C:\\Out\\set.bcr"));
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.nextDisk, "NEXT:DISK002");
    const ArchiveListing middle = ListArchive(m.read("C:\\Out\\set.002"), true);
    EXPECT_TRUE(middle.ok);
    EXPECT_EQ(middle.entries[0].segments[0].size(), 2u);
    EXPECT_EQ(middle.nextDisk, "NEXT:DISK003");
    const ArchiveListing last = ListArchive(m.read("C:\\Out\\set.003"), true);
    EXPECT_TRUE(last.ok);
    EXPECT_TRUE(last.endMark);
    ASSERT_EQ(last.entries.size(), 2u);
    EXPECT_EQ(last.entries[1].name, "c:\\src\\two.bin");

    std::filesystem::remove_all(m.host("C:\\Src"));
    disks.clear();
    ASSERT_TRUE(b.Restore("C:\\Out\\set.bcr"));
    EXPECT_EQ(disks, (std::vector<int>{2, 3}));
    EXPECT_EQ(m.read("C:\\src\\one.bin"), one);
    EXPECT_EQ(m.read("C:\\src\\two.bin"), two);
}

TEST(BackupArchive, CancellingTheDiskPromptStopsWithoutAnError) {
    BackupTestMachine m;
    m.write("C:\\Src\\one.bin", noise(70000));
    m.write("C:\\Out\\set.bcr", "");
    TNVLXBackupFile b;
    b.SetMaxSize(20000);
    m.prompts().Press(common::PromptButton::Cancel);
    EXPECT_FALSE(b.Backup({"C:\\Src\\one.bin"}, "C:\\Out\\set.bcr"));
    EXPECT_EQ(b.ErrorCode(), 0);
    EXPECT_EQ(m.prompts().MessageTexts(),
              std::vector<std::string>{"Please insert disk 2 and click OK to continue."});
    EXPECT_EQ(m.list("C:\\Out"), std::vector<std::string>{"set.bcr"});
}

TEST(BackupArchive, RestoreModesDecideWhichEntriesAreWritten) {
    enum class Dest { Missing, Older, Newer };
    struct Case {
        TRestoreMode mode;
        Dest dest;
        bool restored;
    };
    const std::vector<Case> cases = {
        {TRestoreMode::rmAll, Dest::Missing, true},
        {TRestoreMode::rmAll, Dest::Older, true},
        {TRestoreMode::rmAll, Dest::Newer, true},
        {TRestoreMode::rmNoOverwrite, Dest::Missing, true},
        {TRestoreMode::rmNoOverwrite, Dest::Older, false},
        {TRestoreMode::rmNoOverwrite, Dest::Newer, false},
        {TRestoreMode::rmNewer, Dest::Missing, true},
        {TRestoreMode::rmNewer, Dest::Older, true},
        {TRestoreMode::rmNewer, Dest::Newer, false},
        {TRestoreMode::rmExisting, Dest::Missing, false},
        {TRestoreMode::rmExisting, Dest::Older, true},
        {TRestoreMode::rmExisting, Dest::Newer, true},
        {TRestoreMode::rmExistingNewer, Dest::Missing, false},
        {TRestoreMode::rmExistingNewer, Dest::Older, true},
        {TRestoreMode::rmExistingNewer, Dest::Newer, false},
    };
    BackupTestMachine m;
    m.write("C:\\M\\f.txt", "archived");
    setYear(m, "C:\\M\\f.txt", 2015);
    TNVLXBackupFile b;
    ASSERT_TRUE(b.Backup({"C:\\M\\f.txt"}, "C:\\m.bcr"));
    for (const Case& c : cases) {
        const std::string where = std::to_string(int(c.mode)) + "/" + std::to_string(int(c.dest));
        std::filesystem::remove(m.host("C:\\M\\f.txt"));
        if (c.dest != Dest::Missing) {
            m.write("C:\\M\\f.txt", "present");
            setYear(m, "C:\\M\\f.txt", c.dest == Dest::Older ? 2010 : 2020);
        }
        b.SetRestoreMode(c.mode);
        ASSERT_TRUE(b.Restore("C:\\m.bcr")) << where;
        const std::string expected =
            c.restored ? "archived" : (c.dest == Dest::Missing ? "" : "present");
        EXPECT_EQ(m.read("C:\\M\\f.txt"), expected) << where;
        EXPECT_EQ(b.FilesDone(), c.restored ? 1 : 0) << where;
    }
}

TEST(BackupArchive, ADestinationFolderTakesTheFileNameOrTheWholeStoredPath) {
    BackupTestMachine m;
    m.write("C:\\Deep\\Er\\f.txt", "data");
    TNVLXBackupFile b;
    ASSERT_TRUE(b.Backup({"C:\\Deep\\Er\\f.txt"}, "C:\\d.bcr"));
    ASSERT_TRUE(b.Restore("C:\\d.bcr", "C:\\Flat"));
    EXPECT_EQ(m.read("C:\\Flat\\f.txt"), "data");
    b.SetRestoreFullPath(true);
    ASSERT_TRUE(b.Restore("C:\\d.bcr", "C:\\Full\\"));
    EXPECT_EQ(m.read("C:\\Full\\deep\\er\\f.txt"), "data");
}

TEST(BackupArchive, EventsSeeEveryFileAndMayVetoOrStop) {
    BackupTestMachine m;
    m.write("C:\\E\\a.txt", prose(50000));
    m.write("C:\\E\\b.txt", "bee");
    TNVLXBackupFile b;
    std::vector<int> percents;
    b.OnProgress = [&](TNVLXBackupFile&, const std::string&, TPercentage p, bool&) {
        percents.push_back(p);
    };
    ASSERT_TRUE(b.Backup({"C:\\E\\*.txt"}, "C:\\e.bcr"));
    EXPECT_EQ(percents.front(), 0);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));

    std::vector<std::pair<std::string, int>> asked;
    std::vector<std::pair<std::string, std::int64_t>> restored;
    b.OnRestoreFile = [&](TNVLXBackupFile&, const std::string& name, int date, bool& doIt) {
        asked.push_back({name, date});
        doIt = name.ends_with("b.txt");
    };
    b.OnFileRestored = [&](TNVLXBackupFile&, const std::string& name, Stream& s) {
        restored.push_back({name, s.Size()});
    };
    ASSERT_TRUE(b.Restore("C:\\e.bcr", "C:\\R"));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].first, "C:\\R\\b.txt");
    EXPECT_EQ(asked[1].second, FileAge("C:\\E\\b.txt"));
    EXPECT_EQ(restored, (std::vector<std::pair<std::string, std::int64_t>>{{"C:\\R\\b.txt", 3}}));
    EXPECT_EQ(m.list("C:\\R"), std::vector<std::string>{"b.txt"});

    // A progress handler that says stop ends the backup without its end mark.
    b.OnProgress = [](TNVLXBackupFile&, const std::string&, TPercentage p, bool& cont) {
        cont = p < 10;
    };
    EXPECT_FALSE(b.Backup({"C:\\E\\*.txt"}, "C:\\stopped.bcr"));
    EXPECT_FALSE(ListArchive(m.read("C:\\stopped.bcr")).endMark);
}

TEST(BackupArchive, TheFileIdentificationEntryComesFirstAndIsNeverRestored) {
    BackupTestMachine m;
    char temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
    std::filesystem::create_directories(m.host(temp));
    m.write("C:\\F\\a.ini", "alpha");
    TNVLXBackupFile b;
    b.SetSaveFileID(true);
    ASSERT_TRUE(b.Backup({"C:\\F\\a.ini"}, "C:\\f.bcr"));
    const std::string line = "c:\\f\\a.ini\t" + std::to_string(FileAge("C:\\F\\a.ini")) + "=5\r\n";
    const ArchiveListing a = ListArchive(m.read("C:\\f.bcr"));
    ASSERT_EQ(a.entries.size(), 2u);
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(a.total, std::int32_t(5 + line.size()));
    EXPECT_EQ(a.entries[0].name, "FILE:LIST");
    EXPECT_EQ(a.entries[1].name, "c:\\f\\a.ini");
    EXPECT_TRUE(std::filesystem::is_empty(m.host(temp))) << "the temporary file is deleted";

    // Its text, restored through the events into a stream of our own.
    std::string listed;
    b.OnFileRestored = [&](TNVLXBackupFile&, const std::string& name, Stream& s) {
        std::string bytes(std::size_t(s.Size()), '\0');
        s.Seek(0);
        s.ReadExact(bytes.data(), bytes.size());
        listed += name + ":" + bytes;
    };
    ASSERT_TRUE(b.Restore("C:\\f.bcr", "C:\\Out"));
    EXPECT_EQ(m.list("C:\\Out"), std::vector<std::string>{"a.ini"});
    EXPECT_EQ(listed, "C:\\Out\\a.ini:alpha");
}

TEST(BackupArchive, TheStreamArchiveStaysInMemory) {
    BackupTestMachine m;
    m.write("C:\\S\\a.txt", "in memory");
    TNVLXBackupFile b;
    ASSERT_TRUE(b.Backup({"C:\\S\\a.txt"}, ":STREAM"));
    EXPECT_TRUE(ListArchive(b.ArchiveStream().Bytes()).ok);
    EXPECT_FALSE(m.exists("C:\\:STREAM"));
    ASSERT_TRUE(b.Restore(":STREAM", "C:\\T"));
    EXPECT_EQ(m.read("C:\\T\\a.txt"), "in memory");
}

TEST(BackupArchive, AFileThatCannotBeReadStopsTheBackup) {
    BackupTestMachine m;
    m.write("C:\\L\\a.txt", "a");
    m.write("C:\\L\\b.txt", "b");
    HANDLE held = CreateFileA("C:\\L\\b.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    TNVLXBackupFile b;
    EXPECT_FALSE(b.Backup({"C:\\L\\*.txt"}, "C:\\l.bcr"));
    CloseHandle(held);
    EXPECT_EQ(b.ErrorCode(), 1);
    EXPECT_EQ(m.prompts().MessageTexts(), std::vector<std::string>{"Cannot read file"});
    EXPECT_FALSE(ListArchive(m.read("C:\\l.bcr")).endMark);
}

TEST(BackupArchive, DamagedArchivesAreRefusedWithTheirTexts) {
    BackupTestMachine m;
    m.write("C:\\D\\a.txt", "first");
    m.write("C:\\D\\b.txt", "second");
    TNVLXBackupFile b;
    ASSERT_TRUE(b.Backup({"C:\\D\\*.txt"}, "C:\\good.bcr"));
    const std::string good = m.read("C:\\good.bcr");

    EXPECT_FALSE(b.Restore("C:\\absent.bcr"));
    EXPECT_TRUE(m.prompts().Transcript().empty());

    auto thrown = [&](const std::string& bytes) -> std::string {
        m.write("C:\\bad.bcr", bytes);
        try {
            b.Restore("C:\\bad.bcr");
        } catch (const EBackupFileError& e) {
            return e.what();
        }
        return "nothing thrown";
    };
    EXPECT_EQ(thrown(good.substr(0, 3)), "Cannot read archive");
    EXPECT_EQ(thrown(ArchiveBuilder().i32(1000).raw("x").bytes()), "Cannot read archive");
    std::string wrongType = good;
    wrongType[wrongType.find("EC2")] = 'X';
    EXPECT_EQ(thrown(wrongType), "Invalid archive type");

    // Cut before its end mark: the first entry is back, then a read error.
    std::filesystem::remove_all(m.host("C:\\D"));
    m.write("C:\\bad.bcr", good.substr(0, good.size() - 20));
    ErrorLog log;
    log.attach(b);
    EXPECT_FALSE(b.Restore("C:\\bad.bcr"));
    EXPECT_EQ(log.errors, (std::vector<std::pair<int, std::string>>{{3, "Cannot read archive"}}));
    EXPECT_EQ(m.read("C:\\d\\a.txt"), "first");
    EXPECT_EQ(m.list("C:\\d"), std::vector<std::string>{"a.txt"});
}

// Hand-made archives that try to write where they must not, or whose chunks lie: the restore
// stops with an error and the file in place is left as it was.
TEST(BackupArchive, RefusesHostileNamesAndLyingChunks) {
    struct Case {
        const char* what;
        std::string archive;
        int error;
    };
    const std::string victim = "c:\\v\\victim.txt";
    const std::string zlibGarbage = "\x78\x01garbage!";
    const std::vector<Case> cases = {
        {"relative name",
         ArchiveBuilder().header().entry("v\\victim.txt").rawSegment("evil").bytes(), 3},
        {"climbing name",
         ArchiveBuilder().header().entry("c:\\v\\..\\..\\victim.txt").rawSegment("evil").bytes(),
         3},
        {"dots and spaces",
         ArchiveBuilder().header().entry("c:\\v\\. .\\victim.txt").rawSegment("evil").bytes(), 3},
        {"network name",
         ArchiveBuilder().header().entry("\\\\server\\v\\victim.txt").rawSegment("evil").bytes(),
         3},
        {"stream name",
         ArchiveBuilder().header().entry("c:\\v\\victim.txt:ads").rawSegment("evil").bytes(), 3},
        {"chunk above 16384",
         ArchiveBuilder()
             .header()
             .entry(victim)
             .signature()
             .i32(-16385)
             .raw(std::string(16385, 'e'))
             .i32(0)
             .i32(0)
             .bytes(),
         3},
        {"chunk beyond the file",
         ArchiveBuilder().header().entry(victim).signature().i32(-100).raw("evil").bytes(), 3},
        {"most negative chunk",
         ArchiveBuilder().header().entry(victim).signature().i32(INT32_MIN).bytes(), 3},
        {"not zlib",
         ArchiveBuilder()
             .header()
             .entry(victim)
             .signature()
             .i32(std::int32_t(zlibGarbage.size()))
             .raw(zlibGarbage)
             .i32(0)
             .i32(0)
             .bytes(),
         6},
        {"good chunk, then a lie",
         ArchiveBuilder().header().entry(victim).signature().i32(-4).raw("evil").i32(-9999).bytes(),
         3},
        {"name length below zero", ArchiveBuilder().header().i32(-5).bytes(), 3},
        {"bad disk number", ArchiveBuilder().header().text("NEXT:DISK/..").bytes(), 3},
    };
    for (const Case& c : cases) {
        BackupTestMachine m;
        m.write("C:\\V\\victim.txt", "precious");
        m.write("C:\\bad.bcr", c.archive);
        TNVLXBackupFile b;
        ErrorLog log;
        log.attach(b);
        EXPECT_FALSE(b.Restore("C:\\bad.bcr")) << c.what;
        ASSERT_EQ(log.errors.size(), 1u) << c.what;
        EXPECT_EQ(log.errors[0].first, c.error) << c.what;
        EXPECT_EQ(m.read("C:\\V\\victim.txt"), "precious") << c.what;
        EXPECT_EQ(m.list("C:\\V"), std::vector<std::string>{"victim.txt"}) << c.what;
        EXPECT_EQ(m.list("C:\\"), (std::vector<std::string>{"V", "bad.bcr", "windows"})) << c.what;
    }
}

} // namespace
} // namespace lx::backup::test
