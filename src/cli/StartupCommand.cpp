/*
 * The "startup" subcommand. runStartup lowercases the first argument and dispatches to list, to
 * change (disable, enable, remove) or to add; anything else prints the usage text and returns 2.
 * list and change each read the records afresh through enumerate, and change narrows a name to
 * exactly one record through pick before calling the manager. Names and commands go to the manager
 * in the ANSI code page and come back through ansiToUtf8 for text output. Exit codes are 0 on
 * success, 1 when the action fails and 2 on a usage error.
 */
#include "cli/StartupCommand.h"

#include "Common/RootKeys.h"
#include "cli/JsonText.h"
#include "manager/StartupActions.h"
#include "manager/StartupInfo.h"
#include "platform/text/Encoding.h"

#include <chrono>
#include <optional>

namespace lx::cli {

namespace {

using manager::file_reg_info;

constexpr const char* kStartupUsage =
    "usage: lumivex-cli startup list [--json]\n"
    "       lumivex-cli startup disable|enable|remove NAME\n"
    "       lumivex-cli startup add NAME COMMAND [--all-users] [/reg:32 | /reg:64]\n";

// Builds a new startup info object on every call, so pick sees the entries as they are when the
// change is asked for; it waits up to an hour for the records.
std::vector<file_reg_info> enumerate() {
    auto info = common::TNVLXRegistryCommon::Create<manager::TNVLXStartupInfo>(false);
    info->WaitFor(std::chrono::hours(1));
    return info->Records();
}

std::string status(const file_reg_info& r) {
    return r.Enabled ? "Enabled" : "Disabled";
}

std::string platformText(const file_reg_info& r) {
    // Registry entries show "64-bit" when Wow64 is set and "32-bit" otherwise; shortcut-file
    // entries get an empty platform.
    return r.IsRegistry ? (r.Wow64 ? "64-bit" : "32-bit") : "";
}

// Where the entry is stored: the full key path, or the shortcut file.
std::string place(const file_reg_info& r) {
    return r.IsRegistry ? common::RootKeyName(r.Root) + "\\" + r.KeyPath : r.FilePath;
}

// The text form writes one tab-separated line per record: status, name, platform, command,
// location. This function always returns 0.
int list(bool json, Console& io) {
    const auto records = enumerate();
    if (json)
        io.out << "[";
    bool first = true;
    for (const file_reg_info& r : records) {
        if (json) {
            // `first` picks the separator, so objects are joined by ",\n" and no trailing comma
            // appears.
            io.out << (first ? "\n" : ",\n") << "  {\"status\": " << jsonQuoted(status(r))
                   << ", \"name\": " << jsonString(r.Name)
                   << ", \"platform\": " << jsonQuoted(platformText(r))
                   << ", \"command\": " << jsonString(r.Command)
                   << ", \"location\": " << jsonQuoted(r.Location)
                   << ", \"entry\": " << jsonString(place(r))
                   << ", \"file\": " << jsonString(r.FilePath) << "}";
        } else {
            io.out << status(r) << '\t' << text::ansiToUtf8(r.Name) << '\t' << platformText(r)
                   << '\t' << text::ansiToUtf8(r.Command) << '\t' << r.Location << '\n';
        }
        first = false;
    }
    // Zero records give "[]\n"; two give "[\n  {...},\n  {...}\n]\n".
    if (json)
        io.out << (first ? "]\n" : "\n]\n");
    return 0;
}

// The one entry `name` names among those the action applies to; null (with a message) when
// none or more than one does.
std::optional<file_reg_info> pick(const std::string& action, const std::string& name, Console& io) {
    // Records hold ANSI names, so the UTF-8 argument is converted before the case-insensitive
    // comparison.
    const std::string ansi = text::utf8ToAnsi(name);
    std::vector<file_reg_info> found;
    for (const file_reg_info& r : enumerate()) {
        if (!text::equalsNoCase(r.Name, ansi))
            continue;
        // disable skips entries already disabled and enable skips entries already enabled, so a
        // name shared by one enabled and one disabled entry is still unambiguous for either
        // action; remove keeps every match.
        if ((action == "disable" && !r.Enabled) || (action == "enable" && r.Enabled))
            continue;
        found.push_back(r);
    }
    if (found.size() == 1)
        return found.front();
    if (found.empty()) {
        // The qualifier follows the action: with "enable" and no match this prints "no disabled
        // startup entry named ...".
        io.err << "lumivex-cli: startup: no " << (action == "enable" ? "disabled " : "")
               << (action == "disable" ? "enabled " : "") << "startup entry named \"" << name
               << "\"\n";
    } else {
        // Each candidate's location and platform are listed so the user can tell them apart; the
        // caller changes nothing.
        io.err << "lumivex-cli: startup: \"" << name
               << "\" names more than one startup entry; nothing was changed:\n";
        for (const file_reg_info& f : found)
            io.err << "  " << text::ansiToUtf8(place(f)) << " (" << platformText(f) << ")\n";
    }
    return std::nullopt;
}

int change(const std::string& action, const std::string& name, Console& io) {
    auto record = pick(action, name, io);
    if (!record)
        return 1;
    // The folders are read once and passed to whichever of enable or disable runs.
    const manager::StartupFolders folders = manager::CurrentStartupFolders();
    if (action == "disable" || action == "enable") {
        const bool done = action == "disable" ? manager::DisableStartupEntry(*record, folders)
                                              : manager::EnableStartupEntry(*record, folders);
        if (!done) {
            io.err << "lumivex-cli: startup: \"" << name << "\" could not be " << action
                   << "d; it stays where it is"
                   << (record->IsRegistry ? "" : " (a shortcut of that name is there already?)")
                   << "\n";
            return 1;
        }
        io.out << (action == "disable" ? "Disabled" : "Enabled") << ": "
               << text::ansiToUtf8(place(*record)) << '\n';
        return 0;
    }
    // RemoveStartupEntry fills backupFile; it is printed only when non-empty, labelled by whether
    // the entry was in the registry or a file.
    std::string backupFile;
    switch (manager::RemoveStartupEntry(*record, &backupFile)) {
    case manager::RemoveOutcome::Removed:
        io.out << "Removed: " << text::ansiToUtf8(place(*record)) << '\n';
        if (!backupFile.empty())
            io.out << (record->IsRegistry ? "Registry backup: " : "Archived in: ")
                   << text::ansiToUtf8(backupFile) << '\n';
        return 0;
    // A failed backup is reported with the manager's own text and exits 1.
    case manager::RemoveOutcome::BackupFailed:
        io.err << "lumivex-cli: startup: " << manager::kRemoveBackupFailedText << '\n';
        return 1;
    case manager::RemoveOutcome::Failed:
        break;
    }
    // Reached by Failed and by any outcome the switch does not list.
    io.err << "lumivex-cli: startup: \"" << name << "\" could not be removed\n";
    return 1;
}

int add(const std::vector<std::string>& args, Console& io) {
    std::vector<std::string> words;
    bool allUsers = false;
    std::optional<bool> view64;
    // Index 0 is "add". Flags are matched case-insensitively and may appear anywhere; when both
    // /reg flags are given the later one wins, and with neither, view64 stays empty. Every other
    // argument is a positional word.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string lower = text::asciiLower(args[i]);
        if (lower == "--all-users")
            allUsers = true;
        else if (lower == "/reg:32")
            view64 = false;
        else if (lower == "/reg:64")
            view64 = true;
        else
            words.push_back(args[i]);
    }
    // Exactly two non-empty words are needed: "add Foo C:\foo.exe /REG:32" gives words {Foo,
    // C:\foo.exe} and view64 false.
    if (words.size() != 2 || words[0].empty() || words[1].empty()) {
        io.err << kStartupUsage;
        return 2;
    }
    switch (manager::AddStartupProgram(text::utf8ToAnsi(words[0]), text::utf8ToAnsi(words[1]),
                                       allUsers, view64)) {
    // Success prints nothing.
    case manager::AddOutcome::Added:
        return 0;
    case manager::AddOutcome::Exists:
        io.err << "lumivex-cli: startup: " << manager::kProgramExistsText << '\n';
        return 1;
    case manager::AddOutcome::Failed:
        break;
    }
    // Reached by Failed and by any outcome the switch does not list.
    io.err << "lumivex-cli: startup: the Run key could not be written\n";
    return 1;
}

} // namespace

int runStartup(const std::vector<std::string>& args, Console& io) {
    // Only the action word is lowercased; "--json" must match exactly. list takes no argument or
    // exactly "--json", while disable, enable and remove take exactly one name.
    const std::string action = args.empty() ? std::string() : text::asciiLower(args[0]);
    if (action == "list" && (args.size() == 1 || (args.size() == 2 && args[1] == "--json")))
        return list(args.size() == 2, io);
    if ((action == "disable" || action == "enable" || action == "remove") && args.size() == 2)
        return change(action, args[1], io);
    if (action == "add")
        return add(args, io);
    io.err << kStartupUsage;
    return 2;
}

} // namespace lx::cli
