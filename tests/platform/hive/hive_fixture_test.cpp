// The hand-written fixture holds every construct of the format in the layout Wine writes.

#include "HiveTestUtil.h"

#include <gtest/gtest.h>

namespace lx::platform {
namespace {

using namespace testing;

// In the test data folder beside this source, as the build names it.
const std::filesystem::path kFixture = std::filesystem::path(LUMIVEX_TEST_DATA) / "features.reg";

// Times in the fixture: T is the base, A_b one second later.
constexpr FileTime kT = 0x1da498aed969687ULL;

class FixtureTest : public ::testing::Test {
protected:
    void SetUp() override {
        result = loadHiveFile(kFixture, mount);
        ASSERT_TRUE(result.ok) << result.error;
    }
    RegKey mount{"Machine"};
    HiveLoadResult result;
};

TEST_F(FixtureTest, SavesBackByteForByte) {
    EXPECT_EQ(result.header.relativeTo, "REGISTRY\\Machine");
    EXPECT_EQ(result.header.arch, "win64");
    EXPECT_EQ(saveHiveText(mount, result.header), readFile(kFixture));
}

TEST_F(FixtureTest, DecodesEveryValueForm) {
    struct Case {
        const char* key;
        const char* name;
        DWORD type;
        std::string data;
    };
    std::string longBinary;
    for (int i = 0; i < 100; ++i)
        longBinary.push_back(static_cast<char>(i));
    const Case cases[] = {
        {"", "MountValue", REG_SZ, sz(u"at the mount")},
        {"Values", "", REG_SZ, sz(u"default value")},
        {"Values", "@", REG_SZ, sz(u"a value named at-sign")},
        {"Values", "Escapes", REG_SZ, sz(u"\\\"\a\b\x1b\f\n\r\t\v end")},
        {"Values", "Octal", REG_SZ,
         sz(std::u16string(u"\x01"
                           u"1\x01x\x1f\0"
                           u"7",
                           7))},
        {"Values", "EmptyString", REG_SZ, sz(u"")},
        {"Values", "Expand", REG_EXPAND_SZ, sz(u"%SystemRoot%\\system32")},
        {"Values", "Multi", REG_MULTI_SZ, sz(std::u16string(u"one\0two\0", 8))},
        {"Values", "MultiDigit", REG_MULTI_SZ,
         sz(std::u16string(u"a\0"
                           u"1\0",
                           4))},
        {"Values", "DwordZero", REG_DWORD, bytes({0, 0, 0, 0})},
        {"Values", "DwordMax", REG_DWORD, bytes({0xff, 0xff, 0xff, 0xff})},
        {"Values", "EmptyBinary", REG_BINARY, ""},
        {"Values", "LongBinary", REG_BINARY, longBinary},
        {"Values", "None", REG_NONE, bytes({1, 2})},
        {"Values", "Qword", REG_QWORD, bytes({0xef, 0xcd, 0xab, 0x89, 0x67, 0x45, 0x23, 0x01})},
        {"Values", "HighType", 0xffff0001u, bytes({0x10, 0x20})},
        // Strings Wine cannot write as strings come back exactly, type and all.
        {"Values", "Unterminated", REG_SZ, bytes({'a', 0, 'b', 0})},
        {"Values", "OddExpand", REG_EXPAND_SZ, bytes({'a', 0, 'b'})},
        {"Values", "OddTerminated", REG_SZ, bytes({'a', 0, 0})},
        {"Values", "ShortMulti", REG_MULTI_SZ, bytes({0})},
        {"Values", "NoData", REG_SZ, ""},
        {"Values", "ShortDword", REG_DWORD, bytes({1, 2})},
        {"Values", "BigEndian", REG_DWORD_BIG_ENDIAN, bytes({0, 0, 1, 0})},
        {"Values", "Name \"quoted\" \\ back", REG_SZ, sz(u"v")},
        {"Values", "Gr\u00fc\u00dfe", REG_SZ,
         sz(u"caf\u00e9 \u00e9t\u00e9 \u00e9a \u4e2d\u6587 \U0001f600!")},
        {"Link", "SymbolicLinkValue", REG_LINK,
         text::utf16ToBytes(u"\\Registry\\Machine\\Parent\\Child")},
        {"[x]Caf\u00e9\\\u00e9t\u00e9", "K", REG_SZ, sz(u"escaped key names")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.name);
        RegKey* key = findPath(mount, c.key);
        ASSERT_NE(key, nullptr);
        const auto v = key->findValue(c.name);
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(v->name(), c.name);
        EXPECT_EQ(v->type(), c.type);
        EXPECT_EQ(v->data(), c.data);
    }
    // Values keep the order of the file.
    const auto& values = findPath(mount, "Values")->values();
    ASSERT_GE(values.size(), 3u);
    EXPECT_EQ(values[0].name(), "");
    EXPECT_EQ(values[1].name(), "@");
    EXPECT_EQ(values[2].name(), "BigEndian");
}

TEST_F(FixtureTest, DecodesKeyAttributesAndTimes) {
    EXPECT_EQ(mount.lastWrite, kT);
    EXPECT_EQ(findPath(mount, "A_b")->lastWrite, kT + 10000000);
    EXPECT_EQ(findPath(mount, "Classy")->className(), "My \"class\" \\ x");
    EXPECT_TRUE(findPath(mount, "Link")->isLink);
    EXPECT_FALSE(findPath(mount, "Parent")->isLink);

    RegKey* limited = findPath(mount, "Limited");
    EXPECT_EQ(limited->grantedAccess, KEY_READ);
    EXPECT_EQ(limited->otherOptions(), std::vector<std::string>{"#lumivex-note=kept as read"});
    EXPECT_EQ(findPath(mount, "Parent")->grantedAccess, KEY_ALL_ACCESS);

    RegKey* leaf = findPath(mount, "Empty leaf");
    ASSERT_NE(leaf, nullptr);
    EXPECT_TRUE(leaf->values().empty());

    // A key without a line of its own exists and takes its first child's time.
    RegKey* implicit = findPath(mount, "Parent\\Implicit");
    ASSERT_NE(implicit, nullptr);
    EXPECT_TRUE(implicit->values().empty());
    EXPECT_EQ(implicit->lastWrite, findPath(mount, "Parent\\Implicit\\Grandchild")->lastWrite);
    EXPECT_EQ(implicit->lastWrite, 0x1d9b1c2d3e4f508ULL);

    // The tree enumerates in the registry's order even though the file has Wine's.
    std::vector<std::string> names;
    for (const auto& k : mount.subKeys())
        names.push_back(k->name());
    auto pos = [&](const std::string& n) {
        return std::find(names.begin(), names.end(), n) - names.begin();
    };
    EXPECT_LT(pos("Ab"), pos("A_b"));
    EXPECT_EQ(findPath(mount, "A_b")->parent(), &mount);
}

} // namespace
} // namespace lx::platform
