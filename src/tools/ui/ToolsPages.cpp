/*
 * Registers the search and monitor pages with the page factory. It also fills the main services'
 * monitor start and stop, which create, store, start, stop and drop a TRegistryMonitorService.
 */
#include "tools/ui/ToolsPages.h"

#include "shell/LXSettings.h"
#include "shell/ui/PageFactory.h"
#include "tools/RegistryMonitorService.h"
#include "tools/ui/RegistryMonitorFrame.h"
#include "tools/ui/SearchRegistryFrame.h"

#include <QApplication>
#include <QMetaObject>

namespace lx::tools::ui {

namespace {

// When there are no settings, or reading them throws, notifications count as enabled.
bool notificationsDisabled() {
    try {
        if (auto settings = shell::LXSettings())
            return settings->DisableSysTrayNotifications();
    } catch (const std::exception&) {
    }
    return false;
}

} // namespace

void RegisterToolsPages(lx::ui::MainServices& services) {
    // Each factory ignores its int argument and builds a fresh page on every call.
    lx::ui::RegisterPage(kSearchPageIndex, [](int) -> std::unique_ptr<lx::ui::TframeParentFrame> {
        return std::make_unique<TframeSearchRegistry>();
    });
    lx::ui::RegisterPage(kMonitorPageIndex, [](int) -> std::unique_ptr<lx::ui::TframeParentFrame> {
        return std::make_unique<TframeRegistryMonitor>();
    });
    services.StartMonitor = [] {
        MonitorServiceHooks hooks;
        // Batches are queued for the user-interface thread, in the order found.
        hooks.Post = [](std::function<void()> call) {
            QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
        };
        hooks.ProcessMessages = [] { QCoreApplication::processEvents(); };
        hooks.NotificationsDisabled = notificationsDisabled;
        auto service = std::make_shared<TRegistryMonitorService>(std::move(hooks));
        // The service is stored before ServiceStart, so MonitorService can reach it once it runs.
        SetMonitorService(service);
        service->ServiceStart();
    };
    services.StopMonitor = [] {
        if (auto service = MonitorService())
            service->ServiceStop();
        SetMonitorService(nullptr);
    };
}

} // namespace lx::tools::ui
