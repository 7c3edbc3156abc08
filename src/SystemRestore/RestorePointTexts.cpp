// The names of restore point types and the texts of the service's status codes.

#include "SystemRestore/LXSystemRestore.h"

namespace lx::systemrestore {

std::string TNVLXSystemRestore::TypeName(int type) {
    switch (type) {
    case 0:
        return "Application install";
    case 1:
        return "Application uninstall";
    case 6:
        return "Restore";
    case 7:
        return "Checkpoint";
    case 10:
        return "Device driver install";
    case 11:
        return "First run";
    case 12:
        return "Modify settings";
    case 13:
        return "Cancelled operation";
    case 14:
        return "Backup recovery";
    case 16:
        return "Manual";
    default:
        return "System point";
    }
}

std::string TNVLXSystemRestore::ErrorText(DWORD code) {
    switch (code) {
    case 10:
        return "API is called in SafeMode";
    case 13:
        return "Cancel restore point is called with an invalid sequence number";
    case 112:
        return "System Restore is frozen";
    case 183:
        return "This is a nested restore point";
    case 1058:
        return "SystemRestore is Disabled";
    case 1359:
        return "Internal failures";
    case 1460:
        return "Call timed out due to a wait on a mutex for for setting restore points";
    default:
        return "Unknown error";
    }
}

} // namespace lx::systemrestore
