/*
 * Installs the HTML guide that is built into the program as Qt resources under ":/help" and opens
 * its first page through the shell. InstallUserGuide lists the resource files and writes each one
 * into the application folder's guide folder with Win32 file calls, skipping any file whose bytes
 * on disk already match. OpenUserGuide installs only when the index page is missing, then passes
 * that page's path to ShellExecuteA. initGuideResources must run before the resource iterator, or
 * ":/help" is not registered.
 */
#include "shell/ui/UserGuide.h"

#include "Common/PromptService.h"
#include "Common/SharedAppFolder.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/KernelApi.h"
#include "platform/win32/SystemApi.h"

#include <QDirIterator>
#include <QFile>

// Kept at global scope because Q_INIT_RESOURCE declares the resource's init function, which must
// not sit inside a namespace.
static void initGuideResources() {
    Q_INIT_RESOURCE(help);
}

namespace lx::ui {

namespace {

constexpr const char* kGuideFolder = "Help";
constexpr const char* kGuidePage = "index.htm";

// Reads the whole file in 16 KiB chunks and stops at the first failed or zero-length read. A file
// that cannot be opened gives an empty string, the same result as an empty file.
std::string readMachineFile(const std::string& windowsPath) {
    HANDLE file = CreateFileA(windowsPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string bytes;
    char buffer[16384];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

// CREATE_ALWAYS truncates or creates the file, and share mode 0 keeps others out while it is
// written. Returns true only when one WriteFile call wrote every byte.
bool writeMachineFile(const std::string& windowsPath, const QByteArray& bytes) {
    HANDLE file = CreateFileA(windowsPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(file, bytes.constData(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == static_cast<DWORD>(bytes.size());
    CloseHandle(file);
    return ok;
}

} // namespace

std::string UserGuidePath() {
    return common::ApplicationFile(std::string(kGuideFolder) + "\\" + kGuidePage);
}

// Keeps going after a failure so the other files are still installed. The result is false if any
// resource cannot be opened or any write fails.
bool InstallUserGuide() {
    initGuideResources();
    const std::string folder = common::ApplicationFile(kGuideFolder);
    // The result is not checked: a folder that already exists is fine, and a real failure shows up
    // as failed writes.
    CreateDirectoryA(folder.c_str(), nullptr);
    bool ok = true;
    QDirIterator it(":/help", QDir::Files);
    while (it.hasNext()) {
        it.next();
        QFile source(it.filePath());
        if (!source.open(QIODevice::ReadOnly)) {
            ok = false;
            continue;
        }
        const QByteArray bytes = source.readAll();
        const std::string target = folder + "\\" + it.fileName().toStdString();
        // Files that are already up to date are not rewritten.
        if (readMachineFile(target) == bytes.toStdString())
            continue;
        // The write comes first so it still runs after an earlier failure; "ok && write" would
        // short-circuit and skip it.
        ok = writeMachineFile(target, bytes) && ok;
    }
    return ok;
}

void OpenUserGuide() {
    const std::string path = UserGuidePath();
    // Only the index page is checked, so other files are refreshed only when it is missing.
    if (!PathFileExistsA(path.c_str()))
        InstallUserGuide();
    const auto result = reinterpret_cast<std::uintptr_t>(
        ShellExecuteA(nullptr, "Open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteA reports success with a value greater than 32.
    if (result <= 32)
        common::ShowMessageBox("The user guide could not be opened (" + path + ").",
                               std::string(common::kAppCaption), common::PromptIcon::Error);
}

} // namespace lx::ui
