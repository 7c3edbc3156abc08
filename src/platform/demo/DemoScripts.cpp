// Registry content named and written in scripts beyond Latin, as the Wine prefixes of users in
// Russia, China, Japan and Greece hold it everywhere. None of it is a fault by itself; part of it
// lies inside the key tree of a planted fault, so a repair deletes it and the repair's backup
// must bring it back exactly.

#include "platform/demo/DemoBuilder.h"

namespace lx::platform::demo {

namespace {
using B = DemoBuilder;
} // namespace

void writeScripts(DemoBuilder& b) {
    // The 32-bit set's section 2 fault deletes its class's DefaultIcon key with all below it.
    const std::string clsid = "CLSID\\{DE30F000-0000-4000-8000-000000000032}";
    RegKey& inTree = b.classes(Bits::Wow, clsid + "\\DefaultIcon\\Ключ");
    B::sz(inTree, "имя", "Привет");
    B::sz(inTree, "名前", "你好，世界");
    B::sz(B::sub(inTree, "Ελληνικά"), "Όνομα", "Καλημέρα κόσμε");
    B::multiSz(B::sub(inTree, "絵文字 😀"), "🎉", {"🚀", "東京", "Москва"});
    // Beside it, outside what the repair deletes.
    B::sz(b.classes(Bits::Wow, clsid + "\\Ключ"), "имя", "Привет");

    // A user's own programs.
    RegKey& greetings = b.hkcu("Software\\Grüße");
    B::sz(greetings, "", "Grüße aus Köln");
    B::sz(greetings, "Привет", "Привет, мир");
    RegKey& japanese = b.hkcu("Software\\日本語ソフト\\設定");
    B::sz(japanese, "ユーザー名", "山田太郎");
    B::multiSz(japanese, "履歴", {"東京", "大阪", "札幌"});
    B::dword(japanese, "回数", 7);
    RegKey& greek = b.hkcu("Software\\Ελληνικά");
    B::sz(greek, "Όνομα", "Καλημέρα κόσμε");
    B::expandSz(greek, "Χαιρετισμός", "Γειά σου, %USERNAME%");
    B::binary(greek, "Δεδομένα", "\x01\xCE\xB1\xF0");
    RegKey& emoji = b.hkcu("Software\\Emoji 😀");
    B::sz(emoji, "🎉", "🚀 ready");
    B::sz(emoji, "Mixed Ключ 鍵 κλειδί", "a 😀 b");
}

} // namespace lx::platform::demo
