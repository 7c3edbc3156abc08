#pragma once
// The WOW64 registry views of a 64-bit machine, as seen by our 32-bit process: which native
// location a path of the 32-bit view names. Paths here are key-name components from the tree's
// root ("Machine", "Software", ...), without "Registry".

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lx::platform::views {

using Path = std::vector<std::string>;
using Parts = std::span<const std::string_view>;

inline constexpr std::string_view kWow6432Node = "Wow6432Node";

// Path components as views, held in place up to a usual depth: resolving a path then
// allocates nothing (and, made for every call, the room is not cleared either).
class PartList {
public:
    PartList() {}
    PartList(const PartList&) = delete;
    PartList& operator=(const PartList&) = delete;

    void clear() {
        size_ = 0;
        heap_.clear();
    }
    void push_back(std::string_view part) {
        if (heap_.empty() && size_ < kInline) {
            std::construct_at(&room_.items[size_++], part);
            return;
        }
        if (heap_.empty())
            heap_.assign(room_.items, room_.items + size_);
        heap_.push_back(part);
        ++size_;
    }
    void append(Parts parts) {
        for (std::string_view p : parts)
            push_back(p);
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::string_view* data() const { return heap_.empty() ? room_.items : heap_.data(); }
    std::string_view operator[](std::size_t i) const { return data()[i]; }
    Parts parts() const { return {data(), size_}; }
    operator Parts() const { return parts(); } // NOLINT: used where a span is expected

private:
    static constexpr std::size_t kInline = 16;
    // Uninitialised until push_back puts a part there.
    union Room {
        Room() {}
        std::string_view items[kInline];
    } room_;
    std::vector<std::string_view> heap_;
    std::size_t size_ = 0;
};

// Splits a path whose components are joined with backslashes ("Machine\Software").
void splitJoined(std::string_view joined, PartList& out);
// `base` followed by the components, joined.
void joinInto(std::string& out, std::string_view base, Parts parts);

// The native path that `logical` names in the 32-bit view, as views of `logical` and of
// kWow6432Node. Paths outside HKLM\Software and the classes keys come back unchanged.
// HKLM\Software itself maps to Software\Wow6432Node.
void redirect32(Parts logical, PartList& out);
Path redirect32(const Path& logical);

// True when every path below `logical` redirects as `logical` itself does plus the extra
// components, so that a walk may go on from the key it names. False where a shared key or a
// redirected classes key may start below it.
bool stableBelow(Parts logical);

// Whether `logical` lies where the two views differ at all (HKLM\Software, a user's
// Software\Classes, and everything below them).
bool inRedirectedArea(Parts logical);

// True when `logical` names a Classes key itself (HKLM's or a user's), below which the five
// redirected class keys live.
bool isClassesKey(Parts logical);

// One of the five sub-keys of a Classes key that the 32-bit view finds below its Wow6432Node.
bool isRedirectedClass(std::string_view name);

} // namespace lx::platform::views
