/*
 * Reads a file's whole version block once in the constructor, copying the fixed-size record and
 * the list of translations. StringValue then queries the string table of the translation the
 * caller names.
 */
#include "BHOManager/VerInfo.h"

#include <cstdio>
#include <cstring>

namespace lx::bho {

TNVLXVerInfo::TNVLXVerInfo(const std::string& FileName) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(FileName.c_str(), &handle);
    // A size of 0 means the file has no version block: HasVersionInfo stays false and nothing is
    // thrown.
    if (size == 0)
        return;
    block_.assign(size, '\0');
    if (!GetFileVersionInfoA(FileName.c_str(), handle, size, block_.data()))
        throw EVerInfoError("Can't load version information");
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block_.data(), "\\", &value, &length))
        throw EVerInfoError("Can't read fixed file information");
    if (length != sizeof(VS_FIXEDFILEINFO))
        throw EVerInfoError("Fixed file information record wrong size");
    std::memcpy(&fixed_, value, sizeof fixed_);
    hasVersionInfo_ = true;
    // The translation array is made of 4-byte entries, each a language word then a code-page word;
    // a trailing partial entry is ignored. memcpy avoids an unaligned read.
    if (VerQueryValueA(block_.data(), "\\VarFileInfo\\Translation", &value, &length))
        for (UINT at = 0; at + 4 <= length; at += 4) {
            DWORD pair = 0;
            std::memcpy(&pair, static_cast<const char*>(value) + at, 4);
            translations_.push_back(pair);
        }
}

std::string TNVLXVerInfo::TranslationString(int index) const {
    if (index < 0 || index >= TranslationCount())
        return {};
    const DWORD pair = translations_[static_cast<std::size_t>(index)];
    char text[16];
    // The language comes first, then the code page, each as four hex digits. For example, pair
    // 0x04B00409 gives "040904b0".
    std::snprintf(text, sizeof text, "%4.4x%4.4x", static_cast<unsigned>(pair & 0xFFFF),
                  static_cast<unsigned>(pair >> 16));
    return text;
}

std::string TNVLXVerInfo::StringValue(const std::string& translation,
                                      const std::string& name) const {
    // Without a block, block_ is empty and there is nothing to query.
    if (!hasVersionInfo_)
        return {};
    const std::string path = "\\StringFileInfo\\" + translation + "\\" + name;
    void* value = nullptr;
    UINT length = 0;
    // A missing or zero-length entry reads as empty. A found value is taken as null-terminated
    // text.
    if (!VerQueryValueA(block_.data(), path.c_str(), &value, &length) || length == 0)
        return {};
    return std::string(static_cast<const char*>(value));
}

} // namespace lx::bho
