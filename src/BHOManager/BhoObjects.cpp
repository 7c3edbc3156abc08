/*
 * Lists every browser helper object by walking four registry roots: the live key in the default
 * and 64-bit views, and the store of disabled entries in each view. Each sub-key name is taken as
 * a class id and turned into a record by Resolve, which reads the class's name from
 * HKEY_CLASSES_ROOT, follows InprocServer32 or a TreatAs redirect to the module path, finds the
 * module file, and reads its version resource. KeyVisited appends each record to records_ and then
 * hands the newest one to the page through the notify dispatcher before signalling ItemFound.
 */
#include "BHOManager/BhoObjects.h"

#include "BHOManager/ModuleFile.h"
#include "BHOManager/VerInfo.h"
#include "Common/ScanNotify.h"
#include "Common/SharedBackupFolder.h"
#include "platform/registry/TRegistry.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/RegistryApi.h"

namespace lx::bho {

namespace {

using platform::TRegistry;

// The class key of an entry: in the 64-bit view when it is there, else in the default one.
bool openClassKey(TRegistry& reg, const std::string& classKey, bool wow64) {
    // A 64-bit entry is tried in the 64-bit view first; on failure, and for 32-bit entries, the
    // default view is used. The access left set here is the view the later lookups in Resolve use.
    if (wow64) {
        reg.SetAccess(KEY_READ | KEY_WOW64_64KEY);
        if (reg.OpenKeyReadOnly(classKey))
            return true;
    }
    reg.SetAccess(KEY_READ);
    return reg.OpenKeyReadOnly(classKey);
}

// A default value that is not text reads as empty rather than ending the enumeration.
std::string readText(const TRegistry& reg) {
    try {
        return reg.ReadString("");
    } catch (const platform::ERegistryException&) {
        return {};
    }
}

} // namespace

// storeKey_ starts as the 32-bit store path. The backup folder path is only computed here;
// prepareBackupFolder is what creates it.
TNVLXBhoObjects::TNVLXBhoObjects() : storeKey_(kBhoStore) {
    backupFolder_ = common::GetBackupFolder() + "\\" + std::string(kBhoFolderName);
}

void TNVLXBhoObjects::prepareBackupFolder() {
    backupFolder_ = common::GetBackupFolder() + "\\" + std::string(kBhoFolderName);
    // The result is not checked, so a folder that already exists or cannot be made is passed over
    // silently.
    CreateDirectoryA(backupFolder_.c_str(), nullptr);
}

void TNVLXBhoObjects::ScanRoots(bool CountOnly) {
    // A count-only pass walks nothing, so it finds no BHOs.
    if (CountOnly)
        return;
    // Records come in walk order: live default-view entries, live 64-bit ones, then the two
    // stores.
    WalkKeysRaw(HKEY_LOCAL_MACHINE, std::string(kBhoKey), false, false, 0, 1, "");
    WalkKeysRaw(HKEY_LOCAL_MACHINE, std::string(kBhoKey), true, false, 0, 1, "");
    WalkKeysRaw(HKEY_LOCAL_MACHINE, std::string(kBhoStore), false, false, 0, 1, "");
    WalkKeysRaw(HKEY_LOCAL_MACHINE, std::string(kBhoStore64), true, false, 0, 1, "");
}

void TNVLXBhoObjects::KeyVisited(HKEY Root, const std::string& KeyText,
                                 const std::string& SubKeyName, int Level, bool Wow64) {
    TBhoInfo record;
    Resolve(SubKeyName, Wow64, record);
    // An entry is disabled exactly when its parent key is the store of its own view. For example,
    // a key under kBhoStore64 walked with Wow64 true gets 0, and a key under kBhoKey gets 1.
    record.Enabled = KeyText == StoreKeyFor(Wow64) ? 0 : 1;
    record.Wow64 = Wow64 ? 1 : 0;
    records_.push_back(record);
    // The lambda reads records_ by reference, so it relies on Send running it before KeyVisited
    // returns. Passing `this` lets the page drop records from an enumerator it has replaced.
    common::CurrentNotifyDispatcher()->Send([&] {
        if (auto* page = dynamic_cast<BhoRecordTarget*>(common::NotifyTarget()))
            page->AddBhoRecord(records_.back(), this);
    });
    common::NotifyItemFound();
}

void TNVLXBhoObjects::Resolve(const std::string& ClassId, bool Wow64, BhoInfo& Info) const {
    // The class id is set first, so even an unregistered entry shows its CLSID.
    Info.ClassId = ClassId;
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    const std::string classKey = "CLSID\\" + ClassId;
    // When the class is in neither view, Name and Description carry status texts and ModulePath
    // stays empty.
    if (!openClassKey(reg, classKey, Wow64)) {
        Info.Name = kUnknownName;
        Info.Description = kNotRegistered;
        return;
    }
    const REGSAM found = reg.Access(); // the view the class key answered in
    Info.Name = readText(reg);
    reg.CloseKey();
    bool server = reg.OpenKeyReadOnly(classKey + "\\InprocServer32");
    // Without InprocServer32, a TreatAs default value names another class. For example, "{X}"
    // leads to CLSID\{X}\InprocServer32 in the view the first class answered in. An empty value
    // gives a registration error.
    if (!server && reg.OpenKeyReadOnly(classKey + "\\TreatAs")) {
        const std::string other = readText(reg);
        reg.CloseKey();
        reg.SetAccess(found);
        server = !other.empty() && reg.OpenKeyReadOnly("CLSID\\" + other + "\\InprocServer32");
    }
    if (!server) {
        Info.Description = kRegistrationError;
        return;
    }
    Info.ModulePath = readText(reg);
    reg.CloseKey();

    // This stays alive for the rest of Resolve, so the file checks and the version read see the
    // real system folder for 64-bit entries.
    const EntryFileView files(Wow64);
    std::string module = ModuleFileOf(Info.ModulePath);
    if (!IsExistingFile(module)) {
        // A module missing from its path is looked for by file name in the BHO backup folder,
        // where a disabled BHO's module is kept. For example, "C:\x\foo.dll" becomes
        // <backup>\foo.dll.
        module = backupFolder_ + "\\" + FileNameOf(module);
        if (FileNameOf(module).empty() || !IsExistingFile(module)) {
            Info.Description = kModuleNotFound;
            return;
        }
    }
    // An EVerInfoError thrown here is not caught in Resolve.
    const TNVLXVerInfo version(module);
    if (!version.HasVersionInfo()) {
        Info.Version = kNoVersion;
        return;
    }
    // Each translation overwrites the previous values, so the last one wins. With no translations,
    // Version and Description stay empty. The description is CompanyName followed directly by
    // Comments.
    for (int i = 0; i < version.TranslationCount(); ++i) {
        const std::string t = version.TranslationString(i);
        Info.Version = version.StringValue(t, "FileVersion");
        Info.Description =
            version.StringValue(t, "CompanyName") + version.StringValue(t, "Comments");
    }
}

} // namespace lx::bho
