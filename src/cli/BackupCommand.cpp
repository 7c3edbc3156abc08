#include "cli/BackupCommand.h"

#include "Common/SharedBackupFolder.h"
#include "backup/BackupFiles.h"
#include "cli/ConsolePrompts.h"
#include "platform/text/Encoding.h"

#include <memory>
#include <optional>

namespace lx::cli {

namespace {

constexpr const char* kBackupUsage =
    "usage: lumivex-cli backup list | restore FILE | delete FILE\n";

// The backup file the argument names: a name that `backup list` shows, alone or with the backup
// folder in front of it. Anything else (another folder, a file that is no backup) is refused.
std::optional<std::string> backupPath(const std::string& folder, const std::string& arg) {
    const std::string ansi = text::utf8ToAnsi(arg);
    const std::size_t cut = ansi.find_last_of('\\');
    std::string name = cut == std::string::npos ? ansi : ansi.substr(cut + 1);
    if (cut != std::string::npos) {
        std::string given = ansi.substr(0, cut);
        std::string own = folder;
        while (!own.empty() && own.back() == '\\')
            own.pop_back();
        if (!text::equalsNoCase(given, own))
            return std::nullopt;
    }
    if (name.find_first_of(":/") != std::string::npos)
        return std::nullopt;
    for (const backup::TBackupRow& row : backup::ListBackupFiles(folder))
        if (row.Path == name)
            return folder + (folder.empty() || folder.back() == '\\' ? "" : "\\") + row.Path;
    return std::nullopt;
}

} // namespace

int runBackup(const std::vector<std::string>& args, Console& io) {
    if (args.empty()) {
        io.err << kBackupUsage;
        return 2;
    }
    const std::string& action = args[0];
    const std::string folder = common::GetBackupFolder();
    common::ScopedPrompts prompts(std::make_shared<ConsolePrompts>(io, true));
    if (action == "list" && args.size() == 1) {
        std::vector<backup::TBackupRow> rows = backup::ListBackupFiles(folder);
        backup::SortBackupRows(rows, 0, true);
        for (const backup::TBackupRow& row : rows)
            io.out << text::ansiToUtf8(row.Path) << '\t' << text::ansiToUtf8(row.Date) << '\t'
                   << row.Info << '\n';
        return 0;
    }
    if ((action == "restore" || action == "delete") && args.size() == 2) {
        const std::optional<std::string> path = backupPath(folder, args[1]);
        if (!path) {
            io.err << "lumivex-cli: backup: " << args[1]
                   << " is not a backup file of this machine (see: backup list)\n";
            return 2;
        }
        if (action == "restore")
            return backup::RestoreBackupFile(*path) ? 0 : 1;
        if (backup::DeleteBackupFile(*path))
            return 0;
        io.err << "lumivex-cli: backup: cannot delete " << text::ansiToUtf8(*path) << '\n';
        return 1;
    }
    io.err << kBackupUsage;
    return 2;
}

} // namespace lx::cli
