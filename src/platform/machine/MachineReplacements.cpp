// Pending hive replacements applied at the first open after a restart.

#include "platform/machine/Machine.h"
#include "platform/system/ShutdownState.h"
#include "platform/text/Encoding.h"

namespace lx::platform {

namespace {

// Whether a replacement of `keyPath` changes what the hive mounted at `mountPath` holds.
bool touches(std::string_view mountPath, std::string_view keyPath) {
    auto within = [](std::string_view inner, std::string_view outer) {
        return inner.size() >= outer.size() &&
               text::equalsNoCase(inner.substr(0, outer.size()), outer) &&
               (inner.size() == outer.size() || inner[outer.size()] == '\\');
    };
    return within(keyPath, mountPath) || within(mountPath, keyPath);
}

} // namespace

void Machine::applyReplacementsAfterRestart(const MachineOptions& options) {
    auto step = [&](std::string_view name) {
        if (options.replacementStep)
            options.replacementStep(name);
    };
    std::vector<PendingReplacement> pending = registry_->pendingReplacements();
    while (!pending.empty()) {
        PendingReplacement& r = pending.front();
        bool keep = false;
        std::string error;
        if (!r.oldSaved) {
            error = registry_->saveReplacedContent(r);
            if (error.empty()) {
                // From here on the old file holds the content from before; a second attempt
                // after a crash must not overwrite it with the new content.
                r.oldSaved = true;
                if (registry_->setPendingReplacements(pending) != ERROR_SUCCESS)
                    error = "cannot record the progress of the replacement";
                step("old saved");
            }
        }
        if (error.empty())
            error = registry_->loadReplacement(r);
        if (error.empty()) {
            for (Hive& hive : hives_) {
                if (!touches(hive.mount->path(), r.keyPath))
                    continue;
                {
                    std::lock_guard g(mutex_);
                    hive.dirty = true;
                }
                // The hive file is replaced as a whole (a new file renamed over it).
                if (!writeHive(hive)) {
                    error = "cannot write " + hive.file.string();
                    keep = true; // tried again at the next open
                }
            }
            step("hive written");
        }
        if (!error.empty())
            addMessage(r.keyPath + ": " + error);
        if (keep)
            break;
        pending.erase(pending.begin());
        registry_->setPendingReplacements(pending);
        step("entry done");
    }
    if (pending.empty()) {
        std::error_code ec;
        std::filesystem::remove(ShutdownState::markerFile(dir_), ec);
    }
}

} // namespace lx::platform
