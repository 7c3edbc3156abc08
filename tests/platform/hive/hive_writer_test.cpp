// Writing trees made in the test: Wine's layout, and everything read back as it was.

#include "HiveTestUtil.h"

#include <gtest/gtest.h>
#include <random>

namespace lx::platform {
namespace {

using namespace testing;

// Its first field is the root path for the ";; All keys relative to" line, with each backslash
// doubled, and its second field becomes the "#arch=" line, as the win32 save below shows.
const HiveHeader kMachine{"REGISTRY\\Machine", "win64"};

// Walks a backslash-separated path from root through addSubKey, which returns an existing key or
// makes one, and returns the last key; an empty path gives root. Only a key with no time yet takes
// t, which defaults to 1000 Unix seconds and is printed as "[Name] 1000".
RegKey& key(RegKey& root, std::string_view path, FileTime t = fileTimeFromUnix(1000)) {
    RegKey* k = &root;
    while (!path.empty()) {
        size_t cut = path.find('\\');
        k = &k->addSubKey(path.substr(0, cut));
        if (!k->lastWrite)
            k->lastWrite = t;
        // With no backslash left, cut is npos and the loop ends: for "A\\B" the first pass adds A
        // and leaves "B", the second adds B and leaves nothing.
        path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
    }
    return *k;
}

// Gives the names of the key lines in file order, each followed by "|". Each name is the text
// between a "\n[" and the next "] ", which comes before the key's time, so names stay escaped as
// written.
std::string keyLines(const std::string& text) {
    std::string out;
    size_t at = 0;
    while ((at = text.find("\n[", at)) != std::string::npos) {
        size_t end = text.find("] ", at);
        out += text.substr(at + 2, end - at - 2) + "|";
        at = end;
    }
    return out;
}

TEST(HiveWriter, WritesTheHeaderAndKeysInWinesOrder) {
    RegKey mount("Machine");
    // The registry enumerates upper-case order (Ab before A_b); Wine sorts lower-case.
    for (const char* name : {"Ab", "A_b", "a^", "B", "[x]", "\xc3\x89t\xc3\xa9", "Z", "zz"})
        key(mount, name).setValue("v", REG_DWORD, bytes({1, 0, 0, 0}));
    // The root has only sub-keys, so it gets no line. Lower-cased, '[' (0x5b) comes before '^'
    // (0x5e), '_' (0x5f) and the letters, so "A_b" comes before "Ab". É and é are written as \x
    // escapes and sort after every ASCII name.
    EXPECT_EQ(keyLines(saveHiveText(mount, kMachine)), "\\[x\\]|a^|A_b|Ab|B|Z|zz|\\xc9t\\xe9|");

    RegKey empty("Machine");
    // A root with nothing under it still gets a line. The line holds its time in whole Unix
    // seconds, and the #time line holds the raw FILETIME as lower-case hex without leading zeros.
    empty.lastWrite = 0x1d9b1c2d3e4f506ULL;
    EXPECT_EQ(saveHiveText(empty, {"REGISTRY\\User\\S-1-5-21-0-0-0-1000", "win32"}),
              "WINE REGISTRY Version 2\n"
              ";; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n"
              "\n#arch=win32\n"
              "\n[] 1688837832\n#time=1d9b1c2d3e4f506\n");
    EXPECT_EQ(saveHiveText(empty, {"", ""}), "WINE REGISTRY Version 2\n;; All keys relative to \n"
                                             "\n[] 1688837832\n#time=1d9b1c2d3e4f506\n");
}

TEST(HiveWriter, WritesALineOnlyForKeysThatNeedOne) {
    RegKey mount("Machine");
    // A key with only sub-keys gets no line. A class name, a set access, other options or the link
    // flag each earn the key a line, and an option lacking "#" gets one added.
    key(mount, "OnlySubKeys\\Leaf");
    key(mount, "WithClass\\Leaf").parent()->setClassName("cls");
    key(mount, "Limited\\Leaf").parent()->grantedAccess = KEY_READ;
    key(mount, "Noted\\Leaf").parent()->setOtherOptions({"#note=1", "bare"});
    key(mount, "Linked\\Leaf").parent()->isLink = true;
    // Volatile keys and everything below them stay out of the file ...
    RegKey& vol = key(mount, "Parent\\Volatile");
    vol.isVolatile = true;
    vol.setValue("v", REG_SZ, sz(u"gone"));
    key(mount, "Parent\\Volatile\\Below").setValue("v", REG_SZ, sz(u"gone too"));
    // ... but a key whose only sub-keys are volatile keeps its line, or it would be lost.
    std::string text = saveHiveText(mount, kMachine);
    // Each parent comes before its children, and path parts are joined by two backslashes. Parent
    // keeps its line although its only child is volatile, while Volatile and Below are left out.
    EXPECT_EQ(keyLines(text), "Limited|Limited\\\\Leaf|Linked|Linked\\\\Leaf|Noted|Noted\\\\Leaf|"
                              "OnlySubKeys\\\\Leaf|Parent|WithClass|WithClass\\\\Leaf|");
    // The #time line comes first, then the options in the order they were set.
    EXPECT_NE(text.find("[Noted] 1000\n#time=19db1e1294a6400\n#note=1\n#bare\n"),
              std::string::npos);
    EXPECT_NE(text.find("[Limited] 1000\n#time=19db1e1294a6400\n#access=0x20019\n"),
              std::string::npos);

    RegKey back("Machine");
    ASSERT_TRUE(loadHiveText(text, back, "t.reg").ok);
    EXPECT_NE(findPath(back, "Parent"), nullptr);
    EXPECT_EQ(findPath(back, "Parent\\Volatile"), nullptr);
    EXPECT_EQ(findPath(back, "Noted")->otherOptions(),
              (std::vector<std::string>{"#note=1", "#bare"}));
    EXPECT_TRUE(findPath(back, "Linked")->isLink);
    EXPECT_EQ(findPath(back, "Limited")->grantedAccess, KEY_READ);
}

TEST(HiveWriter, LongDataWrapsAndEscapesLikeWine) {
    RegKey mount("Machine");
    RegKey& k = key(mount, "K");
    std::string blob;
    // Byte i is i * 7 mod 256, so after fc (36 * 7 = 252) comes 03 (259 - 256), as the dump below
    // shows.
    for (int i = 0; i < 5000; ++i)
        blob.push_back(static_cast<char>(i * 7));
    k.setValue("blob", REG_BINARY, blob);
    // The writer works in batches of 4096 units; the escape of the last unit of a batch
    // depends on the first unit of the next.
    std::u16string s(4095, u'a');
    // Unit 4095, the last of the first batch, is é and is followed by the hex digit 'b', so it
    // must be written \x00e9. The later é before a space takes \xe9, and unit 1 before the octal
    // digit '7' takes \001.
    s += u"\u00e9b\u00e9 \u0001"
         u"7";
    s += std::u16string(5000, u'z');
    k.setValue("str", REG_SZ, sz(s));
    std::string text = saveHiveText(mount, kMachine);

    // Continuation lines carry 25 bytes each: "  " + 25 * "xx," + "\".
    size_t start = text.find("\"blob\"=hex:");
    size_t end = text.find('\n', text.find("\n  ", start) + 1);
    size_t lines = 0;
    // Counts the backslash-ended lines after the first; the last, partial line stops the loop. The
    // first line also holds 22 bytes in 78 characters, which leaves 4978 bytes, or 199 full lines.
    for (size_t at = text.find('\n', start) + 1; at < text.size(); ++lines) {
        size_t nl = text.find('\n', at);
        std::string line = text.substr(at, nl - at);
        if (line.back() != '\\')
            break;
        EXPECT_EQ(line.size(), 78u) << line;
        at = nl + 1;
    }
    EXPECT_GT(lines, 190u);
    EXPECT_EQ(text.substr(start, end - start),
              "\"blob\"=hex:00,07,0e,15,1c,23,2a,31,38,3f,46,4d,54,5b,62,69,70,77,7e,85,8c,93,\\\n"
              "  9a,a1,a8,af,b6,bd,c4,cb,d2,d9,e0,e7,ee,f5,fc,03,0a,11,18,1f,26,2d,34,3b,42,\\");
    EXPECT_NE(text.find("aaaa\\x00e9b\\xe9 \\0017zzzz"), std::string::npos);

    RegKey back("Machine");
    ASSERT_TRUE(loadHiveText(text, back, "t.reg").ok);
    EXPECT_EQ(back.findSubKey("K")->findValue("blob")->data(), blob);
    EXPECT_EQ(back.findSubKey("K")->findValue("str")->data(), sz(s));
}

TEST(HiveWriter, StringDataWithoutItsEndIsWrittenAsBytes) {
    // Text of units below 0x100 is held a byte per unit; what is written is still its UTF-16.
    struct Case {
        DWORD type;
        std::string data;
        const char* written;
    };
    // String data that lacks a final zero unit, has an odd length or is empty goes out as
    // hex(type). Data ending in one zero unit is quoted without it, and a multi-string drops only
    // its last zero and writes the one before it as \0.
    const Case cases[] = {
        {REG_SZ, bytes({'a', 0, 'b', 0}), "hex(1):61,00,62,00"},
        {REG_EXPAND_SZ, bytes({'%', 0}), "hex(2):25,00"},
        {REG_SZ, bytes({'a', 0, 0}), "hex(1):61,00,00"},
        {REG_MULTI_SZ, bytes({0x16, 0x04}), "hex(7):16,04"},
        {REG_SZ, "", "hex(1):"},
        {REG_SZ, bytes({0xe9, 0, 0, 0}), "\"\\xe9\""},
        {REG_MULTI_SZ, bytes({'a', 0, 0, 0, 0, 0}), "str(7):\"a\\0\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        RegKey mount("Machine");
        key(mount, "K").setValue("v", c.type, c.data);
        const std::string text = saveHiveText(mount, kMachine);
        EXPECT_NE(text.find(std::string("\n\"v\"=") + c.written + "\n"), std::string::npos) << text;
        RegKey back("Machine");
        ASSERT_TRUE(loadHiveText(text, back, "t.reg").ok);
        const auto v = back.findSubKey("K")->findValue("v");
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(v->type(), c.type);
        EXPECT_EQ(v->data(), c.data);
    }
}

// Any tree, however odd its names and data, comes back the same and saves to the same text.
TEST(HiveWriter, RandomTreesSurviveSaveAndLoad) {
    std::mt19937 rng(20240601);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Brackets, backslash, quote, '@', tab, newline and a control unit need care in the file.
    // Indexing picks single UTF-16 units, so the emoji's two surrogate halves can turn up apart.
    const std::u16string alphabet = u"aZ_[]\\\"@ 09x\u00e9\u00c9\u4e2d\t\n\u0001\U0001f600";
    auto randomText = [&](int maxLen) {
        std::u16string s;
        for (int i = pick(maxLen); i > 0; --i)
            s += alphabet[static_cast<size_t>(pick(static_cast<int>(alphabet.size())))];
        return s;
    };
    // A backslash would split the name into a path; empty names are retried.
    auto keyName = [&]() {
        std::string n;
        while (n.empty()) {
            std::u16string u = randomText(8);
            std::erase(u, u'\\');
            n = text::utf16ToUtf8(u);
        }
        return n;
    };

    RegKey mount("Machine");
    std::vector<RegKey*> keys{&mount};
    for (int i = 0; i < 300; ++i) {
        // Any key made so far can be the parent. A name that matches a sibling case-insensitively
        // gives back that key, which is then listed twice and has its time reset.
        RegKey& k =
            keys[static_cast<size_t>(pick(static_cast<int>(keys.size())))]->addSubKey(keyName());
        // Adds up to 9999999 FILETIME units past the second, so #time must keep sub-second
        // precision.
        k.lastWrite =
            fileTimeFromUnix(1600000000 + pick(100000000)) + static_cast<FileTime>(pick(9999999));
        if (pick(10) == 0)
            k.setClassName(text::utf16ToUtf8(randomText(6)));
        keys.push_back(&k);
        for (int v = pick(5); v > 0; --v) {
            std::string name = text::utf16ToUtf8(randomText(6));
            const DWORD types[] = {REG_NONE,  REG_SZ,       REG_EXPAND_SZ, REG_BINARY,
                                   REG_DWORD, REG_MULTI_SZ, REG_QWORD,     0x12345};
            DWORD type = types[pick(8)];
            std::string data;
            // About a quarter of the values are raw bytes, odd lengths included, whatever their
            // type.
            if (pick(4) == 0) {
                for (int b = pick(200); b > 0; --b)
                    data.push_back(static_cast<char>(pick(256)));
            } else {
                data = sz(randomText(30));
            }
            k.setValue(name, type, data);
        }
    }
    std::string text = saveHiveText(mount, kMachine);
    RegKey back("Machine");
    HiveLoadResult r = loadHiveText(text, back, "t.reg");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(saveHiveText(back, r.header), text);

    std::function<void(const RegKey&, const RegKey&)> same = [&](const RegKey& a, const RegKey& b) {
        SCOPED_TRACE(a.path());
        ASSERT_EQ(a.name(), b.name());
        // A key without a line of its own takes its first child's time, as in Wine.
        if (!a.values().empty() || a.subKeys().empty() || !a.className().empty()) {
            // Only keys that get a line of their own must keep their exact time.
            EXPECT_EQ(a.lastWrite, b.lastWrite);
        }
        EXPECT_EQ(a.className(), b.className());
        ASSERT_EQ(a.values().size(), b.values().size());
        for (size_t i = 0; i < a.values().size(); ++i) {
            EXPECT_EQ(a.values()[i].name(), b.values()[i].name());
            EXPECT_EQ(a.values()[i].type(), b.values()[i].type());
            EXPECT_EQ(a.values()[i].data(), b.values()[i].data());
        }
        ASSERT_EQ(a.subKeys().size(), b.subKeys().size());
        for (size_t i = 0; i < a.subKeys().size(); ++i)
            same(*a.subKeys()[i], *b.subKeys()[i]);
    };
    same(mount, back);
}

} // namespace
} // namespace lx::platform
