#include "Common/SectionCatalogue.h"

#include <array>

namespace lx::common {

namespace {

constexpr std::array<SectionEntry, kSectionCount> kCatalogue{{
    {"Unknown Errors", "Anything Wrong", ""},
    {"Registry Integrity", "Invalid file entry under registry key",
     "Registry Integrity contains critical Windows shell folder entries. Lumivex scans this "
     "section and find if entries exist in the locations specified in the Windows registry or not. "
     "These include folders such as My Documents, Favorites, Profiles, etc."},
    {"Custom Controls", "This key points to an invalid file name",
     "When applications are installed, they register their custom control file locations as new "
     "entries in the registry. Lumivex scans this section for the registered custom controls in "
     "the registry and detects invalid registry entries which point to files that are no longer "
     "present on the hard drive"},
    {"Software Location", "This key points to an invalid file name",
     "When applications are installed, they register their location in the registry. Lumivex scans "
     "this section and detects registry entries where software applications are no longer present "
     "at their specified locations"},
    {"Unknown Errors", "Anything Wrong", ""},
    {"Windows Fonts", "The font file specified does not exist",
     "Windows Fonts section contains paths and related information to installed fonts in your "
     "Windows. Lumivex scans this section and check that the fonts referenced in the registry are "
     "still located in the fonts folder of the Windows operating system"},
    {"Help and Resources", "The help file specified does not exist",
     "When applications are installed, they should register their help files in the registry. "
     "Lumivex scans this section and detects registry entries where help files are no longer "
     "present at their specified locations"},
    {"Shared Programs", "The value is an invalid file name",
     "Shared programs section contains paths to shared applications, dll files (program "
     "components) and Windows. Lumivex checks through these registry entries and find if those "
     "paths no longer exist in their specified locations"},
    {"Startup Programs", "The program specified does not exist",
     "Startup Programs section contains and other related information to items set to run at "
     "Windows startup. Lumivex scan your registry and check if those paths no longer exist in "
     "their specified locations"},
    {"Add/Remove Programs", "The uninstall command line points to an invalid file name",
     "Some applications when un-installed leave entries in the Add/Remove Programs list, that "
     "can't be removed because the original application was already deleted. Lumivex scans this "
     "section and detects registry entries pointing to non existing applications"},
    {"Deep Registry Scan", "Invalid file entry under registry key",
     "Through this section Lumivex deeply scan your Windows registry for errors using advanced "
     "error detection algorithms"},
    {"Device Drivers", "Invalid Device Driver",
     "Device Drivers section contains paths and other related information concerning your device "
     "drivers. Examples of devices are disk drives, printers, mouse, and modems. Most devices "
     "require a program called a device driver that acts as a translator, converting general "
     "commands from an application into specific commands that the device understands.Lumivex "
     "checks through these registry entries and find if paths no longer exist in their specified "
     "locations"},
    {"Configuration Files", "Invalid configuration file",
     "Configuration Files contains fundamental system startup information and registry files "
     "information. Lumivex scans this section for errors and invalid entries."},
    {"File Extensions", "The file extension \"open with\" list is empty",
     "In Windows, it is possible to associate various file extensions (ex. .txt), with specific "
     "application that are typically used to open and modify files with these extensions. Lumivex "
     "scans this section for file extensions which are no longer associated with any application "
     "installed on your system"},
    {"History List", "Invalid list of History",
     "Through this section Lumivex scan the entire registry for any invalid history files paths"},
    {"Invalid Files Path", "This key points to an invalid file name",
     "Through this section Lumivex scan the entire registry for any invalid file / folder paths"},
    {"Sound and AppEvents", "Sound App Event is invalid",
     "Through this section Lumivex scan Windows registry for invalid sound files paths associated "
     "with application events"},
    {"Unknown Errors", "Anything Wrong", ""},
    {"Unknown Errors", "Anything Wrong",
     "Through this section Lumivex scan Windows registry for invalid Windows services"},
    {"System Settings Errors", "Invalid file entry under registry key",
     "Through this section Lumivex scan Windows registry for system or Internet Explorer errors"},
    {"Unknown Errors", "Anything Wrong", ""},
}};

} // namespace

const SectionEntry& SectionCatalogue(int id) {
    if (id < 0 || id >= kSectionCount)
        return kCatalogue[kSectionUnknown];
    return kCatalogue[static_cast<std::size_t>(id)];
}

} // namespace lx::common
