// Opt-in: the readers on PE files Wine made. Wine's own modules are read when Wine is installed;
// a prefix's system32 and syswow64 through the version calls when LUMIVEX_WINE_PREFIX names one
// (made by `wineboot -i`). Skipped otherwise.
#include "platform/files/FileSystem.h"
#include "platform/pe/IconGroup.h"
#include "platform/pe/PeFile.h"
#include "platform/pe/VersionBlock.h"
#include "platform/system/FileIcons.h"
#include "platform/system/HostProcess.h"
#include "platform/text/Encoding.h"
#include "platform/win32/VersionApi.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace lx::platform {
namespace {

namespace fs = std::filesystem;

// The folders of Wine's PE modules for one architecture ("x86_64-windows", "i386-windows").
std::vector<fs::path> wineModuleFolders(const std::string& arch) {
    std::vector<fs::path> out;
    const auto wine = findHostProgram("wine");
    if (!wine)
        return out;
    std::error_code ec;
    const fs::path install = fs::canonical(*wine, ec).parent_path().parent_path();
    for (const char* lib :
         {"lib/wine", "lib64/wine", "lib/x86_64-linux-gnu/wine", "lib/i386-linux-gnu/wine"}) {
        const fs::path dir = install / lib / arch;
        if (fs::is_directory(dir, ec))
            out.push_back(dir);
    }
    return out;
}

std::vector<fs::path> peFilesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string ext = text::asciiLower(it->path().extension().string());
        if ((ext == ".dll" || ext == ".exe") && it->is_regular_file(ec))
            out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Whether the file's bytes hold the key of a version block ("VS_VERSION_INFO" in UTF-16): an
// independent count of the files that carry one.
bool mentionsVersionInfo(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str().find(text::utf16ToBytes(u"VS_VERSION_INFO")) != std::string::npos;
}

struct Tally {
    std::size_t files = 0;
    std::size_t mentions = 0;
    std::size_t versions = 0;
    std::size_t icons = 0;
};

void readOne(const fs::path& file, std::uint16_t machine, Tally& t) {
    SCOPED_TRACE(file.string());
    ++t.files;
    t.mentions += mentionsVersionInfo(file);
    const auto pe = pe::PeFile::open(std::make_shared<pe::HostFileBytes>(file.string()));
    ASSERT_TRUE(pe) << "not read as a PE image";
    EXPECT_EQ(pe->machine(), machine);
    const auto versions = pe->resources(pe::kRtVersion, true);
    if (!versions.empty()) {
        const auto block = pe->data(versions.front());
        ASSERT_TRUE(block);
        const auto fixed = pe::fixedFileInfo(*block);
        ASSERT_TRUE(fixed);
        EXPECT_EQ(fixed->signature, pe::kFixedFileInfoSignature);
        const auto translations = pe::versionTranslations(*block);
        ASSERT_FALSE(translations.empty());
        EXPECT_TRUE(pe::versionString(*block, translations.front(), u"FileVersion"));
        ++t.versions;
    }
    if (pe::holdsIcon(*pe)) {
        ++t.icons;
        for (int size : {16, 32}) {
            const auto ico = pe::icoForSize(*pe, 0, size);
            ASSERT_TRUE(ico);
            EXPECT_EQ(pe::parseIcoFile(*ico).size(), 1u);
        }
    }
}

Tally readAll(const fs::path& dir, std::uint16_t machine) {
    Tally t;
    for (const fs::path& file : peFilesIn(dir))
        readOne(file, machine, t);
    return t;
}

TEST(WineFiles, VersionBlocksAndIconsOfWinesOwnModules) {
    const auto amd64 = wineModuleFolders("x86_64-windows");
    const auto i386 = wineModuleFolders("i386-windows");
    if (amd64.empty() && i386.empty())
        GTEST_SKIP() << "Wine is not installed";
    for (const auto& [dirs, machine] :
         {std::pair{amd64, pe::kMachineAmd64}, std::pair{i386, pe::kMachineI386}}) {
        for (const fs::path& dir : dirs) {
            SCOPED_TRACE(dir.string());
            const Tally t = readAll(dir, machine);
            std::cout << dir << ": " << t.files << " files, " << t.versions << " with version, "
                      << t.icons << " with icons\n";
            EXPECT_EQ(t.versions, t.mentions);
            if (machine == pe::kMachineAmd64 && t.files > 100) {
                EXPECT_GT(t.versions, 50u);
                EXPECT_GT(t.icons, 5u);
            }
        }
    }
}

TEST(WineFiles, VersionCallsOnAPrefixsSystemFolders) {
    const char* prefix = std::getenv("LUMIVEX_WINE_PREFIX");
    if (!prefix)
        GTEST_SKIP() << "set LUMIVEX_WINE_PREFIX to a Wine prefix made by wineboot to run";
    const fs::path root(prefix);
    const bool win64 = fs::is_directory(root / "drive_c/windows/syswow64") &&
                       !peFilesIn(root / "drive_c/windows/syswow64").empty();
    auto files =
        std::make_shared<FileSystem>(root, win64 ? MachineArch::Win64 : MachineArch::Win32);
    FileSystem::setCurrent(files);
    // system32 as the 32-bit process sees it (SysWOW64 on win64), then the native one.
    for (const char* folder : {"system32", "sysnative"}) {
        if (!win64 && std::string(folder) == "sysnative")
            continue;
        const auto host = files->toHost(std::string("C:\\windows\\") + folder);
        ASSERT_TRUE(host) << folder;
        std::size_t withVersion = 0, mentions = 0, withIcon = 0;
        for (const fs::path& file : peFilesIn(*host)) {
            const std::string path =
                std::string("C:\\windows\\") + folder + "\\" + file.filename().string();
            SCOPED_TRACE(path);
            mentions += mentionsVersionInfo(file);
            const DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
            withIcon += fileHoldsIcon(path);
            if (size == 0)
                continue;
            ++withVersion;
            std::vector<char> buffer(size);
            ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, buffer.data()));
            void* p = nullptr;
            UINT len = 0;
            ASSERT_TRUE(VerQueryValueA(buffer.data(), "\\", &p, &len));
            EXPECT_EQ(len, 52u);
            ASSERT_TRUE(VerQueryValueA(buffer.data(), "\\VarFileInfo\\Translation", &p, &len));
            ASSERT_GE(len, 4u);
        }
        std::cout << folder << ": " << withVersion << " with version, " << withIcon
                  << " with icons\n";
        EXPECT_EQ(withVersion, mentions) << folder;
        EXPECT_GT(withVersion, 0u) << folder;
    }
    FileSystem::setCurrent(nullptr);
}

} // namespace
} // namespace lx::platform
