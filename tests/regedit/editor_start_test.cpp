/*
 * Checks how the editor turns its command line into options and how those options open a machine.
 * parseEditorArguments accepts --machine and --screenshot in either order. --machine may appear at
 * most once and needs a non-empty value, and anything else yields no options and a non-empty
 * error. openEditorMachine opens the folder and makes its registry the current one, so the
 * fixture's Win32 helpers read through it.
 */
#include "platform/registry/Registry.h"
#include "regedit/EditorStart.h"
#include "regedit_fixture.h"

namespace lx::regedit {
namespace {

TEST(EditorArguments, TakesMachineAndScreenshotAndNothingElse) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        const char* machine;
        const char* screenshot;
    } cases[] = {
        {{}, true, nullptr, nullptr},
        {{"--machine", "/m"}, true, "/m", nullptr},
        {{"--screenshot", "s.png", "--machine", "/m"}, true, "/m", "s.png"},
        {{"--machine"}, false, nullptr, nullptr},
        {{"--machine", ""}, false, nullptr, nullptr},
        {{"--machine", "/a", "--machine", "/b"}, false, nullptr, nullptr},
        {{"--view", "32"}, false, nullptr, nullptr},
        {{"/m"}, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto options = parseEditorArguments(c.args, error);
        // Traces by the first argument only, so a failing case is told apart by its other
        // arguments.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front());
        ASSERT_EQ(options.has_value(), c.ok);
        if (!options) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(options->machineDir.has_value(), c.machine != nullptr);
        if (c.machine) {
            EXPECT_EQ(options->machineDir->string(), c.machine);
        }
        EXPECT_EQ(options->screenshot.has_value(), c.screenshot != nullptr);
        if (c.screenshot) {
            EXPECT_EQ(*options->screenshot, c.screenshot);
        }
    }
}

using EditorMachine = test::MachineTest;

TEST_F(EditorMachine, OpensTheNamedMachineAsTheCurrentRegistry) {
    SetString(HKEY_CURRENT_USER, "Software\\Mark", "v", "here");
    // The fixture's machine is released before the editor opens the same folder. The value written
    // through it is then expected back through the editor's machine.
    machine_.reset();
    EditorOptions options;
    options.machineDir = dir_;
    std::string error;
    auto machine = openEditorMachine(options, error);
    ASSERT_TRUE(machine) << error;
    EXPECT_EQ(platform::Registry::current(), machine->sharedRegistry());
    EXPECT_EQ(StringValue(HKEY_CURRENT_USER, "Software\\Mark", "v"), "here");

    // A missing folder fails, and the error names the folder.
    options.machineDir = dir_ / "no-such-folder";
    EXPECT_FALSE(openEditorMachine(options, error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos);
}

} // namespace
} // namespace lx::regedit
