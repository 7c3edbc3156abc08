#include "shell/ui/ActiveFrame.h"

#include "Common/PromptService.h"
#include "Common/ScanNotify.h"
#include "shell/ui/HostForm.h"
#include "shell/ui/PageFactory.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <exception>

namespace lx::ui {
namespace {

PageHost* gHost = nullptr;
std::uint8_t gCurrentPageIndex = 0;

void setShown(PageHost& host, TframeParentFrame* page) {
    host.SetActiveFrame(page);
    common::SetNotifyTarget(page);
}

// Puts a page into the module page area, filling it.
void placeInModulePage(PageHost& host, TframeParentFrame& page) {
    QWidget* area = host.ModulePage();
    page.setParent(area);
    page.setGeometry(0, 0, area->width(), area->height());
    if (area->layout())
        area->layout()->addWidget(&page);
    page.show();
}

} // namespace

void TNVLXActiveFrame::SetHost(PageHost* host) {
    gHost = host;
}
PageHost* TNVLXActiveFrame::Host() {
    return gHost;
}
std::uint8_t TNVLXActiveFrame::CurrentPageIndex() {
    return gCurrentPageIndex;
}
void TNVLXActiveFrame::ResetCurrentPageIndex() {
    gCurrentPageIndex = 0;
}

TframeParentFrame* TNVLXActiveFrame::GetActiveFrame() {
    return gHost ? gHost->ActiveFrame() : nullptr;
}

TframeParentFrame* TNVLXActiveFrame::ShowPage(int index) {
    if (!gHost)
        return nullptr;
    PageHost& host = *gHost;
    const auto n = static_cast<std::uint8_t>(index);
    if (n == gCurrentPageIndex)
        return host.ActiveFrame();
    if (gCurrentPageIndex != 0 && host.ActiveFrame()) {
        TframeParentFrame* old = host.ActiveFrame();
        if (!old->CanLeave())
            return host.ActiveFrame();
        old->hide();
        old->PostRelease();
        setShown(host, nullptr);
    }
    if (n == 0) {
        host.ShowHomeArea();
    } else {
        std::unique_ptr<TframeParentFrame> page;
        try {
            page = CreatePage(n);
            placeInModulePage(host, *page);
            setShown(host, page.release()); // owned by the module page from here on
            host.ShowModuleArea();
        } catch (const std::exception&) {
            page.reset();
            setShown(host, nullptr);
            host.ShowHomeArea();
            gCurrentPageIndex = 0;
            common::ShowMessageBox("LXE294:: Error loading screen", {},
                                   common::PromptIcon::Information);
            return nullptr;
        }
    }
    gCurrentPageIndex = n;
    return host.ActiveFrame();
}

void TNVLXActiveFrame::DetachPage() {
    if (!gHost || gCurrentPageIndex == 0 || !gHost->ActiveFrame())
        return;
    TframeParentFrame* page = gHost->ActiveFrame();
    THostForm& form = gHost->HostForm();
    form.SetHostedPage(page);
    form.resize(page->size().expandedTo(form.minimumSize()));
    form.setWindowTitle(page->Hint());
    page->setParent(&form);
    form.layout()->addWidget(page);
    page->show();
    gHost->Window()->hide();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->geometry();
        form.move((r.width() - form.width()) / 2, (r.height() - form.height()) / 2);
    }
    form.exec();
}

void TNVLXActiveFrame::ReattachPage(bool goHome) {
    if (gHost && gHost->ActiveFrame()) {
        TframeParentFrame* page = gHost->ActiveFrame();
        THostForm& form = gHost->HostForm();
        if (page->parentWidget() == &form) {
            form.layout()->removeWidget(page);
            placeInModulePage(*gHost, *page);
            form.SetHostedPage(nullptr);
            if (form.isVisible())
                form.CloseQuietly();
            gHost->Window()->show();
        }
    }
    if (goHome)
        ShowPage(0);
}

} // namespace lx::ui
