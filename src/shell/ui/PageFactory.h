#pragma once
// The page factory: page index to page. Index 0 is the Home page, which is never created here.
// Pages that live in other libraries register their makers at start-up.

#include "shell/ui/ParentFrame.h"

#include <functional>
#include <memory>

namespace lx::ui {

using PageMaker = std::function<std::unique_ptr<TframeParentFrame>(int index)>;

// The page for an index; throws std::runtime_error for an index that has no page.
std::unique_ptr<TframeParentFrame> CreatePage(int index);

// Adds (or replaces) the built-in page of an index.
void RegisterPage(int index, PageMaker maker);

// Replaces the factory (tests install pages of their own); null restores the built-in one.
void SetPageMaker(PageMaker maker);

} // namespace lx::ui
