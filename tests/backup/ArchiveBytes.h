#pragma once
// Archive bytes for the tests: a builder for hand-made (and broken) archives, and a reader that
// lists what an archive holds, chunk lengths included.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace lx::backup::test {

class ArchiveBuilder {
public:
    ArchiveBuilder& i32(std::int32_t v) {
        bytes_.append(reinterpret_cast<const char*>(&v), 4);
        return *this;
    }
    ArchiveBuilder& text(const std::string& t) {
        i32(static_cast<std::int32_t>(t.size()));
        bytes_ += t;
        return *this;
    }
    ArchiveBuilder& raw(const std::string& b) {
        bytes_ += b;
        return *this;
    }
    ArchiveBuilder& header(std::int32_t total = 0, std::int32_t count = 1) {
        return text("").i32(total).i32(count);
    }
    ArchiveBuilder& entry(const std::string& name, std::int32_t date = 0) {
        return text(name).i32(date);
    }
    ArchiveBuilder& signature() { return raw(std::string("EC2\0", 4)); }
    // One segment holding the data as raw chunks.
    ArchiveBuilder& rawSegment(const std::string& data) {
        signature();
        if (!data.empty())
            i32(-static_cast<std::int32_t>(data.size())).raw(data);
        return i32(0);
    }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

struct ArchiveEntry {
    std::string name;
    std::int32_t date = 0;
    // Chunk lengths per segment.
    std::vector<std::vector<std::int32_t>> segments;
};

struct ArchiveListing {
    std::string title;
    std::int32_t total = 0, count = 0;
    std::vector<ArchiveEntry> entries;
    std::string nextDisk; // the record that ends this file, if any
    bool endMark = false;
    bool ok = false;
};

inline ArchiveListing ListArchive(const std::string& b, bool continuation = false) {
    ArchiveListing out;
    std::size_t p = 0;
    auto i32 = [&](std::int32_t& v) {
        if (p + 4 > b.size())
            return false;
        std::memcpy(&v, b.data() + p, 4);
        p += 4;
        return true;
    };
    auto text = [&](std::int32_t n, std::string& s) {
        if (n < 0 || p + std::size_t(n) > b.size())
            return false;
        s = b.substr(p, std::size_t(n));
        p += std::size_t(n);
        return true;
    };
    auto segment = [&](std::vector<std::int32_t>& chunks) {
        if (b.compare(p, 4, std::string("EC2\0", 4)) != 0)
            return false;
        p += 4;
        for (;;) {
            std::int32_t l = 0;
            if (!i32(l))
                return false;
            if (l == 0)
                return true;
            chunks.push_back(l);
            p += std::size_t(l < 0 ? -std::int64_t(l) : l);
            if (p > b.size())
                return false;
        }
    };
    std::int32_t n = 0;
    if (continuation) {
        out.entries.push_back({"<continued>", 0, {{}}});
        if (!segment(out.entries.back().segments.back()))
            return out;
    } else if (!i32(n) || !text(n, out.title) || !i32(out.total) || !i32(out.count)) {
        return out;
    }
    for (;;) {
        if (!i32(n))
            return out;
        if (n == 0) {
            out.endMark = true;
            out.ok = p == b.size();
            return out;
        }
        std::string name;
        if (!text(n, name))
            return out;
        if (name.starts_with("NEXT:DISK")) {
            out.nextDisk = name;
            out.ok = p == b.size();
            return out;
        }
        ArchiveEntry e{name, 0, {{}}};
        if (!i32(e.date) || !segment(e.segments.back()))
            return out;
        out.entries.push_back(std::move(e));
    }
}

} // namespace lx::backup::test
