// GetFileVersionInfoSizeA / GetFileVersionInfoA / VerQueryValueA and the file icons on a small
// machine: files of both machine types, paths through drive letters and WOW64 redirection, and
// files that have no version information.
#include "platform/demo/PeFileWriter.h"
#include "platform/pe/IconGroup.h"
#include "platform/system/FileIcons.h"
#include "platform/system/TestSystem.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/KernelApi.h"
#include "platform/win32/VersionApi.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace lx::platform {
namespace {

using demo::PeFileOptions;
using demo::PeStringTable;

PeFileOptions module(PeFileOptions::Machine machine, const std::string& company,
                     const std::string& version) {
    PeFileOptions o;
    o.machine = machine;
    o.fileVersion[0] = 3;
    o.fileVersion[3] = 9;
    o.tables = {PeStringTable{0x0409, 1200, {{"CompanyName", company}, {"FileVersion", version}}}};
    return o;
}

// What the three calls tell about a file.
struct VersionView {
    DWORD size = 0;
    DWORD error = 0;
    std::string translation;
    std::string company;
    std::string fileVersion;
    DWORD fileVersionMS = 0;
};

VersionView viewOf(const std::string& path) {
    VersionView v;
    DWORD handle = 7;
    v.size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    v.error = GetLastError();
    EXPECT_EQ(handle, 0u);
    if (v.size == 0)
        return v;
    std::vector<char> buffer(v.size);
    EXPECT_TRUE(GetFileVersionInfoA(path.c_str(), 0, v.size, buffer.data()));
    void* p = nullptr;
    UINT len = 0;
    if (VerQueryValueA(buffer.data(), "\\", &p, &len)) {
        EXPECT_EQ(len, sizeof(VS_FIXEDFILEINFO));
        VS_FIXEDFILEINFO fixed;
        std::memcpy(&fixed, p, sizeof fixed);
        EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
        v.fileVersionMS = fixed.dwFileVersionMS;
    }
    if (VerQueryValueA(buffer.data(), "\\VarFileInfo\\Translation", &p, &len) && len >= 4) {
        WORD pair[2];
        std::memcpy(pair, p, 4);
        char text[16];
        std::snprintf(text, sizeof text, "%4.4x%4.4x", pair[0], pair[1]);
        v.translation = text;
    }
    auto str = [&](const char* name) -> std::string {
        const std::string sub = "\\StringFileInfo\\" + v.translation + "\\" + name;
        if (!VerQueryValueA(buffer.data(), sub.c_str(), &p, &len))
            return "<none>";
        EXPECT_EQ(len, std::strlen(static_cast<char*>(p)) + 1);
        return static_cast<char*>(p);
    };
    v.company = str("CompanyName");
    v.fileVersion = str("FileVersion");
    return v;
}

TEST(VersionApi, FilesOfBothMachineTypesAndFilesWithoutVersionInformation) {
    test::TestSystem sys;
    const std::string dll64 =
        demo::peFileBytes(module(PeFileOptions::Machine::Amd64, "Contoso", "3.0.0.9"));
    const std::string exe32 =
        demo::peFileBytes(module(PeFileOptions::Machine::I386, "Фабрика «Юг»", "3.0 β"));
    PeFileOptions bare;
    bare.withVersion = false;
    sys.file("Tools/helper64.dll", dll64);
    sys.file("Tools/старт 32.exe", exe32);
    sys.file("Tools/bare.dll", demo::peFileBytes(bare));
    sys.file("Tools/cut.dll", dll64.substr(0, dll64.size() - 700));
    sys.file("Tools/headers.dll", dll64.substr(0, 0x300));
    sys.file("Tools/readme.txt", "MZ but not a program");
    std::filesystem::create_directories(sys.driveC() / "Tools" / "folder.dll");

    struct Case {
        const char* path;
        DWORD error;
        const char* company;
        const char* version;
    };
    const Case cases[] = {
        {"C:\\Tools\\helper64.dll", 0, "Contoso", "3.0.0.9"},
        {"c:\\TOOLS\\HELPER64.DLL", 0, "Contoso", "3.0.0.9"},
        {"C:\\Tools\\старт 32.exe", 0, "Фабрика «Юг»", "3.0 β"},
        {"C:\\Tools\\bare.dll", ERROR_RESOURCE_TYPE_NOT_FOUND, "", ""},
        {"C:\\Tools\\cut.dll", ERROR_RESOURCE_DATA_NOT_FOUND, "", ""},
        {"C:\\Tools\\headers.dll", ERROR_RESOURCE_TYPE_NOT_FOUND, "", ""},
        {"C:\\Tools\\readme.txt", ERROR_BAD_FORMAT, "", ""},
        {"C:\\Tools\\folder.dll", ERROR_ACCESS_DENIED, "", ""},
        {"C:\\Tools\\gone.dll", ERROR_FILE_NOT_FOUND, "", ""},
        {"C:\\Nowhere\\gone.dll", ERROR_PATH_NOT_FOUND, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const VersionView v = viewOf(c.path);
        EXPECT_EQ(v.error, c.error);
        EXPECT_EQ(v.size != 0, c.error == 0);
        if (c.error != 0)
            continue;
        EXPECT_EQ(v.translation, "040904b0");
        EXPECT_EQ(v.company, c.company);
        EXPECT_EQ(v.fileVersion, c.version);
        EXPECT_EQ(v.fileVersionMS, 0x00030000u);
    }
}

TEST(VersionApi, TextsHandedOutStayValidAndBuffersMustBeLargeEnough) {
    test::TestSystem sys;
    PeFileOptions o;
    o.tables = {PeStringTable{
                    0x0409,
                    1200,
                    {{"CompanyName", "日本語の会社名"}, {"Comments", "🚀🚀🚀"}, {"FileVersion", "1"}}},
                PeStringTable{0x0407, 1252, {{"CompanyName", "Zweite"}}}};
    sys.file("m.dll", demo::peFileBytes(o));
    const DWORD size = GetFileVersionInfoSizeA("C:\\m.dll", nullptr);
    ASSERT_GT(size, 0u);
    std::vector<char> small(size - 1, '\x5A');
    EXPECT_FALSE(GetFileVersionInfoA("C:\\m.dll", 0, size - 1, small.data()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small.front(), '\x5A');

    std::vector<char> buffer(size);
    ASSERT_TRUE(GetFileVersionInfoA("C:\\m.dll", 0, size, buffer.data()));
    void* company = nullptr;
    void* comments = nullptr;
    void* second = nullptr;
    void* translations = nullptr;
    UINT len = 0;
    ASSERT_TRUE(
        VerQueryValueA(buffer.data(), "\\StringFileInfo\\040904B0\\companyname", &company, &len));
    ASSERT_TRUE(
        VerQueryValueA(buffer.data(), "\\StringFileInfo\\040904b0\\Comments", &comments, &len));
    ASSERT_TRUE(
        VerQueryValueA(buffer.data(), "\\StringFileInfo\\040704e4\\CompanyName", &second, &len));
    EXPECT_STREQ(static_cast<char*>(company), "日本語の会社名");
    EXPECT_STREQ(static_cast<char*>(comments), "🚀🚀🚀");
    EXPECT_STREQ(static_cast<char*>(second), "Zweite");
    ASSERT_TRUE(VerQueryValueA(buffer.data(), "\\VarFileInfo\\Translation", &translations, &len));
    EXPECT_EQ(len, 8u);
    EXPECT_FALSE(
        VerQueryValueA(buffer.data(), "\\StringFileInfo\\040904b0\\ProductName", &company, &len));
    std::vector<char> foreign(64, '\0');
    EXPECT_FALSE(VerQueryValueA(foreign.data(), "\\", &company, &len));
}

// A 32-bit process on win64: system32 is SysWOW64 unless redirection is off for the thread.
TEST(VersionApi, PathsFollowWow64FileRedirection) {
    test::TestSystem sys(MachineArch::Win64);
    sys.file("windows/system32/shared.dll",
             demo::peFileBytes(module(PeFileOptions::Machine::Amd64, "Native", "64")));
    sys.file("windows/syswow64/shared.dll",
             demo::peFileBytes(module(PeFileOptions::Machine::I386, "Wow", "32")));
    EXPECT_EQ(viewOf("C:\\windows\\system32\\shared.dll").company, "Wow");
    EXPECT_EQ(viewOf("C:\\windows\\Sysnative\\shared.dll").company, "Native");
    PVOID old = nullptr;
    ASSERT_TRUE(Wow64DisableWow64FsRedirection(&old));
    EXPECT_EQ(viewOf("C:\\windows\\system32\\shared.dll").company, "Native");
    Wow64RevertWow64FsRedirection(old);
}

TEST(FileIcons, PeImagesIconFilesAndOtherFiles) {
    test::TestSystem sys;
    PeFileOptions o;
    o.machine = PeFileOptions::Machine::I386;
    const std::string exe = demo::peFileBytes(o);
    PeFileOptions plain;
    plain.withIcons = false;
    sys.file("app.exe", exe);
    sys.file("plain.dll", demo::peFileBytes(plain));
    sys.file("notes.txt", "hello");
    // An .ico file of both sizes, made from the program's group.
    const auto pe = pe::PeFile::open(std::make_shared<pe::OwnedBytes>(exe));
    ASSERT_TRUE(pe);
    const auto group = pe->data(pe::iconGroups(*pe).front());
    const auto ico = pe::icoFromGroup(*pe, pe::parseIconGroup(*group));
    ASSERT_TRUE(ico);
    sys.file("Icons/app.ICO", *ico);
    sys.file("Icons/broken.ico", ico->substr(0, 10));

    struct Case {
        const char* path;
        FileIconKind kind;
        int width; // 0: no image
    };
    const Case cases[] = {
        {"C:\\app.exe", FileIconKind::PeImage, 16},
        {"C:\\plain.dll", FileIconKind::PeImage, 0},
        {"C:\\Icons\\app.ico", FileIconKind::IconFile, 16},
        {"C:\\Icons\\broken.ico", FileIconKind::IconFile, 0},
        {"C:\\notes.txt", FileIconKind::None, 0},
        {"C:\\missing.exe", FileIconKind::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const FileIcon icon = fileIcon(c.path, 16);
        EXPECT_EQ(icon.kind, c.kind);
        const auto images = pe::parseIcoFile(icon.ico);
        EXPECT_EQ(images.empty() ? 0 : images.front().pixelWidth(), c.width);
        EXPECT_LE(images.size(), 1u);
    }
    EXPECT_EQ(pe::parseIcoFile(fileIcon("C:\\app.exe", 32).ico).front().pixelWidth(), 32);
    EXPECT_TRUE(fileHoldsIcon("C:\\app.exe"));
    EXPECT_FALSE(fileHoldsIcon("C:\\plain.dll"));
    EXPECT_FALSE(fileHoldsIcon("C:\\notes.txt"));
}

} // namespace
} // namespace lx::platform
