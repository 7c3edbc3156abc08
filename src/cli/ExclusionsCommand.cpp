#include "cli/ExclusionsCommand.h"

#include "cli/RegKeyName.h"
#include "platform/registry/TRegistry.h"
#include "platform/text/Encoding.h"
#include "shell/ExclusionList.h"

namespace lx::cli {

namespace {

using shell::ExclusionKind;

constexpr const char* kUsage = "usage: lumivex-cli exclusions list [KIND] | add KIND ENTRY | "
                               "remove KIND ENTRY\n  KIND: drive, key or folder\n";

constexpr ExclusionKind kAllKinds[] = {ExclusionKind::Drive, ExclusionKind::Key,
                                       ExclusionKind::Folder};

const char* kindName(ExclusionKind kind) {
    switch (kind) {
    case ExclusionKind::Drive:
        return "drive";
    case ExclusionKind::Key:
        return "key";
    case ExclusionKind::Folder:
        break;
    }
    return "folder";
}

// The entry as kept, in the store's ANSI text.
std::string entryOf(ExclusionKind kind, const std::string& argument) {
    std::string entry = shell::CleanExclusionEntry(kind, text::utf8ToAnsi(argument));
    if (kind == ExclusionKind::Key)
        if (auto key = parseKeyName(entry))
            entry = key->display();
    return entry;
}

} // namespace

int runExclusions(const std::vector<std::string>& args, Console& io) {
    if (args.empty()) {
        io.err << kUsage;
        return 2;
    }
    const std::string& action = args[0];
    std::optional<ExclusionKind> kind;
    if (args.size() >= 2) {
        kind = shell::ExclusionKindFromName(args[1]);
        if (!kind) {
            io.err << "lumivex-cli: exclusions: unknown list \"" << args[1] << "\"\n" << kUsage;
            return 2;
        }
    }
    try {
        shell::TNVLXSettings settings;
        if (action == "list" && args.size() <= 2) {
            for (ExclusionKind k : kAllKinds) {
                if (kind && k != *kind)
                    continue;
                for (const std::string& entry : shell::ReadExclusions(settings, k))
                    io.out << (kind ? "" : std::string(kindName(k)) + '\t')
                           << text::ansiToUtf8(entry) << '\n';
            }
            return 0;
        }
        if ((action == "add" || action == "remove") && args.size() == 3) {
            std::vector<std::string> list = shell::ReadExclusions(settings, *kind);
            const std::string entry = entryOf(*kind, args[2]);
            if (action == "add") {
                const auto check = shell::CheckNewEntry(*kind, list, entry);
                if (check != shell::EntryCheck::Ok) {
                    io.err << "lumivex-cli: exclusions: "
                           << text::ansiToUtf8(shell::EntryCheckText(check, entry)) << '\n';
                    return 1;
                }
                list.push_back(entry);
            } else {
                const auto found = shell::FindEntry(list, entry);
                if (!found) {
                    io.err << "lumivex-cli: exclusions: \"" << text::ansiToUtf8(entry)
                           << "\" is not in the " << kindName(*kind) << " list\n";
                    return 1;
                }
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(*found));
            }
            shell::WriteExclusions(settings, *kind, list);
            return 0;
        }
    } catch (const platform::ERegistryException& e) {
        io.err << "lumivex-cli: exclusions: " << e.what() << '\n';
        return 1;
    }
    io.err << kUsage;
    return 2;
}

} // namespace lx::cli
