#include "cli/Cli.h"

#include "Common/SharedAppFolder.h"
#include "cli/BackupCommand.h"
#include "cli/BhoCommand.h"
#include "cli/DefragCommand.h"
#include "cli/ExclusionsCommand.h"
#include "cli/FixCommand.h"
#include "cli/MachineCommand.h"
#include "cli/MachinesCommand.h"
#include "cli/MonitorCommand.h"
#include "cli/RegTool.h"
#include "cli/RestorePointCommand.h"
#include "cli/ScanCommand.h"
#include "cli/SettingsCommand.h"
#include "cli/StartupCommand.h"
#include "cli/UninstallCommand.h"
#include "manager/UninstallRun.h"
#include "platform/demo/DemoMachine.h"
#include "platform/discovery/MachineNames.h"
#include "platform/machine/Machine.h"
#include "platform/machine/WineServer.h"
#include "platform/text/Encoding.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace lx::cli {

namespace {

constexpr const char* kUsage =
    R"(usage: lumivex-cli [--machine DIR|NAME] [--wait-for-wine] COMMAND ...

Works on a machine: a Wine prefix or a Lumivex demo machine, named by its folder or by the name
"machines" lists. Without --machine the demo machine in ~/.local/share/lumivex/demo is used
(made on first use). A prefix Wine is using opens read-only; --wait-for-wine waits until its
Wine programs have ended, then goes on.

commands:
  machines [--json]           list the Wine prefixes found in your home folder
  machine create DIR [--arch win64|win32] [--seed N] [--scale N] [--force]
                              make a demo machine with realistic content and planted faults
  scan [--sections LIST] [--json] [--pause]
                              scan the registry for entries that point to missing files;
                              LIST: section ids or captions, comma-separated (default: all)
  fix [--sections LIST] [--yes] [--pause]
                              scan, then repair every problem found: restore point, registry
                              backup (.bck), archive of configuration files (.bcr), deletions;
                              asks first unless --yes
  backup list | restore FILE | delete FILE
                              the registry backups in the backup folder
  restore-point list | create DESCRIPTION | remove SEQ | restore SEQ
                              the machine's System Restore points
  settings get [NAME] | set NAME [VALUE...]
                              the program's settings by their stored names (backup_folder,
                              EnableLogging, ScheduleType, Minutes, Daily, WeekDay1, ...)
  exclusions list [KIND] | add KIND ENTRY | remove KIND ENTRY
                              the drives, registry keys and files or folders every scan leaves
                              out; KIND: drive, key or folder
  defrag analyze [--json]     the registry hives with their sizes now and after compaction
  defrag run [--yes]          compacts the registry hives (restore point first); the machine
                              loads them at its next restart; asks first unless --yes
  uninstall list [--json]     the installed programs: name, size, version, date, company,
                              website, uninstall command, registry key, folder, icon file
  uninstall run NAME|KEY [--modify] [--yes]
                              runs the program's uninstall (or modify) command under Wine and
                              waits; then offers to remove the key and folder it left behind
                              (restore point, .bck and .bcr first); asks first unless --yes;
                              KEY as listed; add (64-bit) for the 64-bit view's key
  monitor [KEY ...] [--json]  print each change to the keys (default: those in regmonitor.dat)
                              as it is found, until interrupted; one JSON object a line with --json
  bho list [--json]           the browser helper objects of both registry views
  bho disable|enable|delete CLSID [/reg:32 | /reg:64] [--yes]
                              disable one (its key into Lumivex's store, its module into the
                              backup folder's "Bho"), enable it again, or delete its key
  startup list [--json]       the programs Windows starts at log-on (Run-type keys of both
                              views, Startup folders) and the disabled ones
  startup disable|enable|remove NAME
                              moves an entry where Windows does not look at log-on, or back;
                              remove writes a removed value into a registry backup first
  startup add NAME COMMAND [--all-users] [/reg:32 | /reg:64]
                              a new Run entry of the user (or of the machine)
  reg query KEY [/v NAME | /ve] [/s] [/reg:32 | /reg:64]
  reg query KEY /f TEXT [/k] [/v] [/d] [/e] [/c] [/s] [/t TYPES] [/reg:32 | /reg:64]
  reg add KEY [/v NAME | /ve] [/t TYPE] [/s SEPARATOR] [/d DATA] [/f] [/reg:32 | /reg:64]
  reg delete KEY [/v NAME | /ve | /va] [/f] [/reg:32 | /reg:64]
  reg export KEY FILE [/y] [/reg:32 | /reg:64]
  reg import FILE [/reg:32 | /reg:64]
                              as Windows' reg.exe does them
)";

// The machine a command works on, for a flush when the process is interrupted.
std::mutex openMachineMutex;
platform::Machine* openMachinePtr = nullptr;

// Closes the machine (writing what it holds) after taking it from the interrupt's reach.
struct MachineCloser {
    void operator()(platform::Machine* machine) const {
        {
            std::lock_guard lock(openMachineMutex);
            if (openMachinePtr == machine)
                openMachinePtr = nullptr;
        }
        delete machine;
    }
};
using OpenMachine = std::unique_ptr<platform::Machine, MachineCloser>;

// True for the commands that change the machine: they hold its write lock from loading the
// hives to writing them, so two of them never lose each other's changes.
bool changesMachine(const std::string& command, const std::vector<std::string>& rest) {
    const std::string action = rest.empty() ? std::string() : text::asciiLower(rest[0]);
    if (command == "reg")
        return action != "query" && action != "export";
    if (command == "backup" || command == "restore-point" || command == "exclusions" ||
        command == "bho")
        return action != "list";
    if (command == "settings")
        return action == "set";
    if (command == "defrag")
        return action == "run";
    if (command == "startup")
        return action != "list";
    return command == "fix";
}

// Opens the machine for a command; prints why not and returns null on failure.
OpenMachine openMachine(const std::optional<std::string>& dir, Console& io, bool forChange,
                        bool waitForWine) {
    std::string error;
    std::filesystem::path path = platform::demo::defaultDemoFolder();
    if (dir) {
        const auto resolved = platform::resolveMachineArgument(
            *dir, platform::DiscoveryPlaces::fromEnvironment(), error);
        if (!resolved) {
            io.err << "lumivex-cli: " << error << '\n';
            return nullptr;
        }
        path = *resolved;
    } else if (!platform::Machine::isMachine(path)) {
        if (int rc = createDefaultDemoMachine(path, io); rc != 0)
            return nullptr;
    }
    if (waitForWine)
        platform::waitForWineServer(path, [&] {
            io.err << "lumivex-cli: Wine is using " << path.string()
                   << "; waiting until its programs have ended\n";
        });
    platform::MachineOptions options;
    options.holdWriteLock = forChange;
    OpenMachine machine(platform::Machine::open(path, options, error).release());
    if (!machine) {
        io.err << "lumivex-cli: " << error << '\n';
        return nullptr;
    }
    for (const std::string& message : machine->messages())
        io.err << "lumivex-cli: " << message << '\n';
    // The program's folder holds the program's files, as the window's start makes it.
    if (!machine->readOnly())
        common::EnsureApplicationFolder();
    std::lock_guard lock(openMachineMutex);
    openMachinePtr = machine.get();
    return machine;
}

} // namespace

bool flushOpenMachine() {
    std::lock_guard lock(openMachineMutex);
    return !openMachinePtr || openMachinePtr->flush();
}

int runCli(const std::vector<std::string>& args, Console& io) {
    std::optional<std::string> machineDir;
    bool waitForWine = false;
    size_t i = 0;
    for (; i < args.size(); ++i) {
        if (args[i] == "--wait-for-wine") {
            waitForWine = true;
        } else if (args[i] == "--machine" && i + 1 < args.size()) {
            machineDir = args[++i];
        } else if (args[i].rfind("--machine=", 0) == 0) {
            machineDir = args[i].substr(10);
        } else if (args[i] == "--help" || args[i] == "-h") {
            io.out << kUsage;
            return 0;
        } else {
            break;
        }
    }
    if (i >= args.size()) {
        io.err << kUsage;
        return 2;
    }
    std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
    const std::string& command = args[i];
    if (command == "machine")
        return runMachineCommand(rest, io);
    if (command == "machines")
        return runMachines(rest, platform::DiscoveryPlaces::fromEnvironment(), io);
    if (command == "scan") {
        ScanOptions options;
        options.progressLine = ::isatty(2) != 0;
        if (!parseScanOptions(rest, options, io))
            return 2;
        auto machine = openMachine(machineDir, io, false, waitForWine);
        if (!machine)
            return 2;
        return runScan(options, io);
    }
    if (command == "monitor") {
        auto machine = openMachine(machineDir, io, false, waitForWine);
        if (!machine)
            return 2;
        return runMonitor(rest, io);
    }
    if (command == "uninstall") {
        const bool run = !rest.empty() && rest[0] == "run";
        auto machine = openMachine(machineDir, io, run, waitForWine);
        if (!machine)
            return 2;
        // What Wine wrote while the command ran is read before the list is built again.
        manager::SetAfterWineRun([m = machine.get()] { m->resumeAfterWine(); });
        const int rc = runUninstall(rest, io);
        manager::SetAfterWineRun(nullptr);
        if (!machine->flush())
            return rc == 0 ? 1 : rc;
        return rc;
    }
    using Runner = int (*)(const std::vector<std::string>&, Console&);
    Runner runner = command == "reg"             ? &runReg
                    : command == "fix"           ? &runFix
                    : command == "backup"        ? &runBackup
                    : command == "restore-point" ? &runRestorePoint
                    : command == "settings"      ? &runSettings
                    : command == "exclusions"    ? &runExclusions
                    : command == "defrag"        ? &runDefrag
                    : command == "bho"           ? &runBho
                    : command == "startup"       ? &runStartup
                                                 : nullptr;
    if (runner) {
        const bool forChange = changesMachine(command, rest);
        auto machine = openMachine(machineDir, io, forChange, waitForWine);
        if (!machine)
            return 2;
        if (command == "fix" && machine->readOnly()) {
            // Checked before the scan: a fix that cannot delete must not make restore points
            // and backups either.
            io.err << "lumivex-cli: fix: the machine cannot be changed; nothing was done\n";
            return 1;
        }
        int rc = runner(rest, io);
        if (!machine->flush()) {
            for (const std::string& message : machine->messages())
                io.err << "lumivex-cli: " << message << '\n';
            return rc == 0 ? 1 : rc;
        }
        return rc;
    }
    io.err << "lumivex-cli: unknown command \"" << command << "\"\n" << kUsage;
    return 2;
}

} // namespace lx::cli
