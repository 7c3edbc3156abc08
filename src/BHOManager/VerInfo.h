#pragma once
// TNVLXVerInfo: the version resource of a file, read with the version-information calls.

#include "platform/win32/VersionApi.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace lx::bho {

// "Can't load version information", "Can't read fixed file information", "Fixed file
// information record wrong size".
class EVerInfoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TNVLXVerInfo {
public:
    // Reads the block when the file has one; throws EVerInfoError when a block it has cannot be
    // read.
    explicit TNVLXVerInfo(const std::string& FileName);

    bool HasVersionInfo() const { return hasVersionInfo_; }
    const VS_FIXEDFILEINFO& FixedFileInfo() const { return fixed_; }
    int TranslationCount() const { return static_cast<int>(translations_.size()); }
    // Language and code page as "%4.4x%4.4x"; empty for an index out of range.
    std::string TranslationString(int index) const;
    // \StringFileInfo\<translation>\<name>, or empty when absent.
    std::string StringValue(const std::string& translation, const std::string& name) const;

private:
    bool hasVersionInfo_ = false;
    // VerQueryValueA writes its texts into the block's free part.
    mutable std::vector<char> block_;
    VS_FIXEDFILEINFO fixed_{};
    std::vector<DWORD> translations_; // language low, code page high
};

} // namespace lx::bho
