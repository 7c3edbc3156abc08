#include "Common/RegProblem.h"
#include "Common/SectionCatalogue.h"

#include <gtest/gtest.h>
#include <string>

namespace lx::common {
namespace {

TEST(SectionCatalogue, NamesAndTitlesById) {
    const struct {
        int id;
        std::string name, title;
    } cases[] = {
        {0, "Unknown Errors", "Anything Wrong"},
        {1, "Registry Integrity", "Invalid file entry under registry key"},
        {2, "Custom Controls", "This key points to an invalid file name"},
        {3, "Software Location", "This key points to an invalid file name"},
        {4, "Unknown Errors", "Anything Wrong"},
        {5, "Windows Fonts", "The font file specified does not exist"},
        {6, "Help and Resources", "The help file specified does not exist"},
        {7, "Shared Programs", "The value is an invalid file name"},
        {8, "Startup Programs", "The program specified does not exist"},
        {9, "Add/Remove Programs", "The uninstall command line points to an invalid file name"},
        {10, "Deep Registry Scan", "Invalid file entry under registry key"},
        {11, "Device Drivers", "Invalid Device Driver"},
        {12, "Configuration Files", "Invalid configuration file"},
        {13, "File Extensions", "The file extension \"open with\" list is empty"},
        {14, "History List", "Invalid list of History"},
        {15, "Invalid Files Path", "This key points to an invalid file name"},
        {16, "Sound and AppEvents", "Sound App Event is invalid"},
        {17, "Unknown Errors", "Anything Wrong"},
        {18, "Unknown Errors", "Anything Wrong"},
        {19, "System Settings Errors", "Invalid file entry under registry key"},
        {20, "Unknown Errors", "Anything Wrong"},
        {21, "Unknown Errors", "Anything Wrong"},
        {-1, "Unknown Errors", "Anything Wrong"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SectionCatalogue(c.id).ResultsName, c.name) << "id " << c.id;
        EXPECT_EQ(SectionCatalogue(c.id).ProblemTitle, c.title) << "id " << c.id;
    }
}

TEST(SectionCatalogue, DescriptionsExistExactlyForTheScannedSections) {
    for (int id = 0; id <= 20; ++id) {
        const bool described = id != 0 && id != 4 && id != 17 && id != 20;
        EXPECT_EQ(!SectionCatalogue(id).Description.empty(), described) << "id " << id;
    }
    EXPECT_EQ(SectionCatalogue(18).Description,
              "Through this section Lumivex scan Windows registry for invalid Windows services");
    EXPECT_EQ(SectionCatalogue(12).Description,
              "Configuration Files contains fundamental system startup information and registry "
              "files information. Lumivex scans this section for errors and invalid entries.");
    // The device-driver text runs two sentences together without a blank.
    EXPECT_NE(SectionCatalogue(11).Description.find("understands.Lumivex checks"),
              std::string_view::npos);
}

TEST(RegProblem, CreateStoresEachArgumentInItsField) {
    const auto p = TNVLXRegProblem::Create("HKEY_CURRENT_USER\\Software\\X", "Path", "C:\\a.exe",
                                           "HKEY_CLASSES_ROOT\\CLSID\\{1}", "C:\\autoexec.bat",
                                           kProblemConfigLine, true, 12, true);
    EXPECT_EQ(p->KeyPath, "HKEY_CURRENT_USER\\Software\\X");
    EXPECT_EQ(p->ValueName, "Path");
    EXPECT_EQ(p->ValueData, "C:\\a.exe");
    EXPECT_EQ(p->RelatedKey, "HKEY_CLASSES_ROOT\\CLSID\\{1}");
    EXPECT_EQ(p->FilePath, "C:\\autoexec.bat");
    EXPECT_EQ(p->Kind, kProblemConfigLine);
    EXPECT_TRUE(p->Skip);
    EXPECT_EQ(p->SectionId, 12);
    EXPECT_TRUE(p->Wow64View);
}

} // namespace
} // namespace lx::common
