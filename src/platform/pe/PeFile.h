#pragma once
// The resources of a PE image (EXE or DLL, 32-bit PE32 or 64-bit PE32+), read the way a program
// that maps the file as data sees them: DOS header, NT headers, section table, then the three
// levels of the resource directory (type, name, language).
//
// Every offset and size read from the file is checked against the file and against fixed limits
// before use; the directory is walked at its three fixed levels only, so malformed or truncated
// files give fewer resources (or none), never a fault or an endless walk.

#include "platform/pe/ByteSource.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lx::platform::pe {

// Resource types used here.
inline constexpr std::uint16_t kRtIcon = 3;
inline constexpr std::uint16_t kRtGroupIcon = 14;
inline constexpr std::uint16_t kRtVersion = 16;

inline constexpr std::uint16_t kMachineI386 = 0x014C;
inline constexpr std::uint16_t kMachineAmd64 = 0x8664;

// Limits: the loader refuses more than 96 sections; no resource we read is larger than 16 MB;
// no directory level of a real file comes near 4096 entries.
inline constexpr std::size_t kMaxSections = 96;
inline constexpr std::uint32_t kMaxResourceSize = 16u << 20;
inline constexpr std::size_t kMaxDirectoryEntries = 4096;
// At most this many resources of one type are listed (a few thousand icons in the largest
// system libraries).
inline constexpr std::size_t kMaxResources = 65536;

// A resource name or type: a 16-bit id, or a name.
struct ResourceName {
    bool isId = true;
    std::uint16_t id = 0;
    std::u16string name;

    static ResourceName fromId(std::uint16_t id) { return ResourceName{true, id, {}}; }
    bool operator==(const ResourceName&) const = default;
};

struct ResourceEntry {
    ResourceName type;
    ResourceName name;
    std::uint16_t language = 0;
    std::uint32_t dataRva = 0;
    std::uint32_t size = 0;
};

class PeFile {
public:
    // Nothing when the bytes are not a PE image with a PE32 or PE32+ optional header.
    static std::optional<PeFile> open(std::shared_ptr<const ByteSource> bytes);

    std::uint16_t machine() const { return machine_; }
    bool isPe32Plus() const { return pe32Plus_; }
    bool hasResources() const { return resourceRva_ != 0; }

    // Every resource of the type, in directory order (names, then languages); the first
    // language of each name only when `firstLanguageOnly`.
    std::vector<ResourceEntry> resources(std::uint16_t type, bool firstLanguageOnly = false) const;
    // The first language of the named resource.
    std::optional<ResourceEntry> find(std::uint16_t type, const ResourceName& name) const;
    // The resource's bytes; nothing when they lie outside the file or exceed `maxSize`.
    std::optional<std::string> data(const ResourceEntry& entry,
                                    std::uint32_t maxSize = kMaxResourceSize) const;

private:
    struct Section {
        std::uint32_t virtualAddress = 0;
        std::uint32_t virtualSize = 0;
        std::uint32_t rawSize = 0;
        std::uint32_t rawOffset = 0;
    };
    struct DirEntry {
        ResourceName name;
        bool isDirectory = false;
        std::uint32_t offset = 0; // from the resource root
    };

    PeFile() = default;
    // File offset of `length` bytes at `rva`, all inside one section (or the headers).
    std::optional<std::uint64_t> offsetOf(std::uint32_t rva, std::uint32_t length) const;
    bool readRva(std::uint32_t rva, std::size_t length, void* out) const;
    std::optional<std::string> bytesAt(std::uint64_t rva, std::size_t length) const;
    // The entries of the directory at `offset` from the resource root.
    std::vector<DirEntry> directory(std::uint32_t offset) const;
    std::optional<ResourceName> nameAt(std::uint32_t offset) const;
    void collect(const ResourceName& type, const DirEntry& nameEntry, bool firstLanguageOnly,
                 std::vector<ResourceEntry>& out) const;

    std::shared_ptr<const ByteSource> bytes_;
    std::uint16_t machine_ = 0;
    bool pe32Plus_ = false;
    std::uint32_t headersSize_ = 0;
    std::uint32_t resourceRva_ = 0;
    std::uint32_t resourceSize_ = 0;
    std::vector<Section> sections_;
};

} // namespace lx::platform::pe
