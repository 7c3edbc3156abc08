#pragma once
// THostForm: the window a detached page is shown in. Closing it brings the page back.

#include <QDialog>
#include <QPointer>

namespace lx::ui {

class TframeParentFrame;

class THostForm final : public QDialog {
public:
    explicit THostForm(QWidget* parent = nullptr);

    void SetHostedPage(TframeParentFrame* page);
    TframeParentFrame* HostedPage() const;
    // Closes the window without calling ReattachPage again.
    void CloseQuietly();

protected:
    void done(int result) override;

private:
    QPointer<TframeParentFrame> page_;
    bool quiet_ = false;
};

} // namespace lx::ui
