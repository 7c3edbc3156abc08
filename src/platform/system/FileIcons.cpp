#include "platform/system/FileIcons.h"

#include "platform/files/FileSystem.h"
#include "platform/pe/IconGroup.h"
#include "platform/system/Win32Text.h"
#include "platform/text/Encoding.h"

namespace lx::platform {

namespace {

// An .ico file larger than this is no icon we show.
constexpr std::size_t kMaxIcoFile = 16u << 20;

std::shared_ptr<pe::HostFileBytes> openFile(std::string_view ansiPath) {
    auto fs = FileSystem::current();
    if (!fs || ansiPath.empty())
        return nullptr;
    DWORD error = 0;
    const auto where = fs->resolve(fromAnsi(std::string(ansiPath).c_str()), error);
    if (!where || !where->exists || where->isDirectory)
        return nullptr;
    auto bytes = std::make_shared<pe::HostFileBytes>(where->hostPath);
    return bytes->isOpen() ? bytes : nullptr;
}

bool hasIcoExtension(std::string_view path) {
    return path.size() >= 4 && text::asciiLower(path.substr(path.size() - 4)) == ".ico";
}

} // namespace

FileIcon fileIcon(std::string_view ansiPath, int size, std::size_t groupIndex) {
    FileIcon out;
    const auto bytes = openFile(ansiPath);
    if (!bytes)
        return out;
    if (hasIcoExtension(ansiPath)) {
        if (bytes->size() > kMaxIcoFile)
            return out;
        const auto data = bytes->bytes(0, static_cast<std::size_t>(bytes->size()));
        if (!data)
            return out;
        out.kind = FileIconKind::IconFile;
        const auto entries = pe::parseIcoFile(*data);
        if (const auto chosen = pe::chooseIconImage(entries, size))
            if (auto one = pe::icoSingleImage(*data, *chosen))
                out.ico = std::move(*one);
        return out;
    }
    const auto image = pe::PeFile::open(bytes);
    if (!image)
        return out;
    out.kind = FileIconKind::PeImage;
    if (auto ico = pe::icoForSize(*image, groupIndex, size))
        out.ico = std::move(*ico);
    return out;
}

bool fileHoldsIcon(std::string_view ansiPath) {
    const auto bytes = openFile(ansiPath);
    if (!bytes)
        return false;
    const auto image = pe::PeFile::open(bytes);
    return image && pe::holdsIcon(*image);
}

} // namespace lx::platform
