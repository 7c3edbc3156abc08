// lumivex-regedit: the registry editor that "regedit.exe" stands for on a machine.

#include "platform/machine/Machine.h"
#include "regedit/EditorArt.h"
#include "regedit/EditorSession.h"
#include "regedit/EditorStart.h"
#include "regedit/RegeditWindow.h"
#include "regedit/WindowPicture.h"

#include <QApplication>
#include <QMessageBox>
#include <iostream>

int main(int argc, char** argv) {
    // The arguments first: a wrong one is reported without a display.
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = lx::regedit::parseEditorArguments(args, error);
    if (!options) {
        std::cerr << "lumivex-regedit: " << error << '\n' << lx::regedit::kEditorUsage << '\n';
        return 2;
    }
    // A picture needs no screen.
    if (options->screenshot && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName("Registry Editor");
    QApplication::setWindowIcon(lx::regedit::editorAppIcon());

    auto session = lx::regedit::EditorSession::start(*options, error);
    if (!session) {
        std::cerr << "lumivex-regedit: " << error << '\n';
        if (!options->screenshot)
            QMessageBox::critical(nullptr, "Registry Editor",
                                  QString::fromStdString("Cannot open the machine.\n\n" + error));
        return 1;
    }
    for (const std::string& message : session->machine().messages())
        std::cerr << "lumivex-regedit: " << message << '\n';

    int exitCode = 0;
    if (options->screenshot) {
        if (!lx::regedit::saveWindowPicture(session->window(),
                                            QString::fromStdString(*options->screenshot))) {
            std::cerr << "lumivex-regedit: cannot write " << *options->screenshot << '\n';
            exitCode = 1;
        }
    } else {
        session->window().show();
        exitCode = QApplication::exec();
    }
    // The window writes "LastKey" as it closes; the machine saves its hives as it closes.
    session.reset();
    return exitCode;
}
