// Hives another program rewrote: the gate run before each change, and reading a hive file again
// into the live tree without invalidating open handles.

#include "platform/registry/Registry.h"

#include <string>
#include <vector>

namespace lx::platform {

namespace {

bool sameValue(const RegValue& a, const RegValue& b) {
    if (a.name() != b.name() || a.type() != b.type() || a.dataSize() != b.dataSize())
        return false;
    return a.narrow() == b.narrow() ? a.stored() == b.stored() : a.data() == b.data();
}

bool sameValues(const RegValueList& a, const RegValueList& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!sameValue(a[i], b[i]))
            return false;
    return true;
}

} // namespace

void Registry::setWriteGate(std::function<void()> gate) {
    std::unique_lock lock(mutex_);
    writeGate_ = std::move(gate);
}

bool Registry::mayWrite() {
    if (readOnly())
        return false;
    std::function<void()> gate;
    {
        std::shared_lock lock(mutex_);
        gate = writeGate_;
    }
    if (gate)
        gate();
    return !readOnly();
}

bool Registry::reloadKey(RegKey& into, RegKey& from) {
    into.lastWrite = from.lastWrite;
    into.setClassName(from.className());
    into.setOtherOptions(from.otherOptions());
    into.grantedAccess = from.grantedAccess;
    into.isLink = from.isLink;
    if (!into.valuesVolatile && !sameValues(into.values(), from.values())) {
        into.assignValues(from.values());
        changed(into, REG_NOTIFY_CHANGE_LAST_SET, false);
    }

    bool deleted = false;
    std::vector<std::string> gone;
    for (const auto& mine : into.subKeys())
        if (!mine->isVolatile && !from.findSubKey(mine->name()))
            gone.push_back(mine->name());
    for (const std::string& name : gone)
        into.removeSubKey(name);
    deleted = !gone.empty();
    bool added = false;
    for (const auto& theirs : from.subKeys()) {
        if (RegKey* mine = into.findSubKey(theirs->name())) {
            // A volatile key is this run's own; a file never holds it.
            if (!mine->isVolatile)
                deleted = reloadKey(*mine, *theirs) || deleted;
        } else {
            into.adoptSubKey(theirs);
            added = true;
        }
    }
    if (added || !gone.empty())
        changed(into, REG_NOTIFY_CHANGE_NAME, false);
    return deleted;
}

void Registry::reloadSubtree(RegKey& mount, RegKey& fresh) {
    // A file without a section for its root says nothing about the mount's time.
    const FileTime mountTime = fresh.lastWrite ? fresh.lastWrite : mount.lastWrite;
    const bool deleted = reloadKey(mount, fresh);
    mount.lastWrite = mountTime;
    ++writes_;
    ++generation_;
    if (deleted)
        notifier_.keysDeleted();
}

} // namespace lx::platform
