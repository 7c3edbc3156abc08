#pragma once
// Icons of files on the machine's drives, as .ico file bytes any icon loader reads: the shell's
// part of file icons and icon resources. Paths are Windows paths in the ANSI code page, resolved
// like the file calls. Damaged files give no icon.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lx::platform {

enum class FileIconKind {
    None,     // no such file, or neither a PE image nor an .ico file
    PeImage,  // an EXE/DLL (any extension) read as data
    IconFile, // an .ico file
};

struct FileIcon {
    FileIconKind kind = FileIconKind::None;
    std::string ico; // .ico bytes holding one image; empty when the file holds none
};

// The image of `size` pixels (chosen as in pe/IconGroup.h) from icon group `groupIndex` of a PE
// file (directory order), or from an .ico file (by its ".ico" extension; groupIndex unused).
FileIcon fileIcon(std::string_view ansiPath, int size, std::size_t groupIndex = 0);

// Whether the file is a PE image holding at least one icon.
bool fileHoldsIcon(std::string_view ansiPath);

} // namespace lx::platform
