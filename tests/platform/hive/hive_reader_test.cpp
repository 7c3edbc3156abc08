// Reading what Wine (or a person) may write besides the canonical layout, and refusing what is
// not a hive.

#include "HiveTestUtil.h"

#include <gtest/gtest.h>

namespace lx::platform {
namespace {

using namespace testing;

std::string hive(std::string_view body) {
    return std::string(kHeader) + std::string(body);
}

TEST(HiveReader, AcceptsEveryWayOfWritingAValue) {
    struct Case {
        const char* line; // value line(s) of key [K]
        DWORD type;
        std::string data;
        const char* written; // how it is written back
    };
    const Case cases[] = {
        {"\"v\"=str:\"x\"", REG_SZ, sz(u"x"), "\"v\"=\"x\""},
        {"\"v\"=str(4):\"a\"", REG_DWORD, bytes({'a', 0, 0, 0}), "\"v\"=dword:00000061"},
        {"\"v\"=\"caf\xc3\xa9 \xf0\x9f\x98\x80\"", REG_SZ, sz(u"caf\u00e9 \U0001f600"),
         "\"v\"=\"caf\\xe9 \\xd83d\\xde00\""},
        {"\"v\"=\"crlf\"\r", REG_SZ, sz(u"crlf"), "\"v\"=\"crlf\""},
        {"  \"v\"  =  dword:1  ", REG_DWORD, bytes({1, 0, 0, 0}), "\"v\"=dword:00000001"},
        {"\"v\"=dword:ABCDEF", REG_DWORD, bytes({0xef, 0xcd, 0xab, 0}), "\"v\"=dword:00abcdef"},
        {"\"v\"=hex:01, 2 03,\\\n    04\\  \n  0A", REG_BINARY, bytes({1, 2, 3, 4, 10}),
         "\"v\"=hex:01,02,03,04,0a"},
        {"\"v\"=hex:01,\\\n", REG_BINARY, bytes({1}), "\"v\"=hex:01"},
        {"\"v\"=hex(7):61,00,00,00,00,00", REG_MULTI_SZ, bytes({'a', 0, 0, 0, 0, 0}),
         "\"v\"=str(7):\"a\\0\""},
        {"\"v\"=hex(2):25,00,00,00", REG_EXPAND_SZ, sz(u"%"), "\"v\"=str(2):\"%\""},
        {"\"v\"=\"\\x \\q \\x41\\x4142 \\101\\0\"", REG_SZ,
         sz(std::u16string(u"x q A\u4142 A\0", 9)), "\"v\"=\"x q A\\x4142 A\\0\""},
        {"\"n\\x00e9\\\"\"=\"\"", REG_SZ, sz(u""), "\"n\\xe9\\\"\"=\"\""},
        {"\"\"=\"default by empty name\"", REG_SZ, sz(u"default by empty name"),
         "@=\"default by empty name\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RegKey mount("M");
        std::string text = hive(std::string("\n[K] 1700000000\n") + c.line + "\n");
        HiveLoadResult r = loadHiveText(text, mount, "t.reg");
        ASSERT_TRUE(r.ok) << r.error;
        RegKey* k = mount.findSubKey("K");
        ASSERT_NE(k, nullptr);
        ASSERT_EQ(k->values().size(), 1u);
        EXPECT_EQ(k->values()[0].type(), c.type);
        EXPECT_EQ(k->values()[0].data(), c.data);
        std::string out = saveHiveText(mount, r.header);
        EXPECT_NE(out.find(std::string("\n") + c.written + "\n"), std::string::npos) << out;
    }
}

TEST(HiveReader, MergesRepeatsAndFollowsWinesRulesForKeys) {
    std::string text = hive("; a comment\n"
                            "#someday=option\n"
                            "\n[Soft\\\\App] 1000\n"
                            "\"One\"=\"first\"\n"
                            "\"two\"=\"second\"\n"
                            "\"ONE\"=dword:00000001\n"
                            "\n[soft\\\\app\\\\Sub]\n"
                            "\"x\"=\"\"\n"
                            "\n[SOFT\\\\APP] 2000\n"
                            "\"three\"=\"added later\"\n"
                            "\"Two\"=\"replaced later\"\n");
    RegKey mount("M");
    FileTime before = fileTimeNow();
    HiveLoadResult r = loadHiveText(text, mount, "t.reg");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(mount.subKeys().size(), 1u);
    RegKey* app = findPath(mount, "Soft\\App");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->name(), "App"); // the first spelling stays
    ASSERT_EQ(app->values().size(), 3u);
    // A repeated name keeps its place and first spelling and takes the last data.
    EXPECT_EQ(app->values()[0].name(), "One");
    EXPECT_EQ(app->values()[0].type(), REG_DWORD);
    EXPECT_EQ(app->values()[1].name(), "two");
    EXPECT_EQ(app->values()[1].data(), sz(u"replaced later"));
    EXPECT_EQ(app->values()[2].name(), "three");
    // The last section of a key sets its time; no time at all means "now".
    EXPECT_EQ(app->lastWrite, fileTimeFromUnix(2000));
    EXPECT_GE(findPath(mount, "Soft\\App\\Sub")->lastWrite, before);
    EXPECT_EQ(findPath(mount, "Soft")->lastWrite, fileTimeFromUnix(1000));
}

TEST(HiveReader, ManyValuesInOneKeyStayDistinct) {
    // Past a few values the reader looks names up by hash instead of a linear search.
    std::string body = "\n[K] 1\n";
    for (int i = 0; i < 100; ++i)
        body += "\"v" + std::to_string(i) + "\"=dword:" + std::to_string(i % 10) + "\n";
    body += "\"V7\"=\"again\"\n\"v99\"=\"again\"\n";
    RegKey mount("M");
    HiveLoadResult r = loadHiveText(hive(body), mount, "t.reg");
    ASSERT_TRUE(r.ok) << r.error;
    RegKey* k = mount.findSubKey("K");
    ASSERT_EQ(k->values().size(), 100u);
    EXPECT_EQ(k->values()[7].name(), "v7");
    EXPECT_EQ(k->values()[7].data(), sz(u"again"));
    EXPECT_EQ(k->values()[99].data(), sz(u"again"));
    EXPECT_EQ(k->values()[98].type(), REG_DWORD);
}

TEST(HiveReader, RefusesBrokenFilesAndLeavesTheMountAlone) {
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"", "t.reg:1: Not a registry file"},
        {"WINE REGISTRY Version 1\n[K]\n", "t.reg:1: Not a registry file"},
        {"REGEDIT4\n", "t.reg:1: Not a registry file"},
        {hive("\"v\"=\"x\"\n"), "t.reg:5: Value without key"},
        {hive("#arch=win16\n"), "t.reg:5: Unknown architecture"},
        {hive("#arch=win32\n"), "t.reg:5: Mismatched architecture"},
        {hive("\n[K] 1\nwhat is this\n"), "t.reg:7: Unrecognized input"},
        {hive("\n[K\n\"v\"=\"x\"\n"), "t.reg:6: Malformed key"},
        {hive("\n[K] 1 2\n"), "t.reg:6: Malformed key"},
        {hive("\n[K] 99999999999\n"), "t.reg:6: Malformed key"},
        {hive("\n[A\\\\\\\\B] 1\n"), "t.reg:6: Malformed key"},
        {hive("\n[A\\\\] 1\n"), "t.reg:6: Malformed key"},
        {hive("\n[K] 1\n#time=later\n"), "t.reg:7: Malformed option"},
        {hive("\n[K] 1\n#class=\"open\n"), "t.reg:7: Malformed option"},
        {hive("\n[K] 1\n#access=all\n"), "t.reg:7: Malformed option"},
        {hive("\n[K] 1\n\"v\" \"x\"\n"), "t.reg:7: Malformed value name"},
        {hive("\n[K] 1\n\"v=\"x\"\n"), "t.reg:7: Malformed value name"},
        {hive("\n[K] 1\n\"v\"=\"open\n[L] 1\n"), "t.reg:7: Malformed value"},
        {hive("\n[K] 1\n\"v\"=\"x\" y\n"), "t.reg:7: Malformed value"},
        {hive("\n[K] 1\n\"v\"=text\n"), "t.reg:7: Malformed value"},
        {hive("\n[K] 1\n\"v\"=dword:\n"), "t.reg:7: Malformed value"},
        {hive("\n[K] 1\n\"v\"=dword:123456789\n"), "t.reg:7: Malformed value"},
        {hive("\n[K] 1\n\"v\"=hex:01,1g\n"), "t.reg:7: Malformed value"},
        {hive("\n[K] 1\n\"v\"=hex:123\n"), "t.reg:7: Malformed value"},
        {hive("\n[K] 1\n\"v\"=hex(7:00\n"), "t.reg:7: Malformed value"},
        {hive("\n[K] 1\n\"v\"=hex:01,\\ 02\n"), "t.reg:7: Malformed value"},
        {hive("\n[K] 1\n\"v\"=\"bad \xff byte\"\n"), "t.reg:7: Invalid UTF-8"},
        {hive("\n[K] 1\n\"v\"=\"\xc3\"\n"), "t.reg:7: Invalid UTF-8"},
        // Cut off at the end of the file.
        {hive("\n[K] 1\n\"v\"=\"cut off"), "t.reg:7: Unexpected end of file"},
        {hive("\n[K] 1\n\"v\"=hex:01,02,\\\n"), "t.reg:7: Unexpected end of file"},
        {hive("\n[K] 1\n\"v\"=hex:01,\\\n  02,\\"), "t.reg:8: Unexpected end of file"},
        {hive("\n[Software\\\\Wi"), "t.reg:6: Unexpected end of file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RegKey mount("M");
        mount.setValue("kept", REG_DWORD, bytes({1, 2, 3, 4}));
        RegKey& old = mount.addSubKey("Old");
        mount.lastWrite = 42;
        HiveLoadResult r = loadHiveText(c.text, mount, "t.reg");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(mount.values().size(), 1u);
        EXPECT_EQ(mount.findSubKey("Old"), &old);
        EXPECT_FALSE(old.deleted());
        EXPECT_EQ(mount.lastWrite, 42u);
    }
}

TEST(HiveReader, LoadingReplacesTheMountsContents) {
    RegKey mount("M");
    mount.setValue("stale", REG_SZ, sz(u"x"));
    mount.setClassName("stale class");
    mount.lastWrite = 42;
    std::shared_ptr<RegKey> old = mount.addSubKey("Old").shared_from_this();
    std::shared_ptr<RegKey> oldChild = old->addSubKey("Child").shared_from_this();

    HiveLoadResult r = loadHiveText(hive("\n[New\\\\Deep] 1\n\"a\"=\"b\"\n"), mount, "t.reg");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(mount.values().empty());
    EXPECT_EQ(mount.className(), "");
    EXPECT_EQ(mount.lastWrite, 42u); // the file has no "[]" line
    EXPECT_EQ(mount.findSubKey("Old"), nullptr);
    EXPECT_TRUE(old->deleted());
    EXPECT_TRUE(oldChild->deleted());
    RegKey* deep = findPath(mount, "New\\Deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->parent()->parent(), &mount);
    EXPECT_EQ(deep->path(), "M\\New\\Deep");

    // The mount's own section sets its values, time and options.
    r = loadHiveText(hive("\n[] 1000\n#class=\"c\"\n#access=0x20019\n@=\"root\"\n"), mount,
                     "t.reg");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(mount.lastWrite, fileTimeFromUnix(1000));
    EXPECT_EQ(mount.className(), "c");
    EXPECT_EQ(mount.grantedAccess, KEY_READ);
    ASSERT_EQ(mount.values().size(), 1u);
    EXPECT_TRUE(mount.subKeys().empty());
}

} // namespace
} // namespace lx::platform
