#pragma once
// Small drawn icons for the machine chooser: one per prefix manager, one for the demo machine
// and one for a folder the user picked.

#include "platform/discovery/PrefixDiscovery.h"

#include <QIcon>

namespace lx::ui {

QIcon ManagerIcon(platform::PrefixManager manager);
QIcon DemoMachineIcon();

} // namespace lx::ui
