#include "platform/text/Encoding.h"

#include <gtest/gtest.h>

using namespace lx::text;

TEST(Encoding, AnsiRoundTripsThroughUtf8ForEveryDefinedByte) {
    ScopedAnsiCodePage cp(kCodePage1252);
    for (int b = 1; b < 256; ++b) {
        std::string ansi(1, static_cast<char>(b));
        EXPECT_EQ(utf8ToAnsi(ansiToUtf8(ansi)), ansi) << b;
        EXPECT_EQ(utf16ToAnsi(ansiToUtf16(ansi)), ansi) << b;
    }
}

TEST(Encoding, CodePageMapping) {
    ScopedAnsiCodePage cp(kCodePage1252);
    struct Case {
        const char* utf8;
        const char* ansi;
    } cases[] = {
        {"\xE2\x82\xAC", "\x80"},  // euro sign
        {"\xC3\xA9", "\xE9"},      // e acute, Latin-1 range
        {"\xC5\x93", "\x9C"},      // oe ligature
        {"\xE4\xB8\xAD", "?"},     // CJK: not in the code page
        {"\xF0\x9F\x98\x80", "?"}, // outside the BMP
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
}

// The machine's code page is UTF-8 unless it says otherwise: every script passes the ANSI calls
// unchanged, and only malformed bytes are replaced.
TEST(Encoding, Utf8CodePageCarriesEveryScript) {
    ASSERT_EQ(ansiCodePage(), kCodePageUtf8);
    struct Case {
        const char* ansi;
        const char* utf8;
    } cases[] = {
        {"Привет", "Привет"},
        {"你好，世界", "你好，世界"},
        {"Καλημέρα", "Καλημέρα"},
        {"🚀 😀", "🚀 😀"},
        {"Grüße", "Grüße"},
        {"\xED\xA0\x80", "\xED\xA0\x80"}, // a lone surrogate, as a hive may hold it
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},                    // not UTF-8
        {"\xD0", "\xEF\xBF\xBD"}, // cut short
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ansiToUtf8(c.ansi), c.utf8) << c.ansi;
        EXPECT_EQ(utf8ToAnsi(c.utf8), c.utf8) << c.utf8;
        const std::u16string wide = ansiToUtf16(c.utf8);
        EXPECT_EQ(utf16ToAnsi(wide), c.utf8) << c.utf8;
        EXPECT_EQ(ansiSizeOfUtf16(wide), std::string(c.utf8).size()) << c.utf8;
    }
    ScopedAnsiCodePage cp(kCodePage1252);
    EXPECT_EQ(utf8ToAnsi("Привет"), "??????");
    EXPECT_EQ(ansiSizeOfUtf16(u"a\U0001F600"), 2u);
}

TEST(Encoding, Utf16KeepsLoneSurrogatesAndPairs) {
    std::u16string s = {u'a', 0xD800, u'b', 0xD83D, 0xDE00, 0xDC00};
    EXPECT_EQ(utf8ToUtf16(utf16ToUtf8(s)), s);
    EXPECT_EQ(bytesToUtf16(utf16ToBytes(s)), s);
    EXPECT_EQ(utf16ToBytes(u"A"), std::string("A\0", 2));
}

TEST(Encoding, CaseInsensitiveOrderIsByUpperCase) {
    // Upper-casing puts '_' after the letters, as Windows orders key names.
    EXPECT_LT(compareNoCase("abc", "ABD"), 0);
    EXPECT_GT(compareNoCase("a_", "AZ"), 0);
    EXPECT_EQ(compareNoCase("Software", "SOFTWARE"), 0);
    EXPECT_LT(compareNoCase("Soft", "Software"), 0);
    EXPECT_TRUE(equalsNoCase("CurrentVersion", "currentversion"));
    EXPECT_FALSE(equalsNoCase("\xC3\xA9", "\xC3\x89")); // only ASCII folds
}
