#include "Common/ProblemList.h"

#include <algorithm>

namespace lx::common {

void ProblemList::Add(std::unique_ptr<TNVLXRegProblem> problem) {
    if (!problem)
        return;
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(problem));
}

std::size_t ProblemList::Count() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

TNVLXRegProblem* ProblemList::At(std::size_t index) const {
    std::lock_guard lock(mutex_);
    return index < items_.size() ? items_[index].get() : nullptr;
}

void ProblemList::Clear() {
    std::vector<std::unique_ptr<TNVLXRegProblem>> gone;
    {
        std::lock_guard lock(mutex_);
        gone.swap(items_);
    }
}

std::size_t ProblemList::CountInSection(std::uint8_t sectionId) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(
        items_.begin(), items_.end(), [&](const auto& p) { return p->SectionId == sectionId; }));
}

} // namespace lx::common
