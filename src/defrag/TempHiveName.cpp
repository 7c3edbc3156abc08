/*
 * Builds paths for hive copies. It makes sure the application's "temp" folder exists, then draws
 * eight-letter names from the 52 letters with the caller's generator until one names no existing
 * file.
 */
#include "defrag/TempHiveName.h"

#include "Common/SharedAppFolder.h"
#include "platform/system/SystemMessage.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/KernelApi.h"

#include <stdexcept>
#include <string_view>

namespace lx::defrag {

namespace {

constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

bool IsFolder(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

std::string TempHiveFolder() {
    const std::string folder = common::ApplicationFile("temp");
    if (!IsFolder(folder)) {
        common::EnsureApplicationFolder();
        // CreateDirectoryA also fails when the folder appeared meanwhile, so the folder is checked
        // again and only a folder that is still missing throws.
        if (!CreateDirectoryA(folder.c_str(), nullptr) && !IsFolder(folder))
            throw std::runtime_error("Cannot create the folder " + folder + ": " +
                                     platform::systemMessage(static_cast<LONG>(GetLastError())));
    }
    return folder + "\\";
}

std::string NewTempHiveName(std::mt19937& random) {
    const std::string folder = TempHiveFolder();
    // Indices 0 to 51, one per letter in kLetters.
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    for (;;) {
        std::string name = folder;
        for (int i = 0; i < 8; ++i)
            name += kLetters[pick(random)];
        // Retries until a name is free; with 52^8 possible names a second try is rare.
        if (GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES)
            return name;
    }
}

} // namespace lx::defrag
