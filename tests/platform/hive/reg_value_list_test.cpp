// The packed value list: data comes back byte for byte whatever way it is held, and edits keep
// every other value, its name's spelling and the creation order.

#include "HiveTestUtil.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace lx::platform {
namespace {

using namespace testing;

// What one value should read back as.
struct Expected {
    std::string name;
    DWORD type;
    std::string data;
};

// Checks the size first, then walks the list's iterator alongside the model. Both the order and
// each value's name, type, data and reported size must match.
void expectSame(const RegValueList& list, const std::vector<Expected>& model) {
    ASSERT_EQ(list.size(), model.size());
    std::size_t i = 0;
    for (const RegValue v : list) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v.name(), model[i].name);
        EXPECT_EQ(v.type(), model[i].type);
        EXPECT_EQ(v.data(), model[i].data);
        EXPECT_EQ(v.dataSize(), model[i].data.size());
        ++i;
    }
}

TEST(RegValueList, GivesBackTheBytesAsWindowsHoldsThem) {
    struct Case {
        const char* what;
        std::string name;
        DWORD type;
        std::string data;
        bool narrow; // held a byte per unit
    };
    // In these cases a value is held narrow only when its type is REG_SZ, REG_EXPAND_SZ or
    // REG_MULTI_SZ, its length is even and every unit is below 0x100. Empty string data counts as
    // narrow; binary and odd-length data never do.
    const Case cases[] = {
        {"plain text", "Text", REG_SZ, sz(u"hello"), true},
        {"Latin-1 text", "Cafe", REG_EXPAND_SZ, sz(u"caf\u00e9 \u00ff\u0080"), true},
        {"a list", "List", REG_MULTI_SZ, sz(std::u16string(u"a\0b\0", 4)), true},
        {"a unit above 0xff", "Wide", REG_SZ, sz(u"\u0416x"), false},
        {"a unit with a high byte only", "High", REG_SZ, sz(u"\u0100"), false},
        {"odd length", "Odd", REG_SZ, std::string("a\0b", 3), false},
        {"empty string", "Empty", REG_SZ, "", true},
        {"binary that looks like text", "Bin", REG_BINARY, sz(u"ab"), false},
        {"dword", "D", REG_DWORD, bytes({1, 0, 0, 0}), false},
        {"the default value", "", REG_NONE, bytes({0xff}), false},
        {"type 0x7f", "T7f", 0x7f, bytes({1, 2}), false},
        {"a large type", "Big type", 0xFFFF0001u, bytes({3}), false},
        {"long name", std::string(300, 'n'), REG_SZ, sz(u"x"), true},
        {"long data", "Long", REG_SZ, sz(std::u16string(70000, u'z')), true},
        {"long wide data", "LongWide", REG_BINARY, std::string(20000, '\x80'), false},
    };
    RegValueList list;
    std::vector<Expected> model;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list.append(c.name, c.type, c.data);
        model.push_back({c.name, c.type, c.data});
        const RegValue v = list[list.size() - 1];
        EXPECT_EQ(v.narrow(), c.narrow);
        EXPECT_EQ(v.data(), c.data);
        // Narrow storage keeps one byte per unit, so sz(u"hello"), which is 12 bytes with its
        // terminator, is stored in 6.
        EXPECT_EQ(v.stored().size() * (c.narrow ? 2 : 1), c.data.size());
        // unit(u) rebuilds the little-endian UTF-16 unit whatever the storage, so é held as the
        // byte 0xe9 still reads as 0x00e9.
        for (std::size_t u = 0; u < c.data.size() / 2; ++u) {
            const unsigned want = static_cast<unsigned char>(c.data[2 * u]) |
                                  static_cast<unsigned char>(c.data[2 * u + 1]) << 8;
            ASSERT_EQ(v.unit(u), want) << "unit " << u;
        }
    }
    expectSame(list, model);
    // A copy holds the same values.
    expectSame(RegValueList(list), model);
}

TEST(RegValueList, SetKeepsTheFirstSpellingAndPlace) {
    RegValueList list;
    list.set("Path", REG_SZ, sz(u"C:\\a"));
    list.set("Count", REG_DWORD, bytes({1, 0, 0, 0}));
    list.set("Last", REG_SZ, sz(u"z"));
    // Set matches names case-insensitively. The new type and data replace the old ones, while the
    // spelling "Path" and the first place stay, even when narrow data turns wide.
    list.set("PATH", REG_SZ, sz(u"C:\\a much longer path than before"));
    list.set("count", REG_SZ, sz(u"\u0416")); // another type, held wide now
    list.set("last", REG_BINARY, "");
    expectSame(list, {{"Path", REG_SZ, sz(u"C:\\a much longer path than before")},
                      {"Count", REG_SZ, sz(u"\u0416")},
                      {"Last", REG_BINARY, ""}});
    // Look-ups start after the last value found and wrap around.
    for (const char* name : {"last", "count", "pAtH", "PATH", "last", "Last", "count"}) {
        SCOPED_TRACE(name);
        // Each look-up must land on the same index whatever value was found before, so this order
        // moves forwards and also around the end.
        EXPECT_EQ(list.find(name), text::equalsNoCase(name, "path")    ? 0u
                                   : text::equalsNoCase(name, "count") ? 1u
                                                                       : 2u);
    }
    // Only whole names match: a prefix is not found, and neither is the empty name when no value
    // has it, even in an empty list.
    EXPECT_EQ(list.find("Pat"), RegValueList::npos);
    EXPECT_EQ(list.find(""), RegValueList::npos);
    EXPECT_EQ(RegValueList().find(""), RegValueList::npos);
}

TEST(RegValueList, EraseAndTruncateLeaveTheRestWhole) {
    RegValueList list;
    std::vector<Expected> model;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "v" + std::to_string(i);
        list.append(name, REG_SZ, sz(std::u16string(static_cast<std::size_t>(i + 1), u'a')));
        model.push_back({name, REG_SZ, sz(std::u16string(static_cast<std::size_t>(i + 1), u'a'))});
    }
    // Erasing 2, then 0, then 3 from v0 to v5 leaves v0 v1 v3 v4 v5, then v1 v3 v4 v5, then v1 v3
    // v4.
    for (std::size_t at : {2u, 0u, 3u}) {
        list.erase(at);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        expectSame(list, model);
    }
    list.append("after", REG_DWORD, bytes({9, 0, 0, 0}));
    model.push_back({"after", REG_DWORD, bytes({9, 0, 0, 0})});
    expectSame(list, model);

    RegValueList copy = list;
    copy.erase(0);
    expectSame(list, model); // copies are deep

    // Truncate empties the list, and the list can then be filled again.
    list.truncate();
    EXPECT_TRUE(list.empty());
    list.append("again", REG_SZ, sz(u"x"));
    expectSame(list, {{"again", REG_SZ, sz(u"x")}});
    list.erase(0);
    EXPECT_TRUE(list.empty());
    // Erasing the last value gives back all heap storage.
    EXPECT_EQ(list.heapBytes(), 0u);
}

TEST(RegValueList, TakesItsOwnValuesAsInput) {
    // Names and data handed in may sit in the block that has to grow or close a gap.
    RegValueList list;
    list.append("first", REG_SZ, sz(u"one"));
    list.append("second", REG_BINARY, std::string(40, 'b'));
    // Shrinking leaves no spare room, so the first append below has to grow the very block its own
    // input lies in.
    list.shrinkToFit();
    for (int i = 0; i < 20; ++i) {
        const RegValue v = list[0];
        list.appendStored(std::string(v.name()) + std::to_string(i), v.type(), v.stored(),
                          v.narrow());
    }
    // After the loop, "first0" to "first19" sit at places 2 to 21. This appends a copy of value 1
    // as value 22, then replaces value 0's data with value 1's while keeping the name "first".
    list.appendStored(list[1].name(), list[1].type(), list[1].stored(), false);
    list.replaceStored(0, REG_BINARY, list[1].stored(), false);
    EXPECT_EQ(list[0].name(), "first");
    EXPECT_EQ(list[0].data(), std::string(40, 'b'));
    EXPECT_EQ(list[1].data(), std::string(40, 'b'));
    EXPECT_EQ(list[2].name(), "first0");
    EXPECT_EQ(list[21].data(), sz(u"one"));
    EXPECT_EQ(list[22].name(), "second");
    EXPECT_EQ(list[22].data(), std::string(40, 'b'));
}

TEST(RegValueList, RandomEditsMatchASimpleModel) {
    std::mt19937 rng(7);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Makes up to 39 units. Seven in eight lie in 0x20 to 0xff, and the rest fall anywhere below
    // 0x3000, zero included, so a set can switch storage either way. Binary data loses 0 to 2
    // trailing bytes to reach odd lengths.
    auto randomData = [&](DWORD type) {
        std::u16string s(static_cast<std::size_t>(pick(40)), u'a');
        for (char16_t& c : s)
            c = static_cast<char16_t>(pick(8) ? 0x20 + pick(0xe0) : pick(0x3000));
        std::string d = sz(s);
        return type == REG_BINARY ? d.substr(0, d.size() - static_cast<std::size_t>(pick(3))) : d;
    };
    RegValueList list;
    std::vector<Expected> model; // names in their first spelling
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        const int op = pick(10);
        if (op < 6) {
            // Thirty names, some of them upper-cased, so sets hit existing values under another
            // spelling.
            std::string name = "n" + std::to_string(pick(30));
            if (pick(2))
                name = text::asciiUpper(name);
            const DWORD type = pick(2) ? REG_SZ : REG_BINARY;
            const std::string data = randomData(type);
            list.set(name, type, data);
            // The model finds names case-insensitively and keeps the first spelling, as set does.
            auto it = std::find_if(model.begin(), model.end(), [&](const Expected& e) {
                return text::equalsNoCase(e.name, name);
            });
            if (it != model.end())
                *it = {it->name, type, data};
            else
                model.push_back({name, type, data});
        } else if (op < 9 && !model.empty()) {
            // Erases at a random index.
            const auto at = static_cast<std::size_t>(pick(static_cast<int>(model.size())));
            list.erase(at);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            // Reached about one step in ten, or whenever an erase is picked with nothing left to
            // erase.
            list.shrinkToFit();
        }
        // Stops at the first step where the list and the model part.
        ASSERT_NO_FATAL_FAILURE(expectSame(list, model));
    }
}

} // namespace
} // namespace lx::platform
