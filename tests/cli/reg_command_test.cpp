/*
 * Drives the reg subcommand through the fixture's run helper and checks what it prints, what exit
 * code it returns, and what ends up in the hive files. Covered are query layout, every value type,
 * refusal of bad input, delete with and without confirmation, the 32- and 64-bit views, export and
 * import in UTF-16 and many scripts, and the error for a --machine folder that does not exist.
 * Most checks compare stdout exactly, so any change to spacing or blank lines in the printers
 * breaks them. Values are written through the command line and read back through query or through
 * the raw hive text.
 */
#include "CliMachineTest.h"
#include "cli/Cli.h"
#include "platform/machine/Machine.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using lx::platform::Machine;
using lx::platform::MachineArch;

namespace {

using lx::cli::test::CliMachineTest;
using lx::cli::test::Outcome;

class RegCommandTest : public CliMachineTest {
protected:
    // Returns the whole file as raw bytes; a missing file gives an empty string.
    std::string hiveText(const char* file) {
        std::ifstream in(dir_ / file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(RegCommandTest, QueryPrintsValuesAndSubKeysAsRegExe) {
    ASSERT_EQ(run({"reg", "add", "HKCU\\T1", "/v", "a", "/d", "x", "/f"}).out,
              "The operation completed successfully.\n");
    // The odd-length hex "0a1" is stored as two bytes and shown as 00A1, so a leading zero is
    // padded.
    run({"reg", "add", "HKCU\\T1", "/v", "bin", "/t", "REG_BINARY", "/d", "0a1", "/f"});
    run({"reg", "add", "HKCU\\T1\\S1", "/v", "b", "/t", "REG_DWORD", "/d", "5", "/f"});
    // In the C++ literal, \\0 is a backslash and a zero: the separator the command line uses
    // between strings.
    run({"reg", "add", "HKCU\\T1\\S1\\D", "/v", "m", "/t", "REG_MULTI_SZ", "/d", "a\\0b", "/f"});
    run({"reg", "add", "HKCU\\T1\\S2", "/f"});

    Outcome flat = run({"reg", "query", "HKCU\\T1"});
    EXPECT_EQ(flat.rc, 0);
    // Without /s, the query shows the key's values, a blank line, and then the direct sub-keys
    // only; D under S1 is not listed.
    EXPECT_EQ(flat.out, "\n"
                        "HKEY_CURRENT_USER\\T1\n"
                        "    a    REG_SZ    x\n"
                        "    bin    REG_BINARY    00A1\n"
                        "\n"
                        "HKEY_CURRENT_USER\\T1\\S1\n"
                        "HKEY_CURRENT_USER\\T1\\S2\n");

    // The path is printed as written; sub-keys with their stored case.
    Outcome deep = run({"reg", "query", "hkcu\\t1", "/s"});
    // With /s, every key block ends with a blank line. The requested part of the path keeps the
    // case it was typed in, while sub-keys keep their stored case. S2 has no values and shows an
    // empty default REG_SZ.
    EXPECT_EQ(deep.out, "\n"
                        "HKEY_CURRENT_USER\\t1\n"
                        "    a    REG_SZ    x\n"
                        "    bin    REG_BINARY    00A1\n"
                        "\n"
                        "HKEY_CURRENT_USER\\t1\\S1\n"
                        "    b    REG_DWORD    0x5\n"
                        "\n"
                        "HKEY_CURRENT_USER\\t1\\S1\\D\n"
                        "    m    REG_MULTI_SZ    a\\0b\n"
                        "\n"
                        "HKEY_CURRENT_USER\\t1\\S2\n"
                        "    (Default)    REG_SZ    \n"
                        "\n");

    // /v with /s searches the whole subtree and ends with a count of matches.
    Outcome search = run({"reg", "query", "HKCU\\T1", "/v", "b", "/s"});
    EXPECT_EQ(search.out, "\n"
                          "HKEY_CURRENT_USER\\T1\\S1\n"
                          "    b    REG_DWORD    0x5\n"
                          "\n"
                          "End of search: 1 match(es) found.\n");
}

TEST_F(RegCommandTest, DefaultValueAndMissingValues) {
    run({"reg", "add", "HKCU\\T2\\A", "/v", "x", "/d", "1", "/f"});
    run({"reg", "delete", "HKCU\\T2\\A", "/v", "x", "/f"});
    // Once its only value is deleted, the key still exists; /ve shows the default as not set.
    EXPECT_EQ(run({"reg", "query", "HKCU\\T2\\A", "/ve"}).out,
              "\nHKEY_CURRENT_USER\\T2\\A\n    (Default)    REG_SZ    (value not set)\n");
    Outcome missing = run({"reg", "query", "HKCU\\T2\\A", "/v", "nope"});
    // A missing value and a missing key both give exit code 1; a missing key prints nothing to
    // stdout.
    EXPECT_EQ(missing.rc, 1);
    EXPECT_NE(missing.err.find("unable to find"), std::string::npos);
    Outcome noKey = run({"reg", "query", "HKCU\\T2\\Nope"});
    EXPECT_EQ(noKey.rc, 1);
    EXPECT_EQ(noKey.out, "");
}

// Each case adds one value and compares its query line exactly. Decimal 4294967295 is shown as
// 0xffffffff, hex digits are normalised to upper case, and the QWORD needs more than 32 bits.
TEST_F(RegCommandTest, DataOfEveryTypeRoundTrips) {
    struct Case {
        const char* type;
        const char* data;
        const char* shown;
    } cases[] = {
        {"REG_SZ", "C:\\Program Files\\x.exe", "C:\\Program Files\\x.exe"},
        {"REG_EXPAND_SZ", "%SystemRoot%\\x.dll", "%SystemRoot%\\x.dll"},
        {"REG_DWORD", "0x10", "0x10"},
        {"REG_DWORD", "4294967295", "0xffffffff"},
        {"REG_QWORD", "0x100000000", "0x100000000"},
        {"REG_BINARY", "DEADbeef", "DEADBEEF"},
        {"REG_MULTI_SZ", "one\\0two\\0three", "one\\0two\\0three"},
        {"REG_SZ", "caf\xC3\xA9", "caf\xC3\xA9"},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string name = "v" + std::to_string(n++);
        Outcome add = run(
            {"reg", "add", "HKLM\\Software\\Types", "/v", name, "/t", c.type, "/d", c.data, "/f"});
        ASSERT_EQ(add.rc, 0) << c.type << add.err;
        Outcome q = run({"reg", "query", "HKLM\\Software\\Types", "/v", name});
        EXPECT_EQ(q.out, std::string("\nHKEY_LOCAL_MACHINE\\Software\\Types\n    ") + name +
                             "    " + c.type + "    " + c.shown + "\n\n")
            << c.type;
    }
}

TEST_F(RegCommandTest, BadInputIsRefusedAndWritesNothing) {
    // The hive text is captured before the cases run and must be byte-identical after them, so no
    // refused command writes anything.
    std::string before = hiveText("system.reg");
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"reg", "add", "HKXX\\Software\\A", "/v", "a", "/d", "1", "/f"}, "Invalid key name"},
        {{"reg", "add", "HKLM\\Software\\A", "/v", "a", "/t", "REG_FOO", "/d", "1", "/f"},
         "Invalid type"},
        {{"reg", "add", "HKLM\\Software\\A", "/v", "a", "/t", "REG_DWORD", "/d", "12x", "/f"},
         "numeric"},
        {{"reg", "add", "HKLM\\Software\\A", "/v", "a", "/t", "REG_BINARY", "/d", "zz", "/f"},
         "Invalid syntax"},
        {{"reg", "add", "HKLM\\Software\\A", "/v", "a", "/ve", "/f"}, "Invalid syntax"},
        {{"reg", "add", "HKLM\\\\Software", "/f"}, "Invalid key name"},
        {{"reg", "delete", "HKLM", "/f"}, "Invalid key name"},
        {{"reg", "frobnicate", "HKLM"}, "Invalid syntax"},
    };
    // The cases cover an unknown root, an unknown type, non-numeric DWORD data, bad hex, /v
    // together with /ve, an empty path component, deleting a root, and an unknown subcommand. Each
    // must give exit code 1 and the expected error text.
    for (const Case& c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.rc, 1) << c.args[1] << ' ' << c.args[2];
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
    EXPECT_EQ(run({"reg", "query", "HKLM\\Software\\A"}).rc, 1);
    EXPECT_EQ(hiveText("system.reg"), before);
}

TEST_F(RegCommandTest, DeleteAsksUnlessForcedAndRemovesWholeTrees) {
    run({"reg", "add", "HKCU\\Tree\\A\\B", "/v", "x", "/d", "1", "/f"});
    // The second argument is the answer to the prompt. Declining still exits 0, keeps the tree,
    // and records the question text in questions_.
    Outcome declined = run({"reg", "delete", "HKCU\\Tree"}, /*answer=*/false);
    EXPECT_EQ(declined.rc, 0);
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_EQ(questions_[0],
              "Permanently delete the registry key HKEY_CURRENT_USER\\Tree (Yes/No)?");
    EXPECT_EQ(run({"reg", "query", "HKCU\\Tree\\A\\B"}).rc, 0);

    EXPECT_EQ(run({"reg", "delete", "HKCU\\Tree"}, /*answer=*/true).rc, 0);
    EXPECT_EQ(run({"reg", "query", "HKCU\\Tree"}).rc, 1);

    run({"reg", "add", "HKCU\\V", "/v", "a", "/d", "1", "/f"});
    run({"reg", "add", "HKCU\\V", "/v", "b", "/d", "2", "/f"});
    // /va removes every value but keeps the key, so the query prints only the leading blank line.
    EXPECT_EQ(run({"reg", "delete", "HKCU\\V", "/va", "/f"}).rc, 0);
    EXPECT_EQ(run({"reg", "query", "HKCU\\V"}).out, "\n");
}

// A write without /reg:64 lands in the 32-bit view. In the 64-bit view the same data is visible
// under Wow6432Node.
TEST_F(RegCommandTest, ViewsOnA64BitMachine) {
    run({"reg", "add", "HKLM\\Software\\Vendor", "/v", "bits", "/d", "64", "/f", "/reg:64"});
    run({"reg", "add", "HKLM\\Software\\Vendor", "/v", "bits", "/d", "32", "/f"});
    EXPECT_NE(run({"reg", "query", "HKLM\\Software\\Vendor", "/v", "bits", "/reg:64"})
                  .out.find("REG_SZ    64"),
              std::string::npos);
    EXPECT_NE(
        run({"reg", "query", "HKLM\\Software\\Vendor", "/v", "bits"}).out.find("REG_SZ    32"),
        std::string::npos);
    EXPECT_NE(run({"reg", "query", "HKLM\\Software\\Wow6432Node\\Vendor", "/v", "bits", "/reg:64"})
                  .out.find("REG_SZ    32"),
              std::string::npos);
}

TEST_F(RegCommandTest, ChangesReachTheHiveFile) {
    ASSERT_EQ(run({"reg", "add", "HKCU\\Software\\Persist", "/v", "kept", "/d", "yes", "/f"}).rc,
              0);
    // An HKCU write appears in user.reg, with the key's backslashes doubled, and never in
    // system.reg.
    EXPECT_NE(hiveText("user.reg").find("[Software\\\\Persist]"), std::string::npos);
    EXPECT_NE(hiveText("user.reg").find("\"kept\"=\"yes\""), std::string::npos);
    EXPECT_EQ(hiveText("system.reg").find("Persist"), std::string::npos);
}

TEST_F(RegCommandTest, ExportThenImportBringsTheKeyBack) {
    // The data holds UTF-8 é and embedded quotes, so the round trip also tests escaping.
    run({"reg", "add", "HKCU\\Software\\Exp\\Sub", "/v", "s", "/d", "caf\xC3\xA9 \"q\"", "/f"});
    run({"reg", "add", "HKCU\\Software\\Exp", "/v", "d", "/t", "REG_DWORD", "/d", "7", "/f"});
    run({"reg", "add", "HKCU\\Software\\Exp", "/v", "m", "/t", "REG_MULTI_SZ", "/d", "a\\0b",
         "/f"});
    std::string before = run({"reg", "query", "HKCU\\Software\\Exp", "/s"}).out;
    fs::path file = dir_ / "exp.reg";
    ASSERT_EQ(run({"reg", "export", "HKCU\\Software\\Exp", file.string()}).rc, 0);
    std::string bytes = hiveText("exp.reg");
    ASSERT_GE(bytes.size(), 2u);
    // The export is UTF-16LE, so the file starts with the bytes FF FE.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE"); // UTF-16LE with its mark

    ASSERT_EQ(run({"reg", "delete", "HKCU\\Software\\Exp", "/f"}).rc, 0);
    ASSERT_EQ(run({"reg", "import", file.string()}).rc, 0);
    // After delete and import, the recursive query must match the output captured before export
    // exactly.
    EXPECT_EQ(run({"reg", "query", "HKCU\\Software\\Exp", "/s"}).out, before);

    // An existing file is kept unless the user agrees or /y is given.
    EXPECT_EQ(run({"reg", "export", "HKCU\\Software\\Exp", file.string()}, false).rc, 0);
    EXPECT_EQ(questions_.size(), 1u);
    EXPECT_EQ(hiveText("exp.reg"), bytes);

    std::ofstream(dir_ / "junk.reg") << "not a registry script\n";
    Outcome bad = run({"reg", "import", (dir_ / "junk.reg").string()});
    // Importing a non-registry file, importing a missing file, and exporting a missing key each
    // give exit code 1.
    EXPECT_EQ(bad.rc, 1);
    EXPECT_EQ(run({"reg", "import", (dir_ / "missing.reg").string()}).rc, 1);
    EXPECT_EQ(run({"reg", "export", "HKCU\\Software\\Nope", (dir_ / "n.reg").string()}).rc, 1);
}

// Keys, names and data in any script go from the terminal to the machine and back unchanged:
// add, query, export, delete and import. Also on a machine whose code page is Windows-1252,
// export finds every key query finds.
TEST_F(RegCommandTest, KeysAndDataInEveryScriptPassEveryCommand) {
    struct Case {
        const char* key;
        const char* name;
        const char* data;
    } cases[] = {
        {"HKCU\\Software\\Grüße", "Gruß", "Grüße aus Köln"},
        {"HKCU\\Software\\Ключ", "имя", "Привет"},
        {"HKCU\\Software\\日本語", "名前", "你好，世界"},
        {"HKCU\\Software\\Ελληνικά", "Όνομα", "Καλημέρα"},
        {"HKCU\\Software\\Emoji 😀", "🎉", "🚀 ready"},
    };
    // There are two passes: first with an empty facts file, then with one that sets code page
    // 1252. Truncating rewrites the file for each pass.
    for (const char* facts : {"", "ansiCodePage=1252\n"}) {
        std::ofstream(dir_ / ".lumivex" / "facts", std::ios::trunc) << facts;
        // Under Windows-1252 only the Latin-1 case can be written through the ANSI calls.
        const bool cp1252 = *facts != '\0';
        for (const Case& c : cases) {
            if (cp1252 && std::string(c.key).find("Grüße") == std::string::npos)
                continue;
            SCOPED_TRACE(std::string(facts) + c.key);
            ASSERT_EQ(run({"reg", "add", c.key, "/v", c.name, "/d", c.data, "/f"}).rc, 0);
            const Outcome query = run({"reg", "query", c.key, "/v", c.name});
            EXPECT_EQ(query.rc, 0);
            EXPECT_NE(
                query.out.find(std::string("    ") + c.name + "    REG_SZ    " + c.data + "\n"),
                std::string::npos)
                << query.out;
            const fs::path file = dir_ / "scripts.reg";
            // /y overwrites the file left by the previous case without asking.
            ASSERT_EQ(run({"reg", "export", c.key, file.string(), "/y"}).rc, 0);
            ASSERT_EQ(run({"reg", "delete", c.key, "/f"}).rc, 0);
            EXPECT_EQ(run({"reg", "query", c.key}).rc, 1);
            ASSERT_EQ(run({"reg", "import", file.string()}).rc, 0);
            EXPECT_EQ(run({"reg", "query", c.key, "/v", c.name}).out, query.out);
        }
    }
    // The data reached the hive as Unicode, not as question marks.
    EXPECT_NE(hiveText("user.reg").find("\\x41f\\x440\\x438\\x432\\x435\\x442"), std::string::npos);
}

// No fixture is used. A --machine folder that does not exist gives exit code 2, and stderr names
// the path.
TEST(CliTest, MissingOrForeignMachineFolderIsNamed) {
    std::ostringstream out, err;
    lx::cli::Console io{out, err, [](const std::string&) { return false; }};
    fs::path nowhere = fs::temp_directory_path() / "lumivex-no-such-machine";
    EXPECT_EQ(lx::cli::runCli({"--machine", nowhere.string(), "reg", "query", "HKLM"}, io), 2);
    EXPECT_NE(err.str().find(nowhere.string()), std::string::npos);
}

} // namespace
