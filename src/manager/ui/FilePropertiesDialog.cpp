/*
 * Builds the shared "File Properties" dialog and fills it for one program at a time. The
 * constructor lays out two tabs: read-only fields on the first, and labels plus a two-column table
 * on the second, with one row per kVersionRows entry and its value cell made up front. ShowFile
 * only rewrites texts in those fixed widgets. One instance is kept in a guarded static pointer.
 * CreateFileProperties makes it under the main window, and FileProperties returns it, making a
 * parentless one if none exists or the earlier one has been destroyed.
 */
#include "manager/ui/FilePropertiesDialog.h"

#include "manager/StartupFileInfo.h"
#include "manager/StartupInfo.h"
#include "shell/ui/AnsiText.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lx::manager::ui {

namespace {

using lx::ui::FromAnsi;

// QPointer resets itself to null when the dialog is deleted, for instance together with its parent
// window, so the two functions below can tell that a new one is needed.
QPointer<TfrmFileProperties>& theDialog() {
    static QPointer<TfrmFileProperties> dialog;
    return dialog;
}

QLineEdit* readOnlyField(QWidget* parent, const char* name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setReadOnly(true);
    return field;
}

QLabel* infoLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Selectable, so the user can copy version strings, while the text stays uneditable.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

TfrmFileProperties::TfrmFileProperties(QWidget* parent) : QDialog(parent) {
    setObjectName("frmFileProperties");
    setWindowTitle("File Properties");
    resize(480, 500);
    auto* layout = new QVBoxLayout(this);
    pgProperties = new QTabWidget(this);
    pgProperties->setObjectName("pgProperties");

    auto* properties = new QWidget(pgProperties);
    auto* form = new QFormLayout(properties);
    txtProgramName = readOnlyField(properties, "txtProgramName");
    txtPath = readOnlyField(properties, "txtPath");
    txtParameters = readOnlyField(properties, "txtParameters");
    form->addRow("Program Name", txtProgramName);
    form->addRow("Path", txtPath);
    form->addRow("Parameters", txtParameters);
    pgProperties->addTab(properties, "Properties");

    auto* fileInfo = new QWidget(pgProperties);
    auto* infoLayout = new QVBoxLayout(fileInfo);
    lblProduct = infoLabel(fileInfo, "lblProduct");
    lblCopyright = infoLabel(fileInfo, "lblCopyright");
    lblDescription = infoLabel(fileInfo, "lblDescription");
    lblVersion = infoLabel(fileInfo, "lblVersion");
    lblFileDateTime = infoLabel(fileInfo, "lblFileDateTime");
    for (QLabel* label : {lblProduct, lblCopyright, lblDescription, lblVersion, lblFileDateTime})
        infoLayout->addWidget(label);
    // The row count is fixed by kVersionRows; ShowFile relies on these rows and their value cells
    // existing.
    lstFileInfo = new QTableWidget(int(kVersionRows.size()), 2, fileInfo);
    lstFileInfo->setObjectName("lstFileInfo");
    lstFileInfo->setHorizontalHeaderLabels({"Name", "String"});
    lstFileInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstFileInfo->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstFileInfo->verticalHeader()->setVisible(false);
    lstFileInfo->verticalHeader()->setDefaultSectionSize(20);
    lstFileInfo->horizontalHeader()->setStretchLastSection(true);
    lstFileInfo->horizontalHeader()->resizeSection(0, 130);
    for (int r = 0; r < int(kVersionRows.size()); ++r) {
        lstFileInfo->setItem(r, 0,
                             new QTableWidgetItem(QString::fromLatin1(
                                 kVersionRows[r].data(), int(kVersionRows[r].size()))));
        // An empty value item per row, so ShowFile can set its text without creating items.
        lstFileInfo->setItem(r, 1, new QTableWidgetItem);
    }
    infoLayout->addWidget(lstFileInfo, 1);
    pgProperties->addTab(fileInfo, "File Info");
    layout->addWidget(pgProperties, 1);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("btnOk");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
}

void TfrmFileProperties::ShowFile(const std::string& name, const std::string& path,
                                  const std::string& command) {
    txtProgramName->setText(FromAnsi(name));
    txtPath->setText(FromAnsi(path));
    // Only the parameters part of the stored command line is shown, as StartupParameters extracts
    // it.
    txtParameters->setText(FromAnsi(StartupParameters(command)));
    for (QLineEdit* field : {txtProgramName, txtPath, txtParameters})
        field->setCursorPosition(0);
    // The version information comes from the file at the path; the name and command are not used
    // for it.
    const StartupFileInfo info = ReadStartupFileInfo(path);
    lblProduct->setText("Product: " + FromAnsi(info.String("ProductName")));
    lblCopyright->setText("Copyright: " + FromAnsi(info.String("LegalCopyright")));
    lblDescription->setText("Description: " + FromAnsi(info.String("FileDescription")));
    lblVersion->setText("Version: " + FromAnsi(info.String("FileVersion")));
    lblFileDateTime->setText("File Date/Time: " + FromAnsi(info.FileDateTime));
    for (int r = 0; r < int(kVersionRows.size()); ++r)
        lstFileInfo->item(r, 1)->setText(FromAnsi(info.String(VersionKey(kVersionRows[r]))));
    // Turns back to the Properties tab, even if the last showing ended on File Info.
    pgProperties->setCurrentIndex(0);
}

void CreateFileProperties(QWidget* mainWindow) {
    auto& dialog = theDialog();
    // Repeated calls keep the existing dialog.
    if (!dialog)
        dialog = new TfrmFileProperties(mainWindow);
}

TfrmFileProperties& FileProperties() {
    auto& dialog = theDialog();
    if (!dialog)
        dialog = new TfrmFileProperties(nullptr);
    return *dialog;
}

} // namespace lx::manager::ui
