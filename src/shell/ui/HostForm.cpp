#include "shell/ui/HostForm.h"

#include "shell/ui/ActiveFrame.h"
#include "shell/ui/ParentFrame.h"
#include "shell/ui/UiLooks.h"

#include <QVBoxLayout>

namespace lx::ui {

THostForm::THostForm(QWidget* parent) : QDialog(parent) {
    setObjectName("HostForm");
    setWindowTitle("Host Form");
    setMinimumSize(kHostFormMinimumSize);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kPageBackground);
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void THostForm::SetHostedPage(TframeParentFrame* page) {
    page_ = page;
}

TframeParentFrame* THostForm::HostedPage() const {
    return page_.data();
}

void THostForm::CloseQuietly() {
    quiet_ = true;
    close();
    quiet_ = false;
}

void THostForm::done(int result) {
    QDialog::done(result);
    if (!quiet_)
        TNVLXActiveFrame::ReattachPage(false);
}

} // namespace lx::ui
