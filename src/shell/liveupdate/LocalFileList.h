#pragma once
// The local files the updater knows of, one per child of the "LiveUpdate" element.

#include <cstddef>
#include <string>
#include <vector>

namespace lx::shell {

struct TNVLocalFileItem {
    std::string FileName;
    std::string Version;
    bool Checked = true;
};

// The items in document order; the list owns them.
class TNVLocalFileList {
public:
    TNVLocalFileItem& Add(TNVLocalFileItem item = {});
    void Clear() { items_.clear(); }
    std::size_t Count() const { return items_.size(); }
    TNVLocalFileItem& operator[](std::size_t i) { return items_.at(i); }
    const TNVLocalFileItem& operator[](std::size_t i) const { return items_.at(i); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<TNVLocalFileItem> items_;
};

} // namespace lx::shell
