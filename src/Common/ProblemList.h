#pragma once
// The owning list of the problems a scan found. Scanners append from their thread; pages read
// while the scanner waits in a notification or after it ended. Records keep their address until
// the list is cleared.

#include "Common/RegProblem.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace lx::common {

class ProblemList {
public:
    void Add(std::unique_ptr<TNVLXRegProblem> problem);
    std::size_t Count() const;
    // Null past the end.
    TNVLXRegProblem* At(std::size_t index) const;
    // Frees every record.
    void Clear();
    std::size_t CountInSection(std::uint8_t sectionId) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<TNVLXRegProblem>> items_;
};

} // namespace lx::common
