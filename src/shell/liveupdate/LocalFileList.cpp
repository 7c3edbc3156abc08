#include "shell/liveupdate/LocalFileList.h"

#include <utility>

namespace lx::shell {

TNVLocalFileItem& TNVLocalFileList::Add(TNVLocalFileItem item) {
    items_.push_back(std::move(item));
    return items_.back();
}

} // namespace lx::shell
