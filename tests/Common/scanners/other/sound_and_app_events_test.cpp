#include "Common/scanners/other/SoundAndAppEvents.h"
#include "OtherMachine.h"

#include <gtest/gtest.h>

namespace lx::common {
namespace {

using test::FakeSettings;
using test::Found;
using test::OtherMachine;
using V = std::vector<Found>;

const std::string kApps = "AppEvents\\Schemes\\Apps";
const std::string kA = "HKEY_CURRENT_USER\\" + kApps;

V scanSounds(const FakeSettings& settings = {}) {
    return test::Scan(kSectionSoundAndAppEvents, [&] {
        return TNVLXRegistryCommon::Create<TNVLXSoundAndAppEvents>(true, settings);
    });
}

TEST(SoundAndAppEvents, NamedSoundEntriesWhoseFileIsGoneAreReported) {
    OtherMachine m;
    m.files.file("Media/here.wav");
    const std::string key = kApps + "\\.Default\\SystemAsterisk\\.Current";
    const struct {
        const char* name;
        const char* data;
        const char* read; // as reported: the text the value reader gives
    } cases[] = {
        {"gone", "C:\\Media\\gone.wav", "C:\\Media\\gone.wav"},
        {"here", "C:\\Media\\here.wav", nullptr},
        // Either letter case of the drive.
        {"lower", "d:\\Media\\gone.wav", "d:\\Media\\gone.wav"},
        // The value reader drops the quotes and what follows them.
        {"quoted", "\"C:\\Media\\gone.wav\" /play", "C:\\Media\\gone.wav"},
        {"switch", "C:\\Media\\here.wav /loop", nullptr},
        {"env", "%SystemRoot%\\media\\gone.wav", "%SystemRoot%\\media\\gone.wav"},
        // Resource references and texts not starting with a drive are not tested.
        {"res", "@mmres.dll,-700", nullptr},
        {"words", "play C:\\Media\\gone.wav", nullptr},
        {"bare", "gone.wav", nullptr},
        {"MRUList", "C:\\Media\\gone.wav", nullptr},
    };
    V expected;
    for (const auto& c : cases) {
        m.registry.str(HKEY_CURRENT_USER, key, c.name, c.data);
        if (c.read)
            expected.push_back({"HKEY_CURRENT_USER\\" + key, c.name, c.read});
    }
    // The default value stands for the media folder and is never reported, here where that
    // folder does not even exist.
    m.registry.str(HKEY_CURRENT_USER, key, "", "C:\\Media\\gone.wav");
    EXPECT_EQ(scanSounds(), expected);
}

TEST(SoundAndAppEvents, ExclusionsOfKeysAndPathsAndBothViews) {
    OtherMachine m(true);
    auto& reg = m.registry;
    reg.str(HKEY_CURRENT_USER, kApps + "\\App\\Open\\.Current", "s", "C:\\gone.wav");
    reg.str(HKEY_CURRENT_USER, kApps + "\\Skipped\\Open\\.Current", "s", "C:\\gone.wav");
    reg.str(HKEY_CURRENT_USER, kApps + "\\App\\Close\\.Current", "s", "C:\\Private\\gone.wav");
    FakeSettings settings;
    settings.keys = "APPS\\SKIPPED";
    settings.drive = "c:\\private";
    const std::string key = kA + "\\App\\Open\\.Current";
    EXPECT_EQ(scanSounds(settings), (V{
                                        {key, "s", "C:\\gone.wav", false},
                                    }));
}

} // namespace
} // namespace lx::common
