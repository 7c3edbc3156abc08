#include "platform/system/WindowsLauncher.h"

#include "platform/system/CommandLine.h"
#include "platform/text/Encoding.h"
#include "platform/win32/RegistryApi.h"

#include <cctype>

namespace lx::platform {

namespace {

std::string lastComponent(std::string_view path) {
    const auto slash = path.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string extensionOf(std::string_view path) {
    const std::string name = lastComponent(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string{} : text::asciiLower(name.substr(dot + 1));
}

bool isPathLike(std::string_view name) {
    return name.find_first_of("\\/:") != std::string_view::npos;
}

bool isAbsolute(std::string_view name) {
    return (name.size() >= 2 && name[1] == ':') ||
           (!name.empty() && (name[0] == '\\' || name[0] == '/'));
}

} // namespace

bool WindowsLauncher::isRegedit(std::string_view name) {
    const std::string last = lastComponent(name);
    return text::equalsNoCase(last, "regedit.exe") || text::equalsNoCase(last, "regedit");
}

bool WindowsLauncher::isUrl(std::string_view text) {
    const std::string lower =
        text::asciiLower(text.substr(0, std::min<std::size_t>(text.size(), 16)));
    if (lower.starts_with("mailto:") || lower.starts_with("www."))
        return true;
    const auto colon = text.find("://");
    if (colon == std::string_view::npos || colon < 2)
        return false; // "C://x" is a drive, not a scheme
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = text[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

std::optional<WindowsFile> WindowsLauncher::find(std::string_view name, std::string_view directory,
                                                 bool programExtension, DWORD& error) const {
    error = ERROR_FILE_NOT_FOUND;
    if (name.empty())
        return std::nullopt;
    std::vector<std::string> names;
    if (programExtension && lastComponent(name).find('.') == std::string::npos)
        names.push_back(std::string(name) + ".exe");
    names.emplace_back(name);

    std::vector<std::string> folders;
    if (isPathLike(name)) {
        folders.push_back(isAbsolute(name) || directory.empty() ? std::string{}
                                                                : std::string(directory));
    } else {
        if (!directory.empty())
            folders.emplace_back(directory);
        folders.push_back(services_.applicationFolder());
        folders.push_back(services_.files().currentDirectory());
        folders.push_back(services_.systemDirectory());
        folders.push_back(services_.windowsDirectory());
        std::string_view path;
        const auto pathVar = services_.variable("Path").value_or("");
        path = pathVar;
        while (!path.empty()) {
            const auto semi = path.find(';');
            const auto entry = path.substr(0, semi);
            path = semi == std::string_view::npos ? std::string_view{} : path.substr(semi + 1);
            if (!entry.empty())
                folders.push_back(services_.expand(entry));
        }
    }
    for (const auto& folder : folders)
        for (const auto& n : names) {
            std::string full = folder;
            if (!full.empty() && full.back() != '\\' && full.back() != '/')
                full += '\\';
            full += n;
            DWORD e = 0;
            auto r = services_.files().resolve(full, e);
            if (r && r->exists) {
                error = 0;
                auto parsed = services_.files().parse(full);
                return WindowsFile{parsed ? parsed->text() : full, r->hostPath, r->isDirectory};
            }
            if (e == ERROR_PATH_NOT_FOUND && isPathLike(name))
                error = ERROR_PATH_NOT_FOUND;
        }
    return std::nullopt;
}

std::optional<std::filesystem::path>
WindowsLauncher::hostDirectory(std::string_view windowsDir) const {
    if (windowsDir.empty())
        return std::nullopt;
    auto host = services_.files().toHost(windowsDir);
    if (!host)
        return std::nullopt;
    return std::filesystem::path(*host);
}

LaunchPlan WindowsLauncher::forRegedit() const {
    LaunchPlan plan;
    const auto program = companionProgramFolder() / "lumivex-regedit";
    if (!findHostProgram(program.string())) {
        plan.error = ERROR_FILE_NOT_FOUND;
        return plan;
    }
    plan.request.argv = {program.string(), "--machine", services_.files().machineDir().string()};
    // The editor reads the hive files: what this program just wrote (its "LastKey" above all)
    // must be on disk before it starts.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_USERS})
        RegFlushKey(root);
    return plan;
}

LaunchPlan WindowsLauncher::forOpen(const std::string& target) const {
    LaunchPlan plan;
    const auto opener = findHostProgram("xdg-open");
    if (!opener) {
        plan.error = 1155; // ERROR_NO_ASSOCIATION
        return plan;
    }
    plan.request.argv = {opener->string(), target};
    return plan;
}

LaunchPlan WindowsLauncher::forProgram(const WindowsFile& program,
                                       std::vector<std::string> arguments,
                                       std::string_view currentDirectory) const {
    LaunchPlan plan;
    if (isRegedit(program.windowsPath))
        return forRegedit();
    if (program.isDirectory) {
        plan.error = ERROR_ACCESS_DENIED;
        return plan;
    }
    const std::string ext = extensionOf(program.windowsPath);
    if (ext != "exe" && ext != "com" && ext != "bat" && ext != "cmd") {
        plan.error = ERROR_BAD_EXE_FORMAT;
        return plan;
    }
    const auto wine = findHostProgram("wine");
    if (!wine) {
        plan.error = ERROR_FILE_NOT_FOUND; // as Windows answers for a program it cannot run
        return plan;
    }
    plan.request.argv = {wine->string(), program.windowsPath};
    for (auto& a : arguments)
        plan.request.argv.push_back(std::move(a));
    plan.request.setEnv = {{"WINEPREFIX", services_.files().machineDir().string()}};
    plan.request.workingDirectory = hostDirectory(currentDirectory);
    return plan;
}

LaunchPlan WindowsLauncher::forCommandLine(std::string_view application,
                                           std::string_view commandLine,
                                           std::string_view currentDirectory) const {
    LaunchPlan plan;
    DWORD error = ERROR_FILE_NOT_FOUND;
    if (!application.empty()) {
        auto args = splitCommandLine(commandLine);
        if (!args.empty())
            args.erase(args.begin());
        if (isRegedit(application))
            return forRegedit();
        auto program = find(application, currentDirectory, false, error);
        if (!program) {
            plan.error = error;
            return plan;
        }
        return forProgram(*program, std::move(args), currentDirectory);
    }

    std::size_t start = 0;
    while (start < commandLine.size() && (commandLine[start] == ' ' || commandLine[start] == '\t'))
        ++start;
    commandLine.remove_prefix(start);
    if (commandLine.empty()) {
        plan.error = ERROR_INVALID_PARAMETER;
        return plan;
    }
    if (commandLine.front() == '"') {
        auto parts = splitCommandLine(commandLine);
        const std::string name = parts.front();
        parts.erase(parts.begin());
        if (isRegedit(name))
            return forRegedit();
        auto program = find(name, currentDirectory, true, error);
        if (!program) {
            plan.error = error;
            return plan;
        }
        return forProgram(*program, std::move(parts), currentDirectory);
    }
    // Unquoted: "C:\Program Files\App\a.exe -x" is tried as "C:\Program", then
    // "C:\Program Files\App\a.exe", ... up to the whole line.
    for (std::size_t end = 0; end <= commandLine.size(); ++end) {
        if (end < commandLine.size() && commandLine[end] != ' ' && commandLine[end] != '\t')
            continue;
        const auto name = commandLine.substr(0, end);
        if (name.empty())
            continue;
        const auto rest = end < commandLine.size() ? commandLine.substr(end) : std::string_view{};
        if (isRegedit(name))
            return forRegedit();
        DWORD e = 0;
        auto program = find(name, currentDirectory, true, e);
        if (program && !program->isDirectory)
            return forProgram(*program, splitArguments(rest), currentDirectory);
    }
    plan.error = ERROR_FILE_NOT_FOUND;
    return plan;
}

} // namespace lx::platform
