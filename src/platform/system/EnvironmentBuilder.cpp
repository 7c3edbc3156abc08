#include "platform/system/EnvironmentBuilder.h"

#include "platform/text/Encoding.h"

#include <cstdlib>
#include <pwd.h>
#include <thread>
#include <unistd.h>

namespace lx::platform {

namespace {

constexpr const char* kCurrentVersion = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr const char* kNtCurrentVersion = "Software\\Microsoft\\Windows NT\\CurrentVersion";
constexpr const char* kProfileList = "Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
constexpr const char* kSessionEnvironment =
    "System\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr const char* kComputerName =
    "System\\CurrentControlSet\\Control\\ComputerName\\ComputerName";
// Passes over REG_EXPAND_SZ values after all are in, so references to later ones resolve.
constexpr int kExtraExpansionPasses = 3;

std::string hostLoginName() {
    std::string name;
    passwd pw{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && pw.pw_name)
        name = pw.pw_name;
    if (name.empty())
        if (const char* user = std::getenv("USER"))
            name = user;
    return name.empty() ? "user" : name;
}

std::string hostComputerName() {
    char buffer[256] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0 || !buffer[0])
        return "LUMIVEX";
    std::string name = text::asciiUpper(buffer);
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.resize(dot);
    if (name.size() > 15) // NetBIOS names are at most 15 characters
        name.resize(15);
    return name;
}

std::string lastComponent(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class Builder {
public:
    Builder(const RegistryReader& reader, Environment& env) : reader_(reader), env_(env) {}

    // A string value, expanded when it is REG_EXPAND_SZ; nothing when absent or empty.
    std::optional<std::string> text(HKEY root, const std::string& key, const char* name) const {
        auto v = reader_.string(root, key, name, true);
        if (!v || v->text.empty())
            return std::nullopt;
        return v->expandable ? env_.expand(v->text) : v->text;
    }

    // Plain values first, then the expandable ones, as Windows builds the block. "Path" of
    // the user is appended to the machine's.
    void apply(const std::vector<StringValue>& values, bool appendPath) {
        for (int expandable = 0; expandable < 2; ++expandable)
            for (const auto& v : values) {
                if (v.expandable != (expandable == 1) || v.name.empty())
                    continue;
                std::string prefix;
                if (appendPath && text::equalsNoCase(v.name, "Path"))
                    if (auto old = env_.get("Path"); old && !old->empty())
                        prefix = *old + ";";
                env_.set(v.name, prefix + (v.expandable ? env_.expand(v.text) : v.text));
                if (v.expandable)
                    deferred_.push_back({v.name, v.text, prefix});
            }
    }

    void finish() {
        for (int pass = 0; pass < kExtraExpansionPasses; ++pass) {
            bool changed = false;
            for (const auto& d : deferred_) {
                std::string value = d.prefix + env_.expand(d.raw);
                if (env_.get(d.name) != value) {
                    env_.set(d.name, std::move(value));
                    changed = true;
                }
            }
            if (!changed)
                break;
        }
    }

private:
    struct Deferred {
        std::string name, raw, prefix;
    };
    const RegistryReader& reader_;
    Environment& env_;
    std::vector<Deferred> deferred_;
};

} // namespace

Environment buildEnvironment(const RegistryReader& reader, MachineArch arch,
                             const MachineFacts& facts) {
    Environment env;
    Builder b(reader, env);
    const bool win64 = arch == MachineArch::Win64;

    env.set("SystemDrive", "C:");
    const std::string root =
        b.text(HKEY_LOCAL_MACHINE, kNtCurrentVersion, "SystemRoot").value_or("C:\\windows");
    const std::string drive = root.size() >= 2 && root[1] == ':' ? root.substr(0, 2) : "C:";
    env.set("SystemDrive", drive);
    env.set("SystemRoot", root);
    env.set("windir", root);

    const std::string native = b.text(HKEY_LOCAL_MACHINE, kCurrentVersion, "ProgramFilesDir")
                                   .value_or(drive + "\\Program Files");
    const std::string nativeCommon = b.text(HKEY_LOCAL_MACHINE, kCurrentVersion, "CommonFilesDir")
                                         .value_or(native + "\\Common Files");
    env.set("PROCESSOR_ARCHITECTURE", "x86");
    if (win64) {
        const std::string x86 = b.text(HKEY_LOCAL_MACHINE, kCurrentVersion, "ProgramFilesDir (x86)")
                                    .value_or(drive + "\\Program Files (x86)");
        const std::string x86Common =
            b.text(HKEY_LOCAL_MACHINE, kCurrentVersion, "CommonFilesDir (x86)")
                .value_or(x86 + "\\Common Files");
        env.set("ProgramFiles", x86);
        env.set("ProgramFiles(x86)", x86);
        env.set("ProgramW6432", native);
        env.set("CommonProgramFiles", x86Common);
        env.set("CommonProgramFiles(x86)", x86Common);
        env.set("CommonProgramW6432", nativeCommon);
        env.set("PROCESSOR_ARCHITEW6432", "AMD64");
    } else {
        env.set("ProgramFiles", native);
        env.set("CommonProgramFiles", nativeCommon);
    }

    const std::string profiles =
        b.text(HKEY_LOCAL_MACHINE, kProfileList, "ProfilesDirectory").value_or(drive + "\\users");
    const std::string programData =
        b.text(HKEY_LOCAL_MACHINE, kProfileList, "ProgramData").value_or(drive + "\\ProgramData");
    env.set("ProgramData", programData);
    env.set("ALLUSERSPROFILE", programData);
    env.set("PUBLIC",
            b.text(HKEY_LOCAL_MACHINE, kProfileList, "Public").value_or(profiles + "\\Public"));

    const std::string sid = reader.registry().options().userSid;
    const auto image =
        b.text(HKEY_LOCAL_MACHINE, std::string(kProfileList) + "\\" + sid, "ProfileImagePath");
    std::string user = facts.userName().value_or("");
    if (user.empty() && image)
        user = lastComponent(*image);
    if (user.empty())
        user = hostLoginName();
    const std::string profile = image.value_or(profiles + "\\" + user);
    env.set("USERNAME", user);
    env.set("USERPROFILE", profile);
    env.set("HOMEDRIVE", profile.substr(0, 2));
    env.set("HOMEPATH", profile.size() > 2 ? profile.substr(2) : "\\");
    env.set("APPDATA", profile + "\\AppData\\Roaming");
    env.set("LOCALAPPDATA", profile + "\\AppData\\Local");
    env.set("TEMP", profile + "\\AppData\\Local\\Temp");
    env.set("TMP", profile + "\\AppData\\Local\\Temp");

    std::string computer = facts.computerName().value_or("");
    if (computer.empty())
        computer = b.text(HKEY_LOCAL_MACHINE, kComputerName, "ComputerName").value_or("");
    if (computer.empty())
        computer = hostComputerName();
    env.set("COMPUTERNAME", computer);
    env.set("USERDOMAIN", computer);
    env.set("OS", "Windows_NT");
    env.set("ComSpec", root + "\\system32\\cmd.exe");
    env.set("Path", root + "\\system32;" + root + ";" + root + "\\system32\\wbem");
    env.set("PATHEXT", ".COM;.EXE;.BAT;.CMD;.VBS;.VBE;.JS;.JSE;.WSF;.WSH;.MSC");
    env.set("NUMBER_OF_PROCESSORS",
            std::to_string(std::max(1u, std::thread::hardware_concurrency())));

    b.apply(reader.strings(HKEY_LOCAL_MACHINE, kSessionEnvironment), false);
    b.apply(reader.strings(HKEY_CURRENT_USER, "Volatile Environment"), false);
    b.apply(reader.strings(HKEY_CURRENT_USER, "Environment"), true);
    b.finish();
    // Facts written for the machine win over what the registry says.
    if (auto name = facts.userName(); name && !name->empty())
        env.set("USERNAME", *name);
    if (auto name = facts.computerName(); name && !name->empty())
        env.set("COMPUTERNAME", *name);
    return env;
}

} // namespace lx::platform
