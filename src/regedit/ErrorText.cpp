/*
 * Turns a Win32 error code into the system's message text for it.
 */
#include "regedit/ErrorText.h"

#include "platform/system/SystemMessage.h"

namespace lx::regedit {

std::string errorText(LONG code) {
    return platform::systemMessage(code);
}

} // namespace lx::regedit
