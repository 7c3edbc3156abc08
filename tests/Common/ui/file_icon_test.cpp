// The pages' file icons on a small machine: PE files of both machine types with and without
// icon groups, .ico files, folders and other files.
#include "Common/ui/FileIcon.h"
#include "platform/demo/PeFileWriter.h"
#include "platform/pe/IconGroup.h"
#include "platform/pe/PeFile.h"
#include "platform/system/TestSystem.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

namespace lx::ui {
namespace {

using platform::demo::PeFileOptions;

constexpr std::uint32_t kRed = 0xD02020;

std::string exeBytes(PeFileOptions::Machine machine, bool icons) {
    PeFileOptions o;
    o.machine = machine;
    o.dll = false;
    o.withIcons = icons;
    o.iconColor = kRed;
    return platform::demo::peFileBytes(o);
}

TEST(FileIcon, PicturesOfProgramsLibrariesAndIconFiles) {
    platform::test::TestSystem sys;
    const std::string exe = exeBytes(PeFileOptions::Machine::I386, true);
    sys.file("App/app.exe", exe);
    sys.file("App/lib64.dll", exeBytes(PeFileOptions::Machine::Amd64, true));
    sys.file("App/plain.exe", exeBytes(PeFileOptions::Machine::Amd64, false));
    sys.file("App/notes.txt", "x");
    sys.file("App/fake.exe", "not a program");
    const auto pe = platform::pe::PeFile::open(std::make_shared<platform::pe::OwnedBytes>(exe));
    const auto ico = platform::pe::icoFromGroup(
        *pe, platform::pe::parseIconGroup(*pe->data(platform::pe::iconGroups(*pe).front())));
    sys.file("App/app.ico", *ico);

    struct Case {
        const char* path;
        bool picture;
    };
    const Case cases[] = {
        {"C:\\App\\app.exe", true},      {"C:\\App\\lib64.dll", true},
        {"C:\\App\\app.ico", true},      {"C:\\App\\plain.exe", false},
        {"C:\\App\\notes.txt", false},   {"C:\\App\\fake.exe", false},
        {"C:\\App\\missing.exe", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QPixmap p = IconPicture(c.path);
        ASSERT_EQ(!p.isNull(), c.picture);
        if (!c.picture)
            continue;
        const QImage image = p.toImage();
        EXPECT_EQ(image.size(), QSize(32, 32));
        // White where the disc leaves the corner, the icon's colour at the centre's edge.
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(16, 6), QColor(0xD0, 0x20, 0x20));
    }
}

TEST(FileIcon, SmallIconsFallBackToTheTypesIcon) {
    platform::test::TestSystem sys;
    sys.file("App/app.exe", exeBytes(PeFileOptions::Machine::Amd64, true));
    sys.file("App/plain.exe", exeBytes(PeFileOptions::Machine::Amd64, false));
    std::filesystem::create_directories(sys.driveC() / "App" / "Folder");
    const QImage own = GetSmallFileIcon("C:\\App\\app.exe").pixmap(16, 16).toImage();
    EXPECT_EQ(QColor(own.pixel(8, 3)), QColor(0xD0, 0x20, 0x20));
    EXPECT_EQ(qAlpha(own.pixel(0, 0)), 0); // outside the disc
    // Without an icon group: the type's icon, the same as for a program that is not there.
    const QImage plain = GetSmallFileIcon("C:\\App\\plain.exe").pixmap(16, 16).toImage();
    EXPECT_FALSE(plain.isNull());
    EXPECT_EQ(plain, GetSmallFileIcon("C:\\App\\other.exe").pixmap(16, 16).toImage());
    EXPECT_NE(plain, own);
    EXPECT_FALSE(GetSmallFileIcon("C:\\App\\Folder").isNull());
}

} // namespace
} // namespace lx::ui

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
