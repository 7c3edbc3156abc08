#include "shell/RegistryEditorLink.h"

#include "platform/registry/TRegistry.h"
#include "platform/win32/SystemApi.h"

#include <exception>

namespace lx::shell {

namespace {
constexpr const char* kRegeditKey =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit";
}

void StartRegistryEditor() {
    ShellExecuteA(nullptr, "open", "regedit.exe", nullptr, nullptr, SW_SHOWNORMAL);
}

void OpenKeyInRegistryEditor(const std::string& keyPath, const std::function<void()>& start) {
    if (keyPath.empty())
        return;
    platform::TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (!reg.OpenKey(kRegeditKey, false))
        return;
    try {
        const std::string last = reg.ReadString("LastKey");
        if (last.empty())
            return;
        // Keep the editor's name for the computer node ("Computer\") in front of the path.
        const size_t slash = last.find('\\');
        const std::string next =
            slash == std::string::npos ? keyPath : last.substr(0, slash + 1) + keyPath;
        reg.WriteString("LastKey", next);
        start();
    } catch (const std::exception&) {
        // Opening the editor is a convenience: a failure leaves things as they were.
    }
}

} // namespace lx::shell
