// The PE resource reader on files of our own writer: version blocks and icon groups of both
// machine types, and damaged files that must answer "nothing" rather than fault.
#include "platform/demo/PeFileWriter.h"
#include "platform/pe/IconGroup.h"
#include "platform/pe/PeFile.h"
#include "platform/pe/VersionBlock.h"
#include "platform/text/Encoding.h"

#include <gtest/gtest.h>
#include <memory>

namespace lx::platform::pe {
namespace {

using demo::PeFileOptions;
using demo::PeStringTable;

std::optional<PeFile> openBytes(const std::string& bytes) {
    return PeFile::open(std::make_shared<OwnedBytes>(bytes));
}

std::optional<std::string> versionBlockOf(const PeFile& pe) {
    const auto entries = pe.resources(kRtVersion, true);
    if (entries.empty())
        return std::nullopt;
    return pe.data(entries.front());
}

std::string utf8(const std::optional<std::u16string>& s) {
    return s ? text::utf16ToUtf8(*s) : "<none>";
}

PeFileOptions withStrings(PeFileOptions::Machine machine, bool dll) {
    PeFileOptions o;
    o.machine = machine;
    o.dll = dll;
    o.fileVersion[0] = 2;
    o.fileVersion[1] = 5;
    o.fileVersion[2] = 17;
    o.fileVersion[3] = 300;
    o.tables = {PeStringTable{0x0409,
                              1200,
                              {{"CompanyName", "Contoso Ltd."},
                               {"Comments", " toolbar helper"},
                               {"FileVersion", "2.5.17.300"}}}};
    return o;
}

struct VersionCase {
    const char* name;
    PeFileOptions options;
    std::uint16_t machine;
    bool pe32Plus;
};

TEST(PeVersion, StringsFixedInfoAndTranslationsOfBothMachineTypes) {
    const VersionCase cases[] = {
        {"amd64 dll", withStrings(PeFileOptions::Machine::Amd64, true), kMachineAmd64, true},
        {"i386 dll", withStrings(PeFileOptions::Machine::I386, true), kMachineI386, false},
        {"amd64 exe", withStrings(PeFileOptions::Machine::Amd64, false), kMachineAmd64, true},
        {"i386 exe", withStrings(PeFileOptions::Machine::I386, false), kMachineI386, false},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pe = openBytes(demo::peFileBytes(c.options));
        ASSERT_TRUE(pe);
        EXPECT_EQ(pe->machine(), c.machine);
        EXPECT_EQ(pe->isPe32Plus(), c.pe32Plus);
        const auto block = versionBlockOf(*pe);
        ASSERT_TRUE(block);
        const auto fixed = fixedFileInfo(*block);
        ASSERT_TRUE(fixed);
        EXPECT_EQ(fixed->signature, kFixedFileInfoSignature);
        EXPECT_EQ(fixed->fileVersionMS, 0x00020005u);
        EXPECT_EQ(fixed->fileVersionLS, 0x0011012Cu);
        EXPECT_EQ(fixed->fileType, c.options.dll ? 2u : 1u);
        const auto translations = versionTranslations(*block);
        ASSERT_EQ(translations.size(), 1u);
        EXPECT_EQ(translationText(translations[0]), "040904b0");
        EXPECT_EQ(utf8(versionString(*block, translations[0], u"FileVersion")), "2.5.17.300");
        EXPECT_EQ(utf8(versionString(*block, translations[0], u"CompanyName")), "Contoso Ltd.");
        EXPECT_EQ(utf8(versionString(*block, translations[0], u"comments")), " toolbar helper");
        EXPECT_EQ(utf8(versionString(*block, translations[0], u"ProductName")), "<none>");
        EXPECT_EQ(utf8(versionString(*block, 0x04E40407, u"FileVersion")), "<none>");
    }
}

TEST(PeVersion, EveryTranslationKeepsItsOwnStringsInAnyScript) {
    PeFileOptions o;
    o.tables = {
        PeStringTable{0x0419, 1200, {{"FileVersion", "1.0"}, {"CompanyName", "Рога и копыта"}}},
        PeStringTable{0x0411, 932, {{"FileVersion", "2.0"}, {"CompanyName", "株式会社 🚀"}}}};
    const auto pe = openBytes(demo::peFileBytes(o));
    ASSERT_TRUE(pe);
    const auto block = versionBlockOf(*pe);
    ASSERT_TRUE(block);
    const auto t = versionTranslations(*block);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(translationText(t[0]), "041904b0");
    EXPECT_EQ(translationText(t[1]), "041103a4");
    EXPECT_EQ(utf8(versionString(*block, t[0], u"CompanyName")), "Рога и копыта");
    EXPECT_EQ(utf8(versionString(*block, t[1], u"CompanyName")), "株式会社 🚀");
    EXPECT_EQ(utf8(versionString(*block, t[1], u"FileVersion")), "2.0");
}

TEST(PeVersion, FilesWithoutAVersionBlockOrWithoutResources) {
    PeFileOptions noVersion;
    noVersion.withVersion = false;
    PeFileOptions nothing;
    nothing.withVersion = false;
    nothing.withIcons = false;
    for (const auto& o : {noVersion, nothing}) {
        const auto pe = openBytes(demo::peFileBytes(o));
        ASSERT_TRUE(pe);
        EXPECT_FALSE(versionBlockOf(*pe));
        EXPECT_EQ(pe->hasResources(), o.withIcons);
    }
}

// Every prefix of a real file, and the file with single bytes spoiled: each opens or not, and
// whatever the reader answers stays inside the bytes it was given.
TEST(PeVersion, TruncatedAndSpoiledFilesNeverFault) {
    for (auto machine : {PeFileOptions::Machine::I386, PeFileOptions::Machine::Amd64}) {
        const std::string whole = demo::peFileBytes(withStrings(machine, true));
        std::size_t withVersion = 0;
        for (std::size_t cut = 0; cut < whole.size(); cut += 7) {
            const auto pe = openBytes(whole.substr(0, cut));
            if (!pe)
                continue;
            if (const auto block = versionBlockOf(*pe)) {
                ++withVersion;
                (void)fixedFileInfo(*block);
                (void)versionTranslations(*block);
            }
            (void)holdsIcon(*pe);
            (void)icoForSize(*pe, 0, 32);
        }
        // Only cuts past the whole version block can still yield it.
        EXPECT_LT(withVersion, whole.size() / 7);
        for (std::size_t at = 0; at < whole.size(); at += 3) {
            std::string spoiled = whole;
            spoiled[at] = static_cast<char>(spoiled[at] ^ 0xA5);
            if (const auto pe = openBytes(spoiled)) {
                if (const auto block = versionBlockOf(*pe)) {
                    if (const auto t = versionTranslations(*block); !t.empty())
                        (void)versionString(*block, t[0], u"FileVersion");
                }
                (void)icoForSize(*pe, 0, 16);
            }
        }
    }
}

TEST(PeVersion, NotAPeImage) {
    for (const std::string& bytes : {std::string(), std::string("MZ"), std::string(4096, 'A'),
                                     std::string("MZ") + std::string(62, '\xFF')}) {
        EXPECT_FALSE(openBytes(bytes));
    }
}

TEST(VersionBlockQuery, DamagedBlocksAnswerNothing) {
    const std::string good =
        demo::versionBlockBytes(withStrings(PeFileOptions::Machine::I386, true));
    ASSERT_TRUE(fixedFileInfo(good));
    struct Case {
        const char* name;
        std::string block;
    };
    std::string longer = good;
    longer[0] = static_cast<char>(0xFF); // claims more than there is
    longer[1] = static_cast<char>(0xFF);
    std::string zeroChild = good;
    // The first child's length (right after the 52-byte value) set to 0.
    const std::size_t child = (6 + 32 + 3) / 4 * 4 + 52;
    zeroChild[child] = zeroChild[child + 1] = '\0';
    const Case cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, 6)},
        {"cut in the key", good.substr(0, 20)},
        {"length beyond the bytes", longer},
        {"child of length zero", zeroChild},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(versionTranslations(c.block).empty());
        EXPECT_FALSE(versionString(c.block, 0x04B00409, u"FileVersion"));
    }
    EXPECT_FALSE(queryVersionValue(good, u"\\a\\b\\c\\d\\e\\f\\g\\h\\i\\j\\k\\l\\m\\n\\o\\p\\q"));
}

TEST(PeIcons, GroupsAndTheImageChosenForEachSize) {
    for (auto machine : {PeFileOptions::Machine::I386, PeFileOptions::Machine::Amd64}) {
        PeFileOptions o;
        o.machine = machine;
        o.iconSizes = {48, 16, 32};
        const auto pe = openBytes(demo::peFileBytes(o));
        ASSERT_TRUE(pe);
        EXPECT_TRUE(holdsIcon(*pe));
        const auto groups = iconGroups(*pe);
        ASSERT_EQ(groups.size(), 1u);
        const auto entries = parseIconGroup(*pe->data(groups[0]));
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(*chooseIconImage(entries, 16), 1u);
        EXPECT_EQ(*chooseIconImage(entries, 32), 2u);
        EXPECT_EQ(*chooseIconImage(entries, 38), 2u); // closest: 32, 6 away
        EXPECT_EQ(*chooseIconImage(entries, 40), 0u); // a tie goes to the first
        for (int size : {16, 32}) {
            const auto ico = icoForSize(*pe, 0, size);
            ASSERT_TRUE(ico);
            const auto images = parseIcoFile(*ico);
            ASSERT_EQ(images.size(), 1u);
            EXPECT_EQ(images[0].pixelWidth(), size);
            EXPECT_EQ(ico->substr(ico->size() - images[0].bytes),
                      demo::iconImageBytes(size, o.iconColor));
        }
        EXPECT_FALSE(icoForSize(*pe, 1, 16));
    }
}

TEST(PeIcons, ImageChoicePrefersDisplayDepthThenDeeperImages) {
    auto entry = [](int size, int bits) {
        IconDirEntry e;
        e.width = e.height = static_cast<std::uint8_t>(size);
        e.bitCount = static_cast<std::uint16_t>(bits);
        return e;
    };
    struct Case {
        const char* name;
        std::vector<IconDirEntry> entries;
        int size;
        std::size_t chosen;
    };
    std::vector<IconDirEntry> many(20, entry(48, 32));
    many[18] = entry(32, 32); // beyond the first 16: not considered
    const Case cases[] = {
        {"exact size of display depth", {entry(32, 8), entry(16, 32), entry(32, 32)}, 32, 2},
        {"display depth beats exact size", {entry(32, 8), entry(48, 32)}, 32, 1},
        {"24 bits before 8", {entry(32, 8), entry(32, 24)}, 32, 1},
        {"4-bit only: any depth", {entry(16, 4), entry(32, 4)}, 32, 1},
        {"first 16 only", many, 32, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chooseIconImage(c.entries, c.size, 32), c.chosen);
    }
    EXPECT_FALSE(chooseIconImage({}, 32));
}

TEST(PeIcons, FilesWithoutIcons) {
    PeFileOptions o;
    o.withIcons = false;
    auto pe = openBytes(demo::peFileBytes(o));
    ASSERT_TRUE(pe);
    EXPECT_FALSE(holdsIcon(*pe));
    EXPECT_FALSE(icoForSize(*pe, 0, 16));
}

} // namespace
} // namespace lx::platform::pe
