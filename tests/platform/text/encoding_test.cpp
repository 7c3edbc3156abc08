#include "platform/text/Encoding.h"

#include <gtest/gtest.h>

using namespace lx::text;

TEST(Encoding, AnsiRoundTripsThroughUtf8ForEveryDefinedByte) {
    for (int b = 1; b < 256; ++b) {
        std::string ansi(1, static_cast<char>(b));
        EXPECT_EQ(utf8ToAnsi(ansiToUtf8(ansi)), ansi) << b;
        EXPECT_EQ(utf16ToAnsi(ansiToUtf16(ansi)), ansi) << b;
    }
}

TEST(Encoding, CodePageMapping) {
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
