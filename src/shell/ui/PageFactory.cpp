#include "shell/ui/PageFactory.h"

#include "shell/ui/AboutFrame.h"

#include <stdexcept>
#include <string>

namespace lx::ui {
namespace {

PageMaker& currentMaker() {
    static PageMaker maker;
    return maker;
}

std::unique_ptr<TframeParentFrame> builtInPage(int index) {
    switch (index) {
    case 13:
        return std::make_unique<TframeAboutUs>();
    default:
        // The other module pages arrive with their own issues; until then they do not exist.
        throw std::runtime_error("no page with index " + std::to_string(index));
    }
}

} // namespace

std::unique_ptr<TframeParentFrame> CreatePage(int index) {
    if (currentMaker())
        return currentMaker()(index);
    return builtInPage(index);
}

void SetPageMaker(PageMaker maker) {
    currentMaker() = std::move(maker);
}

} // namespace lx::ui
