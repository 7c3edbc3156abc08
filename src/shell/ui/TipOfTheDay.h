#pragma once
// TNVLXTipOfTheDay: the five tips of the Home page.

#include <array>
#include <string_view>

namespace lx::ui {

class TNVLXTipOfTheDay {
public:
    static constexpr std::array<std::string_view, 5> kTips = {
        "Improve the speed and performance of your computer by periodically defragging your "
        "Windows registry to remove all gaps & corrupted keys that drag your system down using "
        "Registry Maintenance > Registry Defrag",
        "Receive instant alerts on applications trying to make changes to your Windows registry "
        "and undo any possible malicious or unauthorized entries using Tools > Registry Monitor",
        "Easily control Internet Explorer BHO components and stop hidden spyware, adware, and "
        "other types of malware from interfering with your system using Tools > BHO Manager",
        "Speed up Windows startup time by selecting which applications you want to run at "
        "startup, and stop the ones you don't using Tools > Windows Startup Manager",
        "Quickly locate and safely uninstall applications you don't use or need, freeing up "
        "valuable disk space and improving your computer's performance using Tools > Uninstaller",
    };
    // A tip drawn uniformly, the generator seeded from the clock before each draw.
    static std::string_view Draw();
};

} // namespace lx::ui
