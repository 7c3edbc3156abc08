#pragma once
// TNVLXActiveFrame: switching the page area, and detaching the page shown into its own window.

#include "shell/ui/ParentFrame.h"

#include <cstdint>

class QWidget;

namespace lx::ui {

class THostForm;

// What the page operations need of the main window.
class PageHost {
public:
    virtual ~PageHost() = default;
    virtual QWidget* ModulePage() = 0;
    virtual void ShowHomeArea() = 0;
    virtual void ShowModuleArea() = 0;
    virtual THostForm& HostForm() = 0;
    virtual QWidget* Window() = 0;
    virtual TframeParentFrame* ActiveFrame() const = 0;
    virtual void SetActiveFrame(TframeParentFrame* frame) = 0;
};

class TNVLXActiveFrame {
public:
    TNVLXActiveFrame() = delete;

    // The main window while it exists; null otherwise.
    static void SetHost(PageHost* host);
    static PageHost* Host();

    static TframeParentFrame* ShowPage(int index);
    static TframeParentFrame* GetActiveFrame();
    static void DetachPage();
    static void ReattachPage(bool goHome);

    static std::uint8_t CurrentPageIndex();
    // Only for a main window being made or freed.
    static void ResetCurrentPageIndex();
};

} // namespace lx::ui
