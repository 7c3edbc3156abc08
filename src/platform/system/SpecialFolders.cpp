#include "platform/system/SpecialFolders.h"

#include "platform/win32/SystemApi.h"

namespace lx::platform {

namespace {

constexpr const char* kUserShellFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr const char* kShellFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

enum class Scope { User, Common };

struct ShellFolder {
    int csidl;
    Scope scope;
    const char* valueName;
    const char* fallback; // expanded against the environment
};

constexpr ShellFolder kShellFolderTable[] = {
    {CSIDL_DESKTOP, Scope::User, "Desktop", "%USERPROFILE%\\Desktop"},
    {CSIDL_DESKTOPDIRECTORY, Scope::User, "Desktop", "%USERPROFILE%\\Desktop"},
    {CSIDL_PROGRAMS, Scope::User, "Programs",
     "%APPDATA%\\Microsoft\\Windows\\Start Menu\\Programs"},
    {CSIDL_PERSONAL, Scope::User, "Personal", "%USERPROFILE%\\Documents"},
    {CSIDL_FAVORITES, Scope::User, "Favorites", "%USERPROFILE%\\Favorites"},
    {CSIDL_STARTUP, Scope::User, "Startup",
     "%APPDATA%\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
    {CSIDL_RECENT, Scope::User, "Recent", "%APPDATA%\\Microsoft\\Windows\\Recent"},
    {CSIDL_SENDTO, Scope::User, "SendTo", "%APPDATA%\\Microsoft\\Windows\\SendTo"},
    {CSIDL_STARTMENU, Scope::User, "Start Menu", "%APPDATA%\\Microsoft\\Windows\\Start Menu"},
    {CSIDL_MYMUSIC, Scope::User, "My Music", "%USERPROFILE%\\Music"},
    {CSIDL_MYVIDEO, Scope::User, "My Video", "%USERPROFILE%\\Videos"},
    {CSIDL_NETHOOD, Scope::User, "NetHood", "%APPDATA%\\Microsoft\\Windows\\Network Shortcuts"},
    {CSIDL_FONTS, Scope::User, "Fonts", "%windir%\\Fonts"},
    {CSIDL_TEMPLATES, Scope::User, "Templates", "%APPDATA%\\Microsoft\\Windows\\Templates"},
    {CSIDL_APPDATA, Scope::User, "AppData", "%USERPROFILE%\\AppData\\Roaming"},
    {CSIDL_PRINTHOOD, Scope::User, "PrintHood", "%APPDATA%\\Microsoft\\Windows\\Printer Shortcuts"},
    {CSIDL_LOCAL_APPDATA, Scope::User, "Local AppData", "%USERPROFILE%\\AppData\\Local"},
    {CSIDL_INTERNET_CACHE, Scope::User, "Cache", "%LOCALAPPDATA%\\Microsoft\\Windows\\INetCache"},
    {CSIDL_COOKIES, Scope::User, "Cookies", "%LOCALAPPDATA%\\Microsoft\\Windows\\INetCookies"},
    {CSIDL_HISTORY, Scope::User, "History", "%LOCALAPPDATA%\\Microsoft\\Windows\\History"},
    {CSIDL_MYPICTURES, Scope::User, "My Pictures", "%USERPROFILE%\\Pictures"},
    {CSIDL_ADMINTOOLS, Scope::User, "Administrative Tools",
     "%APPDATA%\\Microsoft\\Windows\\Start Menu\\Programs\\Administrative Tools"},
    {CSIDL_COMMON_STARTMENU, Scope::Common, "Common Start Menu",
     "%ProgramData%\\Microsoft\\Windows\\Start Menu"},
    {CSIDL_COMMON_PROGRAMS, Scope::Common, "Common Programs",
     "%ProgramData%\\Microsoft\\Windows\\Start Menu\\Programs"},
    {CSIDL_COMMON_STARTUP, Scope::Common, "Common Startup",
     "%ProgramData%\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp"},
    {CSIDL_COMMON_DESKTOPDIRECTORY, Scope::Common, "Common Desktop", "%PUBLIC%\\Desktop"},
    {CSIDL_COMMON_APPDATA, Scope::Common, "Common AppData", "%ProgramData%"},
    {CSIDL_COMMON_FAVORITES, Scope::Common, "Common Favorites", "%PUBLIC%\\Favorites"},
    {CSIDL_COMMON_TEMPLATES, Scope::Common, "Common Templates",
     "%ProgramData%\\Microsoft\\Windows\\Templates"},
    {CSIDL_COMMON_DOCUMENTS, Scope::Common, "Common Documents", "%PUBLIC%\\Documents"},
    {CSIDL_COMMON_ADMINTOOLS, Scope::Common, "Common Administrative Tools",
     "%ProgramData%\\Microsoft\\Windows\\Start Menu\\Programs\\Administrative Tools"},
    {CSIDL_COMMON_MUSIC, Scope::Common, "CommonMusic", "%PUBLIC%\\Music"},
    {CSIDL_COMMON_PICTURES, Scope::Common, "CommonPictures", "%PUBLIC%\\Pictures"},
    {CSIDL_COMMON_VIDEO, Scope::Common, "CommonVideo", "%PUBLIC%\\Videos"},
};

std::optional<std::string> fromRegistry(const ShellFolder& f, const Environment& env,
                                        const RegistryReader& registry) {
    const HKEY root = f.scope == Scope::User ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    for (const char* key : {kUserShellFolders, kShellFolders})
        for (bool native : {false, true}) {
            auto v = registry.string(root, key, f.valueName, native);
            if (v && !v->text.empty())
                return v->expandable || v->text.find('%') != std::string::npos ? env.expand(v->text)
                                                                               : v->text;
        }
    return std::nullopt;
}

std::string var(const Environment& env, const char* name, const char* fallback) {
    return env.get(name).value_or(fallback);
}

} // namespace

std::optional<std::string> specialFolderPath(int csidl, const Environment& env,
                                             const RegistryReader& registry, MachineArch arch) {
    csidl &= 0xFF;
    const bool win64 = arch == MachineArch::Win64;
    const std::string windows = var(env, "SystemRoot", "C:\\windows");
    switch (csidl) {
    case CSIDL_WINDOWS:
        return windows;
    case CSIDL_SYSTEM:
        return windows + "\\system32";
    case CSIDL_SYSTEMX86:
        return windows + (win64 ? "\\SysWOW64" : "\\system32");
    case CSIDL_PROGRAM_FILES:
        return var(env, "ProgramFiles", "C:\\Program Files");
    case CSIDL_PROGRAM_FILESX86:
        return win64 ? var(env, "ProgramFiles(x86)", "C:\\Program Files (x86)")
                     : var(env, "ProgramFiles", "C:\\Program Files");
    case CSIDL_PROGRAM_FILES_COMMON:
        return var(env, "CommonProgramFiles", "C:\\Program Files\\Common Files");
    case CSIDL_PROGRAM_FILES_COMMONX86:
        return win64 ? var(env, "CommonProgramFiles(x86)", "C:\\Program Files (x86)\\Common Files")
                     : var(env, "CommonProgramFiles", "C:\\Program Files\\Common Files");
    case CSIDL_PROFILE:
        return var(env, "USERPROFILE", "C:\\users\\user");
    case CSIDL_RESOURCES:
        return windows + "\\Resources";
    default:
        break;
    }
    for (const auto& f : kShellFolderTable)
        if (f.csidl == csidl) {
            if (auto path = fromRegistry(f, env, registry))
                return path;
            return env.expand(f.fallback);
        }
    return std::nullopt;
}

} // namespace lx::platform
