#include "shell/ui/PageFactory.h"

#include "shell/ui/AboutFrame.h"

#include <map>
#include <stdexcept>
#include <string>

namespace lx::ui {
namespace {

PageMaker& currentMaker() {
    static PageMaker maker;
    return maker;
}

std::map<int, PageMaker>& registered() {
    static std::map<int, PageMaker> pages;
    return pages;
}

std::unique_ptr<TframeParentFrame> builtInPage(int index) {
    if (auto found = registered().find(index); found != registered().end())
        return found->second(index);
    if (index == 13)
        return std::make_unique<TframeAboutUs>();
    // Pages whose libraries are not linked in do not exist.
    throw std::runtime_error("no page with index " + std::to_string(index));
}

} // namespace

std::unique_ptr<TframeParentFrame> CreatePage(int index) {
    if (currentMaker())
        return currentMaker()(index);
    return builtInPage(index);
}

void RegisterPage(int index, PageMaker maker) {
    registered()[index] = std::move(maker);
}

void SetPageMaker(PageMaker maker) {
    currentMaker() = std::move(maker);
}

} // namespace lx::ui
