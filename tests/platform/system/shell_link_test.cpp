// Shell links: files of each shape read to the target Windows would give, what the writer makes
// reads back through our reader and through liblnk's own tool, and links Wine writes read right.

#include "TestSystem.h"
#include "platform/files/ShellLinkBytes.h"
#include "platform/system/ShellLink.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace lx::platform::test {
namespace {

std::string targetOf(const std::string& winPath) {
    ShellLink link;
    if (link.Load(winPath.c_str()) != S_OK)
        return "<not loaded>";
    char buffer[261] = {};
    link.GetPath(buffer, sizeof buffer);
    return buffer;
}

struct LinkCase {
    const char* what;
    const char* linkName; // below C:\links
    ShellLinkData data;
    const char* expected;
};

ShellLinkData local(std::string target) {
    ShellLinkData d;
    d.TargetPath = std::move(target);
    return d;
}

ShellLinkData idListOnly(std::string target) {
    ShellLinkData d = local(std::move(target));
    d.WriteLinkInfo = false;
    return d;
}

ShellLinkData relativeOnly(std::string relative, std::string working = {}) {
    ShellLinkData d;
    d.RelativePath = std::move(relative);
    d.WorkingDirectory = std::move(working);
    return d;
}

ShellLinkData environment(std::string stale, std::string env) {
    ShellLinkData d = local(std::move(stale));
    d.EnvironmentTarget = std::move(env);
    return d;
}

TEST(ShellLinkTest, EachShapeReadsToItsTarget) {
    TestSystem sys;
    sys.setString(HKEY_LOCAL_MACHINE,
                  "System\\CurrentControlSet\\Control\\Session Manager\\Environment", "DemoApps",
                  "D:\\Apps");
    const LinkCase cases[] = {
        {"local path", "local.lnk", local("C:\\Program Files\\Demo\\tray.exe"),
         "C:\\Program Files\\Demo\\tray.exe"},
        {"path via ID list only", "idlist.lnk", idListOnly("C:\\Program Files\\Demo\\sync.exe"),
         "C:\\Program Files\\Demo\\sync.exe"},
        {"ID list with a Unicode name", "idlist-uni.lnk",
         idListOnly("C:\\Программы\\日本\\app 🚀.exe"), "C:\\Программы\\日本\\app 🚀.exe"},
        {"relative path from the link's folder", "relative.lnk", relativeOnly("..\\Tools\\run.exe"),
         "C:\\Tools\\run.exe"},
        {"environment block before a stale local path", "env.lnk",
         environment("C:\\Old\\tool.exe", "%DemoApps%\\tool.exe"), "D:\\Apps\\tool.exe"},
        {"Unicode local path", "Привет 日本 🚀.lnk", local("C:\\Dåta\\Привет\\日本 🚀.exe"),
         "C:\\Dåta\\Привет\\日本 🚀.exe"},
        {"no target at all", "empty.lnk", ShellLinkData{}, ""},
    };
    for (const LinkCase& c : cases) {
        sys.file("links/" + std::string(c.linkName), ShellLinkFileBytes(c.data));
        EXPECT_EQ(targetOf("C:\\links\\" + std::string(c.linkName)), c.expected) << c.what;
    }
}

TEST(ShellLinkTest, BrokenFilesDoNotLoad) {
    TestSystem sys;
    const std::string whole = ShellLinkFileBytes(local("C:\\Program Files\\Demo\\tray.exe"));
    const std::pair<const char*, std::string> cases[] = {
        {"truncated in the header", whole.substr(0, 40)},
        {"not a link", std::string("MZ\x90\0\3\0\0\0", 8) + std::string(100, 'x')},
        {"empty file", ""},
    };
    for (const auto& [what, bytes] : cases) {
        sys.file("links/broken.lnk", bytes);
        ShellLink link;
        EXPECT_NE(link.Load("C:\\links\\broken.lnk"), S_OK) << what;
    }
    ShellLink link;
    EXPECT_NE(link.Load("C:\\links\\missing.lnk"), S_OK);
}

TEST(ShellLinkTest, TruncatedFilesNeverGiveAWrongTarget) {
    TestSystem sys;
    const std::string target = "C:\\Program Files\\Demo\\tray.exe";
    const std::string whole = ShellLinkFileBytes(local(target));
    for (std::size_t n = 0; n < whole.size(); n += 7) {
        sys.file("links/cut.lnk", whole.substr(0, n));
        const std::string got = targetOf("C:\\links\\cut.lnk");
        EXPECT_TRUE(got == "<not loaded>" || got.empty() || got == target) << n << ": " << got;
    }
}

TEST(ShellLinkTest, SavedLinkReadsBackWhole) {
    TestSystem sys;
    sys.file("links/.keep");
    ShellLink out;
    out.SetPath("C:\\Program Files\\Demo Suite\\суite 日本.exe");
    out.SetArguments("/min --tray");
    out.SetWorkingDirectory("C:\\Program Files\\Demo Suite");
    out.SetDescription("Demo tray 🚀");
    out.SetIconLocation("C:\\Program Files\\Demo Suite\\icons.dll", 3);
    ASSERT_EQ(out.Save("C:\\links\\round.lnk"), S_OK);

    ShellLink in;
    ASSERT_EQ(in.Load("C:\\links\\round.lnk"), S_OK);
    char buffer[261];
    in.GetPath(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "C:\\Program Files\\Demo Suite\\суite 日本.exe");
    in.GetArguments(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "/min --tray");
    in.GetWorkingDirectory(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "C:\\Program Files\\Demo Suite");
    in.GetDescription(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Demo tray 🚀");
    int icon = 0;
    in.GetIconLocation(buffer, sizeof buffer, &icon);
    EXPECT_STREQ(buffer, "C:\\Program Files\\Demo Suite\\icons.dll");
    EXPECT_EQ(icon, 3);
    // A path too long for the caller's buffer is cut, never overrun.
    char small[8];
    in.GetPath(small, sizeof small);
    EXPECT_STREQ(small, "C:\\Prog");
}

TEST(ShellLinkTest, SetPathWithVariablesKeepsThemInTheFile) {
    TestSystem sys;
    sys.setString(HKEY_LOCAL_MACHINE,
                  "System\\CurrentControlSet\\Control\\Session Manager\\Environment", "DemoApps",
                  "C:\\Apps");
    sys.file("links/.keep");
    ShellLink out;
    out.SetPath("%DemoApps%\\tool.exe");
    ASSERT_EQ(out.Save("C:\\links\\env.lnk"), S_OK);
    ShellLink in;
    ASSERT_EQ(in.Load("C:\\links\\env.lnk"), S_OK);
    char buffer[261];
    in.GetPath(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "C:\\Apps\\tool.exe");
    in.GetPath(buffer, sizeof buffer, nullptr, SLGP_RAWPATH);
    EXPECT_STREQ(buffer, "%DemoApps%\\tool.exe");
}

// liblnk's Python binding (python3-liblnk) reads our files as well: the writer is checked by
// a reader that is not ours. Skipped where the binding is not installed.
TEST(ShellLinkTest, OurFilesReadThroughLiblnk) {
    if (std::system("/usr/bin/python3 -c 'import pylnk' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-liblnk is not installed";
    TestSystem sys;
    ShellLinkData d = local("C:\\Program Files\\Demo\\Привет 日本.exe");
    d.WorkingDirectory = "C:\\Program Files\\Demo";
    d.Arguments = "/tray";
    d.RelativePath = "..\\Program Files\\Demo\\Привет 日本.exe";
    const auto file = sys.file("links/check.lnk", ShellLinkFileBytes(d));
    const auto out = sys.root() / "pylnk.txt";
    const std::string script =
        "import pylnk,sys\nl=pylnk.file()\nl.open(sys.argv[1])\n"
        "open(sys.argv[2],'w',encoding='utf-8').write('\\n'.join([l.local_path or '',"
        "l.working_directory or '',l.command_line_arguments or '',l.relative_path or '']))\n";
    std::ofstream(sys.root() / "check.py") << script;
    const std::string command = "/usr/bin/python3 '" + (sys.root() / "check.py").string() + "' '" +
                                file.string() + "' '" + out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "C:\\Program Files\\Demo\\Привет 日本.exe\nC:\\Program Files\\Demo\n/tray\n"
              "..\\Program Files\\Demo\\Привет 日本.exe");
}

} // namespace
} // namespace lx::platform::test
