// The uninstaller page on a machine with 500 installed programs, timed (run by hand, never by
// ctest): building the list (goal: under 0.3 s), filling in every size and icon on the page's
// info thread (goal: under 2 s), and the longest stretch the event loop was kept from running
// meanwhile (the window must not freeze).
//
//   uninstall_timing [--programs N] [--machine DIR]

#include "Common/ScriptedPromptService.h"
#include "manager/ui/UninstallFrame.h"
#include "platform/demo/PeFileWriter.h"
#include "platform/machine/Machine.h"
#include "platform/win32/RegistryApi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Stores the string as REG_SZ with a length of size + 1, so the terminating NUL is written along
// with the text.
void setText(HKEY key, const char* name, const std::string& value) {
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
}

// Parent folders are created first so that nested paths such as res/app.ico can be written; the
// temporary stream is flushed and closed at the end of the statement.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Programs in both Program Files folders, a third with a size in the registry, the rest
// measured; icons from .ico files, program files and nothing at all.
void fill(const fs::path& dir, int programs) {
    // One executable image is built here and reused for every unins000.exe and app.exe, rather
    // than being rebuilt for each of the programs.
    lx::platform::demo::PeFileOptions pe;
    pe.dll = false;
    const std::string exe = lx::platform::demo::peFileBytes(pe);
    for (int i = 0; i < programs; ++i) {
        const std::string name = "Program " + std::to_string(1000 + i);
        // Even indexes go to Program Files (x86) and odd ones to Program Files; for example i = 3
        // gives "Program 1003" under C:\Program Files.
        const bool x86 = i % 2 == 0;
        const std::string pf = x86 ? "Program Files (x86)" : "Program Files";
        const fs::path host = dir / "drive_c" / pf / name;
        const std::string win = "C:\\" + pf + "\\" + name;
        HKEY key = nullptr;
        // Each entry is key P<i>; only the non-x86 programs ask for the 64-bit view, while the x86
        // ones are written in the default view.
        RegCreateKeyExA(
            HKEY_LOCAL_MACHINE,
            ("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\P" + std::to_string(i))
                .c_str(),
            0, nullptr, 0, KEY_ALL_ACCESS | (x86 ? 0 : KEY_WOW64_64KEY), nullptr, &key, nullptr);
        setText(key, "DisplayName", name);
        setText(key, "Publisher", "Bench Software");
        setText(key, "DisplayVersion", "1." + std::to_string(i));
        setText(key, "InstallDate", "20240101");
        setText(key, "UninstallString", "\"" + win + "\\unins000.exe\" /S");
        // Every third program (i = 0, 3, 6, …) gets a 4-byte DWORD EstimatedSize of 1000 + i; for
        // example i = 3 stores 1003.
        if (i % 3 == 0) {
            const DWORD kb = 1000 + i;
            RegSetValueExA(key, "EstimatedSize", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&kb),
                           4);
        }
        // Programs with i % 4 == 3 (3, 7, 11, …) get no InstallLocation, so the page has only the
        // uninstall string to go on for them.
        if (i % 4 != 3)
            setText(key, "InstallLocation", win);
        RegCloseKey(key);
        writeFile(host / "unins000.exe", exe);
        // Eight data files of 4096 to 4103 bytes give every program folder some content to
        // measure.
        for (int f = 0; f < 8; ++f)
            writeFile(host / ("data" + std::to_string(f) + ".bin"), std::string(4096 + f, 'd'));
        // i % 3 == 1 gets an executable app.exe, i % 3 == 2 gets a res/app.ico holding plain text
        // rather than icon data, and i % 3 == 0 gets neither.
        if (i % 3 == 1)
            writeFile(host / "app.exe", exe);
        else if (i % 3 == 2)
            writeFile(host / "res" / "app.ico", exe.substr(0, 0) + "not an icon");
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int programs = 500;
    fs::path dir;
    // Arguments are taken in pairs, and an unpaired last argument is ignored; a non-numeric
    // --programs count becomes 0 through atoi.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--programs") == 0)
            programs = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--machine") == 0)
            dir = argv[i + 1];
    }
    // A folder is made, filled and finally removed only when no --machine was given; a given
    // folder is used as it is and kept.
    const bool own = dir.empty();
    if (own)
        dir =
            fs::temp_directory_path() / ("lumivex-uninstall-timing-" + std::to_string(::getpid()));
    std::string error;
    // A new machine is created only if the folder does not already hold one.
    if (!lx::platform::Machine::isMachine(dir) &&
        !lx::platform::Machine::create(dir, lx::platform::MachineArch::Win64, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    auto machine = lx::platform::Machine::open(dir, lx::platform::MachineOptions{}, error);
    if (!machine) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    lx::common::ScopedPrompts prompts(std::make_shared<lx::common::ScriptedPromptService>());
    if (own)
        fill(dir, programs);

    lx::manager::ui::TframeUninstall page;
    page.resize(1000, 700);
    // The wait below lets the startup timer build the first list and the info thread finish, so
    // each timed run starts from a settled page.
    page.show();
    // The first list, as the page's timer builds it.
    while (page.tmStartup->isActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (page.InfoRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    // Each run rebuilds the list from scratch, and the same beat measurement is repeated three
    // times.
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        page.BuildList();
        // listMs covers BuildList alone, which runs on this thread before the beat timer starts.
        const qint64 listMs = clock.elapsed();
        // The beat below fires about every 5 ms; any gap far above that between two firings is
        // time the event loop spent blocked while the info thread filled in sizes and icons.
        qint64 longestGap = 0, last = clock.elapsed();
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longestGap = std::max(longestGap, now - last);
            last = now;
        });
        beat.start(5);
        while (page.InfoRunning())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // infoMs is the time from the end of BuildList until the info thread reports it is no
        // longer running.
        const qint64 infoMs = clock.elapsed() - listMs;
        std::printf("run %d: %zu programs listed in %lld ms (goal < 300); sizes and icons in "
                    "%lld ms (goal < 2000); longest event-loop stall %lld ms; %zu pictures\n",
                    run + 1, page.Rows().size(), static_cast<long long>(listMs),
                    static_cast<long long>(infoMs), static_cast<long long>(longestGap),
                    page.Images().size() - 2);
    }
    // The machine is released before its folder is deleted.
    machine.reset();
    if (own) {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    return 0;
}
