#include "shell/ui/QtPromptService.h"

#include "shell/ui/AnsiText.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <algorithm>

namespace lx::ui {
namespace {

using common::PromptButton;
using common::PromptIcon;

QMessageBox::StandardButton toQt(PromptButton b) {
    switch (b) {
    case PromptButton::Ok:
        return QMessageBox::Ok;
    case PromptButton::Cancel:
        return QMessageBox::Cancel;
    case PromptButton::Yes:
        return QMessageBox::Yes;
    case PromptButton::No:
        return QMessageBox::No;
    case PromptButton::Abort:
        return QMessageBox::Abort;
    case PromptButton::Retry:
        return QMessageBox::Retry;
    case PromptButton::Ignore:
        return QMessageBox::Ignore;
    case PromptButton::None:
        break;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon toQt(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Dialogs exist only on the user-interface thread; a box asked for elsewhere is shown there while
// the asking thread waits for the answer.
template <class Result, class Call> Result onUiThread(Call call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return call();
    Result result{};
    QMetaObject::invokeMethod(
        app, [&] { result = call(); }, Qt::BlockingQueuedConnection);
    return result;
}

} // namespace

PromptButton QtPromptService::ShowMessage(const common::MessageRequest& request) {
    return onUiThread<PromptButton>([&] { return showMessageHere(request); });
}

std::optional<std::string> QtPromptService::AskText(const common::InputRequest& request) {
    return onUiThread<std::optional<std::string>>([&] { return askTextHere(request); });
}

PromptButton QtPromptService::showMessageHere(const common::MessageRequest& request) {
    QMessageBox box(toQt(request.Icon), FromAnsi(request.Caption), FromAnsi(request.Text),
                    QMessageBox::NoButton, QApplication::activeWindow());
    const auto buttons = common::ButtonsOf(request.Buttons);
    for (PromptButton b : buttons)
        box.addButton(toQt(b));
    box.setDefaultButton(toQt(common::DefaultButtonOf(request)));
    const bool hasCancel =
        std::find(buttons.begin(), buttons.end(), PromptButton::Cancel) != buttons.end();
    box.setEscapeButton(toQt(hasCancel ? PromptButton::Cancel : common::DefaultButtonOf(request)));
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (PromptButton b : buttons) {
        if (clicked && box.standardButton(clicked) == toQt(b))
            return b;
    }
    return hasCancel ? PromptButton::Cancel : common::DefaultButtonOf(request);
}

std::optional<std::string> QtPromptService::askTextHere(const common::InputRequest& request) {
    bool ok = false;
    const QString text = QInputDialog::getText(
        QApplication::activeWindow(), FromAnsi(request.Caption), FromAnsi(request.Prompt),
        QLineEdit::Normal, FromAnsi(request.DefaultText), &ok);
    if (!ok)
        return std::nullopt;
    return ToAnsi(text);
}

} // namespace lx::ui
