/*
 * Builds the "Add Program" dialog and writes its entry. The three inputs all feed updateOk, which
 * enables Ok only while a name, a target and a choice of users are all present. OkClick hands the
 * ANSI texts to AddStartupProgram. The browse button goes through the replaceable ChooseFile
 * function, which maps drive C: to a host folder for the file dialog and maps the chosen host path
 * back to a Windows path before it reaches the Target field.
 */
#include "manager/ui/AddStartupProgramDialog.h"

#include "Common/PromptService.h"
#include "manager/StartupActions.h"
#include "platform/files/FileSystem.h"
#include "shell/ui/AnsiText.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lx::manager::ui {

TfrmAddStartupProgram::TfrmAddStartupProgram(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAddStartupProgram");
    setWindowTitle("Add Program");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    txtProgramName = new QLineEdit(this);
    txtProgramName->setObjectName("txtProgramName");
    txtTarget = new QLineEdit(this);
    txtTarget->setObjectName("txtTarget");
    btnBrowse = new QPushButton("...", this);
    btnBrowse->setObjectName("btnBrowse");
    auto* target = new QHBoxLayout;
    target->addWidget(txtTarget, 1);
    target->addWidget(btnBrowse);
    cmbAddTo = new QComboBox(this);
    cmbAddTo->setObjectName("cmbAddTo");
    cmbAddTo->addItems({"All Users", "Current User Only"});
    // No choice is preselected, so Ok stays disabled until the user picks one of the two entries.
    cmbAddTo->setCurrentIndex(-1);
    form->addRow("Program Name", txtProgramName);
    form->addRow("Target", target);
    form->addRow("Add To", cmbAddTo);
    layout->addLayout(form);
    btnOk = new QPushButton("Ok", this);
    btnOk->setObjectName("btnOk");
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // The dialog browses the machine's drive C: and answers with the file's Windows path.
    ChooseFile = [this]() -> QString {
        // Without a current file system the dialog opens at its default folder, and any file
        // chosen gives an empty answer, leaving Target as it was.
        const auto files = platform::FileSystem::current();
        const auto driveC = files ? files->toHost("C:\\") : std::nullopt;
        const QString chosen = QFileDialog::getOpenFileName(
            this, "Add Program", driveC ? QString::fromStdString(*driveC) : QString(),
            "Program File (*.exe)");
        if (chosen.isEmpty() || !files)
            return {};
        // A host path with no Windows form also gives an empty answer, which the browse handler
        // ignores.
        const auto windows = files->toWindows(chosen.toStdString());
        return windows ? QString::fromStdString(*windows) : QString();
    };
    connect(btnBrowse, &QPushButton::clicked, this, [this] {
        const QString file = ChooseFile();
        if (!file.isEmpty())
            txtTarget->setText(file);
    });
    connect(txtProgramName, &QLineEdit::textChanged, this, [this] { updateOk(); });
    connect(txtTarget, &QLineEdit::textChanged, this, [this] { updateOk(); });
    connect(cmbAddTo, &QComboBox::currentIndexChanged, this, [this] { updateOk(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { OkClick(); });
    // Cancel and Escape close the dialog (QDialog answers Escape with reject).
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // As the default button, Ok is pressed by Enter in the fields.
    btnOk->setDefault(true);
    // Sets the starting state: with both fields empty, Ok begins disabled.
    updateOk();
}

void TfrmAddStartupProgram::updateOk() {
    btnOk->setEnabled(!txtProgramName->text().isEmpty() && !txtTarget->text().isEmpty() &&
                      cmbAddTo->currentIndex() >= 0);
}

void TfrmAddStartupProgram::OkClick() {
    // OkClick is public and can be called directly; while the inputs are incomplete it does
    // nothing.
    if (!btnOk->isEnabled())
        return;
    // Index 0 ("All Users") passes true; "Current User Only" passes false.
    const AddOutcome outcome =
        AddStartupProgram(lx::ui::ToAnsi(txtProgramName->text()), lx::ui::ToAnsi(txtTarget->text()),
                          cmbAddTo->currentIndex() == 0);
    if (outcome == AddOutcome::Exists)
        common::ShowMessageBox(kProgramExistsText, std::string(common::kAppCaption),
                               common::PromptIcon::Error);
    // The dialog closes whatever the outcome, including after the name-taken message.
    accept();
}

} // namespace lx::manager::ui
