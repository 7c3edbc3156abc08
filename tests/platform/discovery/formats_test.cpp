// The managers' files as Steam, Bottles and Lutris write them, and as a damaged disk or a
// careless hand may leave them: read what is there, refuse the rest, never run away.

#include "platform/discovery/KeyValuesText.h"
#include "platform/discovery/MachineChoice.h"
#include "platform/discovery/YamlLookup.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace lx::platform {
namespace {

namespace fs = std::filesystem;

TEST(KeyValuesText, ReadsWhatSteamWrites) {
    const std::string text = "// written by Steam\n"
                             "\"libraryfolders\"\n{\n"
                             "\t\"contentstatsid\"\t\t\"-123\"\n"
                             "\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/u/.local/share/Steam\"\n"
                             "\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"0\"\n\t\t}\n\t}\n"
                             "\t\"1\" { path \"/mnt/games\\\\lib\" \"label\" \"say \\\"hi\\\"\" }\n"
                             "\t\"2\"\t\"/old/style\" [$LINUX]\n"
                             "}\n";
    std::string error;
    const auto root = parseKeyValues(text, &error);
    ASSERT_TRUE(root) << error;
    const KeyValuesNode* list = root->child("LibraryFolders");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->children.size(), 4u);
    EXPECT_EQ(list->valueOf("contentstatsid"), "-123");
    EXPECT_EQ(list->child("0")->valueOf("path"), "/home/u/.local/share/Steam");
    EXPECT_EQ(list->child("0")->child("apps")->valueOf("228980"), "0");
    EXPECT_EQ(list->child("1")->valueOf("path"), "/mnt/games\\lib");
    EXPECT_EQ(list->child("1")->valueOf("label"), "say \"hi\"");
    EXPECT_EQ(list->valueOf("2"), "/old/style");
    EXPECT_EQ(list->valueOf("0"), ""); // a block has no value
}

TEST(KeyValuesText, RefusesBrokenTextAndBreachedBounds) {
    const std::string deep(kKeyValuesMaxDepth + 2, '{');
    std::string nested;
    for (std::size_t i = 0; i <= kKeyValuesMaxDepth; ++i)
        nested += "\"k\" {";
    std::string many;
    for (std::size_t i = 0; i <= kKeyValuesMaxEntries; ++i)
        many += "a b ";
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"unclosed quote", "\"AppState\" { \"name\" \"Portal"},
        {"unclosed block", "\"AppState\" { \"name\" \"x\""},
        {"stray close", "\"a\" \"b\" }"},
        {"block without key", "{ \"a\" \"b\" }"},
        {"key without value", "\"AppState\" { \"name\" }"},
        {"key at the end", "\"a\""},
        {"unclosed condition", "\"a\" \"b\" [$WIN"},
        {"braces only", deep},
        {"too deep", nested + std::string(kKeyValuesMaxDepth + 1, '}')},
        {"too many entries", many},
        {"binary", std::string("\x00\x01{\"a\x00\xff", 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(parseKeyValues(c.text, &error));
        EXPECT_FALSE(error.empty());
    }
    // Empty text and comments only are an empty file, not an error.
    EXPECT_TRUE(parseKeyValues("")->children.empty());
    EXPECT_TRUE(parseKeyValues("// nothing\n  \n")->children.empty());
}

TEST(YamlLookup, FindsTheScalarAtAPathOfKeys) {
    struct Case {
        const char* what;
        std::string text;
        std::initializer_list<std::string_view> path;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {"bottle name", "Arch: win64\nName: My Bottle\nPath: b\n", {"Name"}, "My Bottle"},
        {"quoted, escaped", "Name: \"Caf\\u00e9 \\\"x\\\"\"\n", {"name"}, "Caf\u00e9 \"x\""},
        {"single quoted", "Name: 'it''s'\n", {"Name"}, "it's"},
        {"lutris prefix",
         "game:\n  exe: a.exe\n  prefix: /p/q\nwine: {}\n",
         {"game", "prefix"},
         "/p/q"},
        {"flow mapping", "game: {prefix: /f, exe: x}\n", {"game", "prefix"}, "/f"},
        {"not under game", "prefix: /top\ngame:\n  exe: x\n", {"game", "prefix"}, std::nullopt},
        {"deeper only", "game:\n  sub:\n    prefix: /deep\n", {"game", "prefix"}, std::nullopt},
        {"value is a list", "game:\n  prefix: [a, b]\n", {"game", "prefix"}, std::nullopt},
        {"value is null", "game:\n  prefix:\n", {"game", "prefix"}, ""},
        {"inside a list", "- game:\n    prefix: /l\n", {"game", "prefix"}, std::nullopt},
        {"anchor and alias", "a: &x /v\ngame:\n  prefix: *x\n", {"game", "prefix"}, std::nullopt},
        {"complex key", "? [game]\n: {prefix: /c}\n", {"game", "prefix"}, std::nullopt},
        {"first document only", "Name: one\n---\nName: two\n", {"Name"}, "one"},
        {"a lone scalar", "just text\n", {"Name"}, std::nullopt},
        {"syntax error before", "Name: [unclosed\n", {"Name"}, std::nullopt},
        {"syntax error after", "Name: ok\nbad: [\n", {"Name"}, "ok"},
        {"tabs", "game:\n\tprefix: /t\n", {"game", "prefix"}, std::nullopt},
        {"empty", "", {"Name"}, std::nullopt},
        {"binary", std::string("\xff\xfe\x00N", 4), {"Name"}, std::nullopt},
        {"too deep", std::string(kYamlMaxDepth + 5, '[') + "Name", {"Name"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(yamlScalarAt(c.text, c.path), c.found);
    }
}

class MachineChoiceTest : public ::testing::Test {
protected:
    MachineChoiceTest() {
        static std::mt19937_64 rng(std::random_device{}());
        dir_ = fs::temp_directory_path() / ("lumivex-config-" + std::to_string(rng()));
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            old_ = old;
        ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
    ~MachineChoiceTest() override {
        if (old_)
            ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
    std::optional<std::string> old_;
};

TEST_F(MachineChoiceTest, RemembersTheLastChoiceInTheConfigFolder) {
    EXPECT_EQ(machineChoiceFile(), dir_ / "lumivex" / "machine");
    EXPECT_FALSE(readMachineChoice());
    std::string error;
    ASSERT_TRUE(writeMachineChoice("/home/u/.wine", error)) << error;
    ASSERT_TRUE(writeMachineChoice("/home/u/Games/\u0418\u0433\u0440\u044b \U0001F3AE", error));
    EXPECT_EQ(readMachineChoice(), fs::path("/home/u/Games/\u0418\u0433\u0440\u044b \U0001F3AE"));
    EXPECT_FALSE(writeMachineChoice("/a\nb", error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readMachineChoice(), fs::path("/home/u/Games/\u0418\u0433\u0440\u044b \U0001F3AE"));
}

TEST_F(MachineChoiceTest, IgnoresAFileThatIsNotOurs) {
    for (const char* text : {"", "garbage\n", "machine=\n", "machine=relative/dir\n"}) {
        SCOPED_TRACE(text);
        fs::create_directories(dir_ / "lumivex");
        std::ofstream(dir_ / "lumivex" / "machine") << text;
        EXPECT_FALSE(readMachineChoice());
    }
}

} // namespace
} // namespace lx::platform
