#pragma once
// TNVLXBhoObjects: the browser helper object enumerator, and the changes the manager makes.
//
// The enumeration runs on the enumerator's thread (created suspended, started with Resume; it
// frees itself when its thread ends unless its owner keeps a reference). Each BHO it finds is
// kept in its own list and handed, as a copy, to the page shown when that page is a
// BhoRecordTarget, followed by ItemFound, both synchronously on the user-interface thread.
//
// Views: an entry of the 64-bit view is disabled into the 64-bit store in the 64-bit view, with
// its saved module path there too, and is enabled and deleted there; the 32-bit one likewise in
// the default view. Both stores are walked on every enumeration, so a disabled entry is listed
// as disabled in its own view whatever was changed last.
//
// Disable, Enable and Delete run on the calling thread. Their file messages go through the
// prompt service; registry failures throw ERegistryException, which the caller reports.

#include "BHOManager/BhoInfo.h"
#include "Common/RegistryCommon.h"

#include <string>
#include <vector>

namespace lx::bho {

class TNVLXBhoObjects;

// A page that keeps its own copies of the records found.
class BhoRecordTarget {
public:
    virtual ~BhoRecordTarget() = default;
    // `from`: the enumerator that found it, so that a page can ignore one it no longer runs.
    virtual void AddBhoRecord(const TBhoInfo& record, const TNVLXBhoObjects* from) = 0;
};

enum class BhoChange {
    Done,
    Refused, // a message told why; nothing was changed
};

class TNVLXBhoObjects : public common::TNVLXRegistryCommon {
public:
    TNVLXBhoObjects();

    // Only once the thread has ended (or from the user-interface thread inside ItemFound).
    const std::vector<TBhoInfo>& Records() const { return records_; }
    const std::string& StoreKey() const { return storeKey_; }
    const std::string& BackupFolder() const { return backupFolder_; }

    // Describes the BHO of that class in that view.
    void Resolve(const std::string& ClassId, bool Wow64, BhoInfo& Info) const;

    // Moves the BHO's key into the store and its module file into the BHO backup folder.
    BhoChange Disable(const std::string& ClassId, const std::string& ModulePath, bool Wow64);
    // Moves both back; the saved module path decides where the module goes.
    BhoChange Enable(const std::string& ClassId, const std::string& ModulePath, bool Wow64);
    // Deletes the BHO's key (from the store for a disabled one), leaving the saved module path
    // and a kept module file in place.
    static void Delete(const TBhoInfo& Record);

protected:
    void ScanRoots(bool CountOnly) override;
    void KeyVisited(HKEY Root, const std::string& KeyText, const std::string& SubKeyName, int Level,
                    bool Wow64) override;

private:
    // The BHO backup folder, made when missing.
    void prepareBackupFolder();

    std::vector<TBhoInfo> records_;
    std::string storeKey_;
    std::string backupFolder_;
};

} // namespace lx::bho
