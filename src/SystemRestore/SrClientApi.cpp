#include "SystemRestore/SrClientApi.h"

#include "SystemRestore/RestorePointStore.h"
#include "platform/system/SystemServices.h"

#include <cstring>

namespace {

using lx::systemrestore::RestorePointStore;

// The current machine's service; its facts decide whether it is on.
std::optional<RestorePointStore> currentStore() {
    auto services = lx::platform::SystemServices::current();
    if (!services)
        return std::nullopt;
    return RestorePointStore(services->files().machineDir(), services->sharedRegistry(),
                             services->facts().systemRestore());
}

// The request's text up to its zero, never past the field.
std::string descriptionOf(const RESTOREPOINTINFOA& request) {
    const char* text = request.szDescription;
    return std::string(text, strnlen(text, sizeof request.szDescription));
}

} // namespace

BOOL SRSetRestorePointA(PRESTOREPOINTINFOA request, PSTATEMGRSTATUS status) {
    if (!request || !status)
        return FALSE;
    status->llSequenceNumber = 0;
    auto store = currentStore();
    if (!store) {
        status->nStatus = ERROR_SERVICE_DISABLED;
        return FALSE;
    }
    LONG rc = ERROR_INVALID_DATA;
    switch (request->dwEventType) {
    case BEGIN_SYSTEM_CHANGE:
    case BEGIN_NESTED_SYSTEM_CHANGE: {
        std::int64_t sequence = 0;
        rc = store->begin(descriptionOf(*request), static_cast<int>(request->dwRestorePtType),
                          sequence);
        status->llSequenceNumber = sequence;
        break;
    }
    case END_SYSTEM_CHANGE:
    case END_NESTED_SYSTEM_CHANGE:
        if (request->dwRestorePtType == CANCELLED_OPERATION)
            rc = store->remove(request->llSequenceNumber);
        else
            rc = store->end(request->llSequenceNumber);
        if (rc == ERROR_SUCCESS)
            status->llSequenceNumber = request->llSequenceNumber;
        break;
    default:
        break;
    }
    status->nStatus = static_cast<DWORD>(rc);
    return rc == ERROR_SUCCESS ? TRUE : FALSE;
}

DWORD SRRemoveRestorePoint(DWORD dwRPNum) {
    auto store = currentStore();
    if (!store)
        return ERROR_SERVICE_DISABLED;
    return static_cast<DWORD>(store->remove(dwRPNum));
}

DWORD QuerySystemRestoreInstances(std::vector<SystemRestoreInstance>& instances) {
    instances.clear();
    auto store = currentStore();
    if (!store)
        return ERROR_SERVICE_DISABLED;
    std::vector<lx::systemrestore::RestorePointRecord> records;
    if (LONG rc = store->list(records); rc != ERROR_SUCCESS)
        return static_cast<DWORD>(rc);
    for (auto& r : records)
        instances.push_back({std::move(r.creationTime), std::move(r.description),
                             std::to_string(r.sequence), r.type, r.eventType});
    return ERROR_SUCCESS;
}

DWORD SystemRestoreRestore(DWORD sequenceNumber) {
    auto store = currentStore();
    if (!store)
        return ERROR_SERVICE_DISABLED;
    return static_cast<DWORD>(store->scheduleRestore(sequenceNumber));
}
