#include "platform/system/TestSystem.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/KernelApi.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lx::platform::test {
namespace {

std::vector<std::string> listAll(const char* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(pattern, &data);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do
        names.emplace_back(data.cFileName);
    while (FindNextFileA(h, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
}

TEST(FileCalls, CreateWriteReadAndDispositions) {
    TestSystem sys;
    HANDLE h = CreateFileA("C:\\new.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(h, "hello world", 11, &written, nullptr));
    EXPECT_EQ(written, 11u);
    EXPECT_EQ(GetFileSize(h, nullptr), 11u);
    CloseHandle(h);
    EXPECT_TRUE(PathFileExistsA("C:\\NEW.TXT"));

    EXPECT_EQ(CreateFileA("C:\\new.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(CreateFileA("C:\\none.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(CreateFileA("C:\\nodir\\x.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    h = CreateFileA("c:\\New.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    char buffer[32] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "hello world");
    EXPECT_FALSE(WriteFile(h, "x", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
    ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "world");
    // A reader that shares reading only: a second writer is refused, a second reader is not.
    EXPECT_EQ(CreateFileA("C:\\new.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    HANDLE h2 = CreateFileA("C:\\new.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
    EXPECT_NE(h2, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileA("C:\\new.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(h2);
    CloseHandle(h);
    EXPECT_TRUE(DeleteFileA("C:\\new.txt"));
    EXPECT_FALSE(PathFileExistsA("C:\\new.txt"));
}

TEST(FileCalls, ReadOnlyFilesAndFolders) {
    TestSystem sys;
    sys.file("ro.txt");
    ASSERT_TRUE(SetFileAttributesA("C:\\ro.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesA("C:\\ro.txt"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(CreateFileA("C:\\ro.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(CreateFileA("C:\\windows", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    HANDLE dir = CreateFileA("C:\\windows", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    EXPECT_NE(dir, INVALID_HANDLE_VALUE);
    CloseHandle(dir);
    EXPECT_EQ(GetFileAttributesA("C:\\missing\\x"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(FileCalls, SearchesAndFolderCalls) {
    TestSystem sys;
    sys.file("Logs/a.txt");
    sys.file("Logs/b.log");
    ASSERT_TRUE(CreateDirectoryA("C:\\Logs\\Old", nullptr));
    EXPECT_FALSE(CreateDirectoryA("C:\\Logs\\Old", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(listAll("C:\\Logs\\*.*"),
              (std::vector<std::string>{".", "..", "a.txt", "b.log", "Old"}));
    EXPECT_EQ(listAll("C:\\Logs\\*.txt"), (std::vector<std::string>{"a.txt"}));
    WIN32_FIND_DATAA data;
    EXPECT_EQ(FindFirstFileA("C:\\Logs\\*.doc", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(RemoveDirectoryA("C:\\Logs"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    ASSERT_TRUE(MoveFileA("C:\\Logs\\a.txt", "C:\\Logs\\Old\\a.txt"));
    ASSERT_TRUE(CopyFileA("C:\\Logs\\Old\\a.txt", "C:\\Logs\\copy.txt", TRUE));
    EXPECT_FALSE(CopyFileA("C:\\Logs\\Old\\a.txt", "C:\\Logs\\copy.txt", TRUE));
    EXPECT_EQ(listAll("C:\\Logs\\*"),
              (std::vector<std::string>{".", "..", "b.log", "copy.txt", "Old"}));

    char path[MAX_PATH];
    sys.file("Program Files/Some Vendor/tool.exe");
    ASSERT_GT(GetShortPathNameA("C:\\Program Files\\Some Vendor\\tool.exe", path, MAX_PATH), 0u);
    EXPECT_STREQ(path, "C:\\PROGRA~1\\SOMEVE~1\\tool.exe");
    ASSERT_GT(GetLongPathNameA("c:\\progra~1\\someve~1\\TOOL.EXE", path, MAX_PATH), 0u);
    EXPECT_STREQ(path, "C:\\Program Files\\Some Vendor\\tool.exe");
    LPSTR part = nullptr;
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\Logs"));
    EXPECT_EQ(GetFullPathNameA("..\\x\\.\\y.txt", MAX_PATH, path, &part), 10u);
    EXPECT_STREQ(path, "C:\\x\\y.txt");
    EXPECT_STREQ(part, "y.txt");

    char temp[MAX_PATH];
    const UINT n = GetTempFileNameA("C:\\Logs", "LXS", 0, temp);
    ASSERT_NE(n, 0u);
    EXPECT_TRUE(PathFileExistsA(temp));
    EXPECT_EQ(std::string(temp).substr(0, 11), "C:\\Logs\\LXS");
    EXPECT_EQ(GetTempFileNameA("C:\\NoSuchDir", "LXS", 0, temp), 0u);
}

TEST(FileCalls, FileTimesAndDosDates) {
    TestSystem sys;
    HANDLE h = CreateFileA("C:\\t.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                           nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME written;
    ASSERT_TRUE(DosDateTimeToFileTime((42 << 9) | (7 << 5) | 4, (13 << 11) | (37 << 5) | 10,
                                      &written)); // 2022-07-04 13:37:20
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &written));
    FILETIME back;
    ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &back));
    EXPECT_EQ(CompareFileTime(&written, &back), 0);
    WORD date = 0, time = 0;
    ASSERT_TRUE(FileTimeToDosDateTime(&back, &date, &time));
    EXPECT_EQ(date, (42 << 9) | (7 << 5) | 4);
    EXPECT_EQ(time, (13 << 11) | (37 << 5) | 10);
    SYSTEMTIME st;
    ASSERT_TRUE(FileTimeToSystemTime(&back, &st));
    EXPECT_EQ(st.wYear, 2022);
    EXPECT_EQ(st.wDayOfWeek, 1); // a Monday
    CloseHandle(h);
}

TEST(Drives, DriveCalls) {
    TestSystem sys;
    std::filesystem::create_symlink("/", sys.root() / "dosdevices" / "z:");
    char buffer[64];
    EXPECT_EQ(GetLogicalDriveStringsA(sizeof buffer, buffer), 8u);
    EXPECT_EQ(std::string(buffer, 9), std::string("C:\\\0Z:\\\0\0", 9));
    EXPECT_EQ(GetLogicalDriveStringsA(4, buffer), 9u);
    EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 25));
    EXPECT_EQ(GetDriveTypeA("C:\\"), DRIVE_FIXED);
    EXPECT_EQ(GetDriveTypeA("Q:\\"), DRIVE_NO_ROOT_DIR);
    sys.setString(HKEY_LOCAL_MACHINE, "Software\\Wine\\Drives", "z:", "network");
    EXPECT_EQ(GetDriveTypeA("Z:\\"), DRIVE_REMOTE);

    std::ofstream(sys.driveC() / ".windows-label") << "SYSTEM\n";
    std::ofstream(sys.driveC() / ".windows-serial") << "1234abcd\n";
    char label[32], fsName[16];
    DWORD serial = 0;
    ASSERT_TRUE(GetVolumeInformationA("C:\\", label, sizeof label, &serial, nullptr, nullptr,
                                      fsName, sizeof fsName));
    EXPECT_STREQ(label, "SYSTEM");
    EXPECT_EQ(serial, 0x1234abcdu);
    EXPECT_STREQ(fsName, "NTFS");
    EXPECT_FALSE(
        GetVolumeInformationA("Q:\\", label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0));

    ULARGE_INTEGER freeBytes{}, total{};
    ASSERT_TRUE(GetDiskFreeSpaceExA("C:\\windows", &freeBytes, &total, nullptr));
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_LE(freeBytes.QuadPart, total.QuadPart);

    EXPECT_EQ(QueryDosDeviceA(nullptr, buffer, sizeof buffer), 7u);
    EXPECT_EQ(std::string(buffer, 7), std::string("C:\0Z:\0\0", 7));
    ASSERT_GT(QueryDosDeviceA("C:", buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "\\Device\\HarddiskVolume1");
    EXPECT_EQ(QueryDosDeviceA("Q:", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Redirection, Wow64SwitchCalls) {
    {
        TestSystem sys(MachineArch::Win64);
        sys.file("windows/system32/only64.dll");
        EXPECT_FALSE(PathFileExistsA("C:\\windows\\system32\\only64.dll"));
        PVOID old = nullptr;
        ASSERT_TRUE(Wow64DisableWow64FsRedirection(&old));
        EXPECT_TRUE(PathFileExistsA("C:\\windows\\system32\\only64.dll"));
        ASSERT_TRUE(Wow64RevertWow64FsRedirection(old));
        EXPECT_FALSE(PathFileExistsA("C:\\windows\\system32\\only64.dll"));
        EXPECT_TRUE(PathFileExistsA("C:\\windows\\Sysnative\\only64.dll"));
    }
    {
        TestSystem sys(MachineArch::Win32);
        PVOID old = nullptr;
        EXPECT_FALSE(Wow64DisableWow64FsRedirection(&old));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
    }
}

} // namespace
} // namespace lx::platform::test
