/*
 * Checks the ValueText helpers that turn a ValueEntry into the name, type and data columns of the
 * value list. It also checks the parsing of numbers typed for DWORD and QWORD edits, and the
 * building of the raw data bytes that the editing calls take. Data strings hold raw registry
 * bytes: UTF-8 text with NUL terminators, and numbers in little-endian order. Each table pairs
 * inputs with expected results, checked in a loop with a trace naming the case.
 */
#include "regedit/RegistryBrowser.h"
#include "regedit/ValueText.h"

#include <gtest/gtest.h>

namespace lx::regedit {
namespace {

// Adds the single NUL terminator stored with REG_SZ data, so cases can be written as plain text.
// sz("") is one NUL byte, which shows as empty text rather than (value not set).
std::string sz(const std::string& ansi) {
    return ansi + std::string(1, '\0');
}

TEST(ValueText, ShowsNameTypeAndDataAsTheWindowsEditorDoes) {
    using namespace std::string_literals;
    // The fourth ValueEntry field is present; a false there shows as (value not set) whatever the
    // data is.
    struct Case {
        ValueEntry value;
        const char* name;
        const char* type;
        std::string data;
    } cases[] = {
        {{"", REG_SZ, "", false}, "(Default)", "REG_SZ", "(value not set)"},
        {{"", REG_SZ, sz(""), true}, "(Default)", "REG_SZ", ""},
        {{"", REG_SZ, sz("C:\\x.exe"), true}, "(Default)", "REG_SZ", "C:\\x.exe"},
        {{"Path", REG_EXPAND_SZ, sz("%SystemRoot%\\a"), true},
         "Path",
         "REG_EXPAND_SZ",
         "%SystemRoot%\\a"},
        // Data in the code page (UTF-8) shows as the characters it stands for.
        {{"Caf\xc3\xa9", REG_SZ, sz("\xc3\xa9\xe2\x82\xac"), true},
         "Caf\xc3\xa9",
         "REG_SZ",
         "\xc3\xa9\xe2\x82\xac"},
        // Text ends at the first NUL; data without any NUL still shows.
        {{"a", REG_SZ, "one\0two\0"s, true}, "a", "REG_SZ", "one"},
        {{"a", REG_SZ, "bare", true}, "a", "REG_SZ", "bare"},
        {{"m", REG_MULTI_SZ, "one\0two\0three\0\0"s, true}, "m", "REG_MULTI_SZ", "one two three"},
        {{"m", REG_MULTI_SZ, "\0"s, true}, "m", "REG_MULTI_SZ", ""},
        {{"m", REG_MULTI_SZ, "last"s, true}, "m", "REG_MULTI_SZ", "last"},
        {{"d", REG_DWORD, "\x2a\0\0\0"s, true}, "d", "REG_DWORD", "0x0000002a (42)"},
        {{"d", REG_DWORD, "\xff\xff\xff\xff"s, true}, "d", "REG_DWORD", "0xffffffff (4294967295)"},
        {{"d", REG_DWORD, "\x01\x02"s, true}, "d", "REG_DWORD", "(invalid DWORD (32-bit) value)"},
        {{"q", REG_QWORD, "\x00\x01\0\0\0\0\0\0"s, true},
         "q",
         "REG_QWORD",
         "0x0000000000000100 (256)"},
        {{"q", REG_QWORD, "\xff\xff\xff\xff\xff\xff\xff\xff"s, true},
         "q",
         "REG_QWORD",
         "0xffffffffffffffff (18446744073709551615)"},
        {{"q", REG_QWORD, "\x01\0\0\0"s, true}, "q", "REG_QWORD", "(invalid QWORD (64-bit) value)"},
        {{"b", REG_BINARY, "\x01\xab\x00\xff"s, true}, "b", "REG_BINARY", "01 ab 00 ff"},
        {{"b", REG_BINARY, ""s, true}, "b", "REG_BINARY", "(zero-length binary value)"},
        {{"n", REG_NONE, "\x10\x20"s, true}, "n", "REG_NONE", "10 20"},
        {{"r", REG_RESOURCE_LIST, "\x01"s, true}, "r", "REG_RESOURCE_LIST", "01"},
        {{"x", 0x42, "\x07"s, true}, "x", "0x00000042", "07"},
    };
    // Numbers are read little-endian, so \x2a\0\0\0 is 42. Data of the wrong length gets an
    // invalid-value message. An unknown type such as 0x42 shows as its eight-digit hex code, with
    // its data as hex bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.name + " " + c.type);
        EXPECT_EQ(valueNameText(c.value), c.name);
        EXPECT_EQ(valueTypeText(c.value.type), c.type);
        EXPECT_EQ(valueDataText(c.value), c.data);
    }
}

// At three characters per byte, 100000 bytes would give about 300000 characters. The list cuts
// this to under 10000 and ends with " ...".
TEST(ValueText, LongBinaryDataIsCutInTheList) {
    const ValueEntry big{"b", REG_BINARY, std::string(100000, '\x5a'), true};
    const std::string shown = valueDataText(big);
    EXPECT_LT(shown.size(), 10000u);
    EXPECT_TRUE(shown.starts_with("5a 5a"));
    EXPECT_TRUE(shown.ends_with(" ..."));
}

TEST(ValueText, ReadsNumbersTypedInEitherBase) {
    // bits is the width the value must fit; nullopt means the input is refused.
    struct Case {
        const char* text;
        bool hex;
        int bits;
        std::optional<std::uint64_t> value;
    } cases[] = {
        {"2a", true, 32, 42},
        {"0x2A", true, 32, 42},
        {" ffffffff ", true, 32, 0xffffffffu},
        {"100000000", true, 32, std::nullopt},
        {"100000000", true, 64, 0x100000000ull},
        {"ffffffffffffffff", true, 64, ~0ull},
        {"10000000000000000", true, 64, std::nullopt},
        {"42", false, 32, 42},
        {"4294967295", false, 32, 4294967295u},
        {"4294967296", false, 32, std::nullopt},
        {"18446744073709551615", false, 64, ~0ull},
        {"18446744073709551616", false, 64, std::nullopt},
        {"2a", false, 32, std::nullopt},
        {"-1", false, 32, std::nullopt},
        {"0x10", false, 32, std::nullopt},
        {"", true, 32, std::nullopt},
        {"0x", true, 32, std::nullopt},
        {"1 2", false, 32, std::nullopt},
    };
    // Hex input allows a 0x prefix and surrounding spaces. Decimal input rejects letters, signs
    // and 0x. One past the width's maximum is refused, e.g. 4294967296 at 32 bits or
    // 0x10000000000000000 at 64. Empty input, a bare 0x and an inner space are refused too.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.hex ? " hex" : " dec"));
        EXPECT_EQ(parseNumberInput(c.text, c.hex, c.bits), c.value);
    }
    // numberInputText writes hex in lowercase without 0x, a form parseNumberInput reads back.
    EXPECT_EQ(numberInputText(255, true), "ff");
    EXPECT_EQ(numberInputText(255, false), "255");
}

TEST(ValueText, ConvertsTextAndNumbersToTheDataTheCallsTake) {
    using namespace std::string_literals;
    // The calls take text in the machine's code page, UTF-8.
    EXPECT_EQ(dataFromString("a\xc3\xa9 \xd0\x96"), "a\xc3\xa9 \xd0\x96\0"s);
    // Empty entries are dropped, each kept entry ends with a NUL, and a final NUL closes the list.
    // An empty list is a single NUL.
    EXPECT_EQ(dataFromMultiString({"one", "", "two"}), "one\0two\0\0"s);
    EXPECT_EQ(dataFromMultiString({}), "\0"s);
    EXPECT_EQ(multiStringFromData(dataFromMultiString({"x", "y z"})),
              (std::vector<std::string>{"x", "y z"}));
    // Numbers are stored lowest byte first: 0x01020304 becomes 04 03 02 01.
    EXPECT_EQ(dataFromNumber(REG_DWORD, 0x01020304), "\x04\x03\x02\x01"s);
    EXPECT_EQ(dataFromNumber(REG_QWORD, 0x0102030405060708ull),
              "\x08\x07\x06\x05\x04\x03\x02\x01"s);
    EXPECT_EQ(numberFromData(REG_DWORD, dataFromNumber(REG_DWORD, 0xdeadbeef)), 0xdeadbeefu);
    // Four bytes are too short for a QWORD, so no number is produced.
    EXPECT_EQ(numberFromData(REG_QWORD, "\x01\0\0\0"s), std::nullopt);
}

} // namespace
} // namespace lx::regedit
