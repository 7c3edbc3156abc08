#pragma once
// One problem a section scanner found: a registry value (Kind 0) or a line of a configuration
// file (Kind 2). Plain record; pages read the fields directly.

#include <cstdint>
#include <memory>
#include <string>

namespace lx::common {

inline constexpr std::uint8_t kProblemRegistryValue = 0;
inline constexpr std::uint8_t kProblemConfigLine = 2;

class TNVLXRegProblem {
public:
    TNVLXRegProblem(std::string keyPath, std::string valueName, std::string valueData,
                    std::string relatedKey, std::string filePath, std::uint8_t kind, bool skip,
                    std::uint8_t sectionId, bool wow64View);

    static std::unique_ptr<TNVLXRegProblem> Create(std::string keyPath, std::string valueName,
                                                   std::string valueData, std::string relatedKey,
                                                   std::string filePath, std::uint8_t kind,
                                                   bool skip, std::uint8_t sectionId,
                                                   bool wow64View);

    std::uint8_t Kind = kProblemRegistryValue;
    std::uint8_t SectionId = 0;
    // Registry value: full key path, root name first. Configuration line: the entry name.
    std::string KeyPath;
    // Registry value: the data as read. Configuration line: the path right of "=".
    std::string ValueData;
    // Registry value: the value's name (empty = default value). Configuration line: the
    // line's 0-based index in decimal.
    std::string ValueName;
    // A whole key the repair backs up and deletes instead of KeyPath; mostly empty.
    std::string RelatedKey;
    bool Skip = false;
    // Configuration line: the file it was read from.
    std::string FilePath;
    bool Wow64View = false;
};

} // namespace lx::common
