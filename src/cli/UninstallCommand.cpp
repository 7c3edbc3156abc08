/*
 * The "uninstall" subcommand. runUninstall accepts "list [--json]" and "run NAME|KEY [--modify]
 * [--yes|-y]", printing the usage text with exit 2 otherwise. listPrograms builds the uninstall
 * list and computes each row's folder, icon and estimated size from the system folders before
 * printing it as text or JSON. runProgram finds one row, checks and confirms its command, and runs
 * it. After a run it rebuilds the list to look for leftovers, which it offers to remove after an
 * uninstall.
 */
#include "cli/UninstallCommand.h"

#include "Common/PromptService.h"
#include "cli/ConsolePrompts.h"
#include "cli/JsonText.h"
#include "manager/UninstallCommand.h"
#include "manager/UninstallInfoThread.h"
#include "manager/UninstallLeftovers.h"
#include "manager/UninstallList.h"
#include "manager/UninstallRun.h"
#include "platform/text/Encoding.h"

namespace lx::cli {

namespace {

using namespace lx::manager;

constexpr const char* kUninstallUsage =
    "usage: lumivex-cli uninstall list [--json] | run NAME|KEY [--modify] [--yes]\n";

int listPrograms(bool json, Console& io) {
    const std::vector<TUninstallRow> rows = BuildUninstallList(false);
    const TSystemFolders folders = ReadSystemFolders();
    if (json)
        io.out << "[";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A copy, because rows is const; the computed estimated size is stored on it before any
        // column text is read.
        TUninstallRow row = rows[i];
        const TRowInfo info = ComputeRowInfo(row.Entry, folders, FileHoldsIcon);
        row.Entry.EstimatedSize = info.EstimatedSize;
        if (json) {
            // Every object after the first starts with ",\n ", so an empty list prints "[]\n" and
            // any other list ends "\n]\n".
            io.out << (i ? ",\n " : "\n ") << "{";
            // Each column title becomes a key holding that row's column text; the trailing ", " is
            // always followed by the fixed fields.
            for (int c = 0; c < kColumnCount; ++c)
                io.out << jsonQuoted(kColumnTitles[c]) << ": " << jsonString(row.ColumnText(c))
                       << ", ";
            // View is 64 or 32, from the row's registry view.
            io.out << "\"Estimated bytes\": " << row.Entry.EstimatedSize
                   << ", \"View\": " << (row.View64 ? 64 : 32)
                   << ", \"Modify string\": " << jsonString(row.Entry.ModifyCommand)
                   << ", \"Folder\": " << jsonString(info.Folder)
                   << ", \"Icon file\": " << jsonString(info.Icon.File)
                   << ", \"Icon index\": " << info.Icon.Index << "}";
        } else {
            // The text form writes the columns tab-separated, then the folder and the icon file.
            for (int c = 0; c < kColumnCount; ++c)
                io.out << (c ? "\t" : "") << text::ansiToUtf8(row.ColumnText(c));
            io.out << '\t' << text::ansiToUtf8(info.Folder) << '\t'
                   << text::ansiToUtf8(info.Icon.File) << '\n';
        }
    }
    if (json)
        io.out << (rows.empty() ? "]\n" : "\n]\n");
    return 0;
}

int runProgram(const std::string& what, bool modify, bool assumeYes, Console& io) {
    // Held for the whole call, so the confirmation below and OfferLeftovers run while the console
    // prompts exist; assumeYes is passed to them.
    common::ScopedPrompts prompts(std::make_shared<ConsolePrompts>(io, assumeYes));
    const std::vector<TUninstallRow> rows = BuildUninstallList(true);
    // -2 means several rows match; any other negative value means none does.
    const int found = FindUninstallRow(rows, text::utf8ToAnsi(what));
    if (found == -2) {
        io.err << "lumivex-cli: uninstall: several programs are named \"" << what
               << "\"; name one by its registry key:\n";
        const std::string ansi = text::utf8ToAnsi(what);
        // Lists every row that matches by name, key name, registry key or full key path,
        // case-insensitively, each shown by its registry key.
        for (const TUninstallRow& r : rows)
            if (text::equalsNoCase(r.Name, ansi) || text::equalsNoCase(r.Entry.KeyName, ansi) ||
                text::equalsNoCase(r.RegistryKey, ansi) ||
                text::equalsNoCase(r.FullKeyPath(), ansi))
                io.err << "  " << text::ansiToUtf8(r.RegistryKey) << (r.View64 ? " (64-bit)" : "")
                       << '\n';
        return 1;
    }
    if (found < 0) {
        io.err << "lumivex-cli: uninstall: no installed program \"" << what << "\"\n";
        return 1;
    }
    const TUninstallRow& row = rows[static_cast<std::size_t>(found)];
    // --modify selects the modify command; an empty command in either case is reported and returns
    // 1.
    const std::string& command = modify ? row.Entry.ModifyCommand : row.Entry.UninstallCommand;
    const std::string name = text::ansiToUtf8(row.Name);
    if (command.empty()) {
        io.err << "lumivex-cli: uninstall: \"" << name << "\" has no "
               << (modify ? "modify" : "uninstall") << " command\n";
        return 1;
    }
    // A command whose program is missing is never started, and never asked about.
    const TCommandSplit split = SplitUninstallCommand(command);
    // The split's error text is printed before any confirmation is asked.
    if (split.Program.empty()) {
        io.err << "lumivex-cli: uninstall: " << text::ansiToUtf8(command) << ": "
               << RunErrorText(split.Error) << '\n';
        return 1;
    }
    // The question shows the program name and the full command, with No as the default; any answer
    // other than Yes returns 1.
    if (common::ShowMessageBox(std::string(modify ? "Run the modify command of \""
                                                  : "Run the uninstall command of \"") +
                                   row.Name + "\"?\r\n" + command,
                               std::string(common::kAppCaption), common::PromptIcon::Question,
                               common::PromptButtons::YesNo,
                               common::PromptButton::No) != common::PromptButton::Yes)
        return 1;
    // The folder is found before the command runs, so the search uses the entry as it was before.
    const std::string folder = FindProgramFolder(row.Entry, ReadSystemFolders());
    const TRunOutcome outcome = RunUninstallCommand(command, nullptr);
    if (!outcome.Started) {
        io.err << "lumivex-cli: uninstall: " << text::ansiToUtf8(command) << ": "
               << RunErrorText(outcome.Error) << '\n';
        return 1;
    }
    // A non-zero exit code of the command is only reported; the function still returns 0.
    io.out << "The " << (modify ? "modify" : "uninstall") << " command of \"" << name
           << "\" ended with exit code " << outcome.ExitCode << ".\n";
    // The list is rebuilt after the run so FindLeftovers can compare the old row with what
    // remains.
    const std::vector<TUninstallRow> after = BuildUninstallList(true);
    const TLeftovers left = FindLeftovers(row, folder, after);
    // Leftovers are offered only after an uninstall, never after --modify.
    if (!modify && !left.Empty())
        OfferLeftovers(row.Name, left);
    return 0;
}

} // namespace

int runUninstall(const std::vector<std::string>& args, Console& io) {
    if (args.empty()) {
        io.err << kUninstallUsage;
        return 2;
    }
    // Subcommand words are compared case-sensitively here, unlike in the startup command.
    if (args[0] == "list") {
        bool json = false;
        // A repeated "--json" is accepted; any other word is a usage error.
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] != "--json") {
                io.err << kUninstallUsage;
                return 2;
            }
            json = true;
        }
        return listPrograms(json, io);
    }
    if (args[0] == "run") {
        std::string what;
        bool modify = false, yes = false, named = false;
        // Flags may appear anywhere. The first other word is the name, and a second one is a usage
        // error.
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--modify") {
                modify = true;
            } else if (args[i] == "--yes" || args[i] == "-y") {
                yes = true;
            } else if (!named) {
                what = args[i];
                named = true;
            } else {
                io.err << kUninstallUsage;
                return 2;
            }
        }
        if (!named || what.empty()) {
            io.err << kUninstallUsage;
            return 2;
        }
        return runProgram(what, modify, yes, io);
    }
    io.err << kUninstallUsage;
    return 2;
}

} // namespace lx::cli
