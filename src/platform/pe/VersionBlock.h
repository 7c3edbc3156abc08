#pragma once
// Queries on a version-information block (VS_VERSIONINFO, the RT_VERSION resource of a PE
// file): a tree of nodes, each a length, a value length, a type (0 binary, 1 text), a UTF-16 key,
// a value and child nodes, every part aligned to 4 bytes from the block's start.
//
// A query path names child keys separated by backslashes ("\StringFileInfo\040904b0\FileVersion");
// keys compare case-insensitively (ASCII); "\" alone is the root's value, the fixed file
// information. Lengths are checked against the enclosing node, so a damaged block answers
// "not found", never out-of-range data.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx::platform::pe {

// The value a path names: where it lies in the block and how long it is. For text, `length`
// counts bytes up to (not including) the first zero unit, `valueLength` the units the node
// declares; for binary both count bytes.
struct VersionValue {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::uint16_t valueLength = 0;
    bool isText = false;
};

inline constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
inline constexpr std::size_t kFixedFileInfoSize = 52;

struct FixedFileInfo {
    std::uint32_t signature = 0;
    std::uint32_t structVersion = 0;
    std::uint32_t fileVersionMS = 0;
    std::uint32_t fileVersionLS = 0;
    std::uint32_t productVersionMS = 0;
    std::uint32_t productVersionLS = 0;
    std::uint32_t fileFlagsMask = 0;
    std::uint32_t fileFlags = 0;
    std::uint32_t fileOS = 0;
    std::uint32_t fileType = 0;
    std::uint32_t fileSubtype = 0;
    std::uint32_t fileDateMS = 0;
    std::uint32_t fileDateLS = 0;
};

// The block's own length (its first node's), or 0 when the bytes do not start a block.
std::size_t versionBlockLength(std::string_view block);

std::optional<VersionValue> queryVersionValue(std::string_view block, std::u16string_view path);

// Convenience readers over queryVersionValue.
std::optional<FixedFileInfo> fixedFileInfo(std::string_view block);
// The "\VarFileInfo\Translation" pairs, each language in the low and code page in the high 16
// bits (the order they have in the block).
std::vector<std::uint32_t> versionTranslations(std::string_view block);
// "\StringFileInfo\<translation>\<name>" with the translation written "%04x%04x".
std::optional<std::u16string> versionString(std::string_view block, std::uint32_t translation,
                                            std::u16string_view name);
std::string translationText(std::uint32_t translation);

} // namespace lx::platform::pe
