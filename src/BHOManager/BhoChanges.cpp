// Disable, Enable and Delete of TNVLXBhoObjects.

#include "BHOManager/BhoObjects.h"
#include "BHOManager/ModuleFile.h"
#include "Common/PromptService.h"
#include "Common/SharedKeyTree.h"
#include "Common/SharedSystem.h"
#include "platform/registry/TRegistry.h"
#include "platform/win32/FileApi.h"

namespace lx::bho {

namespace {

using common::PromptIcon;
using platform::ERegistryException;
using platform::TRegistry;

BhoChange refuse(std::string_view text) {
    common::ShowMessageBox(std::string(text), std::string(common::kAppCaption), PromptIcon::Error);
    return BhoChange::Refused;
}

std::string below(std::string_view key, const std::string& name) {
    return "\\" + std::string(key) + "\\" + name;
}

// HKLM with full access in the entry's view.
std::unique_ptr<TRegistry> machine(bool wow64) {
    auto reg = std::make_unique<TRegistry>(KEY_ALL_ACCESS | (wow64 ? KEY_WOW64_64KEY : 0));
    reg->SetRootKey(HKEY_LOCAL_MACHINE);
    return reg;
}

// Moves a key with its values and sub-keys; throws when it is not wholly at its new place.
void moveKey(TRegistry& reg, const std::string& from, const std::string& to) {
    reg.MoveKey(from, to, true);
    if (reg.KeyExists(from) || !reg.KeyExists(to))
        throw ERegistryException("Failed to move key " + from + " to " + to);
}

} // namespace

BhoChange TNVLXBhoObjects::Disable(const std::string& ClassId, const std::string& ModulePath,
                                   bool Wow64) {
    prepareBackupFolder();
    storeKey_ = StoreKeyFor(Wow64);
    auto reg = machine(Wow64);
    const std::string bhoKey = below(kBhoKey, ClassId);
    const std::string storedKey = below(storeKey_, ClassId);
    // A key already in the store would make the move below do nothing.
    if (reg->KeyExists(storedKey))
        return refuse(kAlreadyStoredText);

    std::string module, kept;
    if (!ModulePath.empty()) {
        const EntryFileView files(Wow64);
        module = ModuleFileOf(ModulePath);
        if (common::FileInUse(module))
            return refuse(kFileInUseText);
        kept = backupFolder_ + "\\" + FileNameOf(module);
        // Another BHO's module of this name is kept there: it must not be replaced.
        if (IsExistingFile(kept))
            return refuse(kSameNameKeptText);
        if (!MoveFileA(module.c_str(), kept.c_str()))
            return refuse(kInvalidPathText);
    }
    try {
        reg->OpenKey("\\" + storeKey_, true);
        reg->WriteString(ClassId, ModulePath);
        reg->CloseKey();
        moveKey(*reg, bhoKey, storedKey);
    } catch (const ERegistryException&) {
        // The registration stays where it was, so its module goes back too.
        if (!kept.empty()) {
            const EntryFileView files(Wow64);
            MoveFileA(kept.c_str(), module.c_str());
        }
        throw;
    }
    return BhoChange::Done;
}

BhoChange TNVLXBhoObjects::Enable(const std::string& ClassId, const std::string& ModulePath,
                                  bool Wow64) {
    prepareBackupFolder();
    storeKey_ = StoreKeyFor(Wow64);
    auto reg = machine(Wow64);
    std::string modulePath = ModulePath;
    if (reg->OpenKey("\\" + storeKey_, false)) {
        modulePath = reg->ReadString(ClassId);
        reg->CloseKey();
    }
    moveKey(*reg, below(storeKey_, ClassId), below(kBhoKey, ClassId));

    const std::string name = FileNameOf(modulePath);
    if (!name.empty()) {
        const EntryFileView files(Wow64);
        const std::string kept = backupFolder_ + "\\" + name;
        if (!MoveFileA(kept.c_str(), ModuleFileOf(modulePath).c_str())) {
            // The saved path stays, so that the module can still be put back by hand.
            return refuse(kEnableMoveFailedText);
        }
    }
    if (reg->OpenKey("\\" + storeKey_, false)) {
        reg->DeleteValue(ClassId);
        reg->CloseKey();
    }
    return BhoChange::Done;
}

void TNVLXBhoObjects::Delete(const TBhoInfo& Record) {
    const std::string key = "HKEY_LOCAL_MACHINE\\" +
                            std::string(Record.Enabled ? kBhoKey : StoreKeyFor(Record.Wow64)) +
                            "\\" + Record.ClassId;
    if (!common::DeleteKeyTree(key, Record.Wow64 != 0))
        throw ERegistryException("Failed to delete key " + key);
}

} // namespace lx::bho
