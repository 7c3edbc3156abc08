#include "shell/LiveUpdateCommand.h"
#include "shell/Pc1Cipher.h"

#include <gtest/gtest.h>

namespace lx::shell {
namespace {

// Worked out separately from the published description of PC1 (128-bit key, letter output).
TEST(Pc1Cipher, KnownAnswers) {
    const struct {
        std::string plain;
        std::string key;
        const char* letters;
    } cases[] = {
        {"", "Nv1Lx7Upd4tE9kEy2", ""},
        {"A", "", "cf"},
        {std::string(1, '\0'), "", "ge"},
        {"A", "abcdefghijklmnop", "bp"},
        {"Hello, world", "abcdefghijklmnop", "bgklilljmgifmnaabblgffme"},
        {"AAAA", "0123456789ABCDEF", "kcinebca"},
        // Only the first 16 key characters count.
        {"/s -uhttp://x -k", "0123456789ABCDEFZ", "mmljpaffdbdnkhkadkdpcdmohpoamofg"},
        {"\xff\x80\x01", "key", "gnaabp"},
        {" -uhttp://example.com/update.xml -k", "Nv1Lx7Upd4tE9kEy2",
         "cmmfkdpmjdgkodeoiokkfgmijfhmfelplbhlglelppandbdgmakfpglocffjdledhlpkhc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Pc1Encipher(c.plain, c.key), c.letters) << c.plain;
        EXPECT_EQ(Pc1Decipher(c.letters, c.key), c.plain) << c.plain;
    }
    EXPECT_EQ(Pc1Encipher("/s -uhttp://x -k", "0123456789ABCDEF"),
              Pc1Encipher("/s -uhttp://x -k", "0123456789ABCDEFother"));
}

TEST(Pc1Cipher, OutputIsLettersAToPTwiceAsLong) {
    std::string plain;
    for (int i = 0; i < 256; ++i)
        plain.push_back(static_cast<char>(i));
    const std::string letters = Pc1Encipher(plain, kCommandLineKey);
    ASSERT_EQ(letters.size(), 2 * plain.size());
    EXPECT_EQ(letters.find_first_not_of("abcdefghijklmnop"), std::string::npos);
    EXPECT_EQ(Pc1Decipher(letters, kCommandLineKey), plain);
    EXPECT_NE(Pc1Decipher(letters, "another key"), plain);
}

TEST(Pc1Cipher, DecipherRejectsTextsNotFromTheCipher) {
    EXPECT_FALSE(Pc1Decipher("abc", "k").has_value());
    EXPECT_FALSE(Pc1Decipher("aq", "k").has_value());
    EXPECT_FALSE(Pc1Decipher("A`", "k").has_value());
    EXPECT_EQ(Pc1Decipher("", "k"), "");
}

TEST(LiveUpdateCommand, PlainTextAndEncipheredCommandLine) {
    EXPECT_EQ(UpdaterCommandText("", "http://x/u.xml"), " -uhttp://x/u.xml -k");
    EXPECT_EQ(UpdaterCommandText("/silent", "http://x/u.xml"), "/silent -uhttp://x/u.xml -k");

    const std::string line = UpdaterCommandLine("", "http://example.com/update.xml");
    EXPECT_EQ(line, "cmmfkdpmjdgkodeoiokkfgmijfhmfelplbhlglelppandbdgmakfpglocffjdledhlpkhc");

    LiveUpdateSettings other;
    other.CommandLineKey = "abcdefghijklmnop";
    const std::string withOtherKey = UpdaterCommandLine("", "http://example.com/update.xml", other);
    EXPECT_NE(withOtherKey, line);
    EXPECT_EQ(Pc1Decipher(withOtherKey, other.CommandLineKey),
              " -uhttp://example.com/update.xml -k");
}

TEST(LiveUpdateCommand, EmptyManifestUrlIsRefused) {
    try {
        UpdaterCommandLine("", "");
        FAIL() << "no error";
    } catch (const LiveUpdateError& e) {
        EXPECT_STREQ(e.what(), "Empty XML URL is not allowed");
    }
}

} // namespace
} // namespace lx::shell
