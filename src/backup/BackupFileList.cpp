#include "backup/BackupFileList.h"

#include "backup/WinPathText.h"
#include "platform/text/Encoding.h"
#include "platform/win32/FileApi.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_set>

namespace lx::backup {

namespace {

std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

// Every entry FindFirstFileA / FindNextFileA give for the pattern.
void findAll(const std::string& pattern,
             const std::function<void(const WIN32_FIND_DATAA&)>& visit) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        visit(data);
    } while (FindNextFileA(search, &data));
    FindClose(search);
}

class Expander {
public:
    Expander(std::string archive, bool incremental)
        : archive_(std::move(archive)), incremental_(incremental) {}

    void expand(const std::string& specification) {
        std::string spec = text::asciiLower(specification);
        const auto recurse = spec.find("/s");
        if (recurse != std::string::npos)
            spec = trimmed(std::string_view(spec).substr(0, recurse));
        const std::string folder = ExtractFilePath(spec);
        const std::string filePart = ExtractFileName(spec);
        if (recurse != std::string::npos) {
            std::vector<std::string> subFolders;
            findAll(folder + "*", [&](const WIN32_FIND_DATAA& d) {
                const std::string_view name = d.cFileName;
                if ((d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != "..")
                    subFolders.emplace_back(name);
            });
            for (const std::string& sub : subFolders)
                expand(folder + sub + "\\" + filePart + " /s");
        }
        findAll(spec, [&](const WIN32_FIND_DATAA& d) {
            if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                return;
            if (incremental_ && !(d.dwFileAttributes & FILE_ATTRIBUTE_ARCHIVE))
                return;
            std::string path = text::asciiLower(FullWindowsPath(folder + d.cFileName));
            if (path == archive_ || !seen_.insert(path).second)
                return;
            files_.push_back(std::move(path));
        });
    }

    std::vector<std::string> take() { return std::move(files_); }

private:
    std::string archive_;
    bool incremental_;
    std::unordered_set<std::string> seen_;
    std::vector<std::string> files_;
};

} // namespace

std::string FullWindowsPath(const std::string& path) {
    char buffer[MAX_PATH * 4];
    const DWORD n = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
    if (n == 0 || n >= sizeof buffer)
        return path;
    return std::string(buffer, n);
}

std::vector<std::string> ExpandBackupFileList(const std::vector<std::string>& specifications,
                                              const std::string& archivePath, bool incremental) {
    Expander expander(archivePath.empty() ? std::string()
                                          : text::asciiLower(FullWindowsPath(archivePath)),
                      incremental);
    for (const std::string& spec : specifications)
        expander.expand(spec);
    return expander.take();
}

} // namespace lx::backup
