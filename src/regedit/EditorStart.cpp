/*
 * Turns the editor's command line into options and opens the machine they select, creating the
 * demo machine on first use when no folder is given.
 */
#include "regedit/EditorStart.h"

#include "platform/demo/DemoMachine.h"
#include "platform/machine/Machine.h"

namespace lx::regedit {

std::optional<EditorOptions> parseEditorArguments(const std::vector<std::string>& args,
                                                  std::string& error) {
    EditorOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An empty next argument counts as missing, and a repeated option falls through to the
        // error branch. Example: ["--machine", "a", "--machine", "b"] gives "--machine wants one
        // value".
        const bool hasValue = i + 1 < args.size() && !args[i + 1].empty();
        if (a == "--machine" && hasValue && !options.machineDir) {
            options.machineDir = std::filesystem::path(args[++i]);
        } else if (a == "--screenshot" && hasValue && !options.screenshot) {
            options.screenshot = args[++i];
        } else if (a == "--machine" || a == "--screenshot") {
            error = a + " wants one value";
            return std::nullopt;
        } else {
            error = "unknown argument " + a;
            return std::nullopt;
        }
    }
    return options;
}

std::unique_ptr<platform::Machine> openEditorMachine(const EditorOptions& options,
                                                     std::string& error) {
    const std::filesystem::path dir =
        options.machineDir ? *options.machineDir : platform::demo::defaultDemoFolder();
    // A named folder is opened as it is and never created; only the demo folder is made, and only
    // when it is not yet a machine.
    if (!options.machineDir && !platform::Machine::isMachine(dir)) {
        const auto made = platform::demo::createDemoMachine(dir, platform::demo::DemoOptions{});
        if (!made.ok) {
            error = made.error;
            return nullptr;
        }
    }
    platform::MachineOptions machineOptions;
    machineOptions.makeCurrent = true;
    return platform::Machine::open(dir, machineOptions, error);
}

} // namespace lx::regedit
