#include "backup/WinPathText.h"

namespace lx::backup {

namespace {

std::size_t afterLastSeparator(std::string_view path) {
    const auto cut = path.find_last_of("\\/:");
    return cut == std::string_view::npos ? 0 : cut + 1;
}

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Windows drops trailing dots and spaces, so any component made of them alone ("..", ". .",
// "...") may climb; "." alone is no use in a stored full path either.
bool isDotsOnly(std::string_view component) {
    return !component.empty() && component.find_first_not_of(". ") == std::string_view::npos &&
           component.find('.') != std::string_view::npos;
}

} // namespace

std::string ExtractFilePath(std::string_view path) {
    return std::string(path.substr(0, afterLastSeparator(path)));
}

std::string ExtractFileName(std::string_view path) {
    return std::string(path.substr(afterLastSeparator(path)));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    const std::size_t nameStart = afterLastSeparator(path);
    const auto dot = path.rfind('.');
    const std::size_t cut = dot != std::string_view::npos && dot >= nameStart ? dot : path.size();
    return std::string(path.substr(0, cut)) + std::string(ext);
}

bool IsSafeAbsoluteDrivePath(std::string_view path) {
    if (path.size() < 3 || !isAsciiLetter(path[0]) || path[1] != ':' ||
        (path[2] != '\\' && path[2] != '/'))
        return false;
    std::size_t start = 3;
    while (start <= path.size()) {
        auto end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = path.size();
        if (isDotsOnly(path.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return path.find('\0') == std::string_view::npos && path.find(':', 2) == std::string_view::npos;
}

} // namespace lx::backup
