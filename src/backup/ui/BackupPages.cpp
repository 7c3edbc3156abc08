#include "backup/ui/BackupPages.h"

#include "backup/ui/RestoreBackupFrame.h"
#include "shell/ui/PageFactory.h"

namespace lx::backup::ui {

void RegisterBackupPages() {
    lx::ui::RegisterPage(kBackupsPageIndex, [](int) -> std::unique_ptr<lx::ui::TframeParentFrame> {
        return std::make_unique<TframeRestoreBackup>();
    });
}

} // namespace lx::backup::ui
