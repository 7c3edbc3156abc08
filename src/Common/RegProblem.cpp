#include "Common/RegProblem.h"

#include <utility>

namespace lx::common {

TNVLXRegProblem::TNVLXRegProblem(std::string keyPath, std::string valueName, std::string valueData,
                                 std::string relatedKey, std::string filePath, std::uint8_t kind,
                                 bool skip, std::uint8_t sectionId, bool wow64View)
    : Kind(kind), SectionId(sectionId), KeyPath(std::move(keyPath)),
      ValueData(std::move(valueData)), ValueName(std::move(valueName)),
      RelatedKey(std::move(relatedKey)), Skip(skip), FilePath(std::move(filePath)),
      Wow64View(wow64View) {}

std::unique_ptr<TNVLXRegProblem>
TNVLXRegProblem::Create(std::string keyPath, std::string valueName, std::string valueData,
                        std::string relatedKey, std::string filePath, std::uint8_t kind, bool skip,
                        std::uint8_t sectionId, bool wow64View) {
    return std::make_unique<TNVLXRegProblem>(std::move(keyPath), std::move(valueName),
                                             std::move(valueData), std::move(relatedKey),
                                             std::move(filePath), kind, skip, sectionId, wow64View);
}

} // namespace lx::common
