/*
 * Shows repair progress as a child panel placed inside its parent page. BeginRepair resets and
 * centres the panel, SetOverall starts each section, SetSectionPosition advances within the
 * section, and EndRepair replaces the bars with the tally text and Yes/No buttons. The overall bar
 * counts finished sections plus the current section's share. Yes closes the panel and calls
 * Restart, which by default requests a forced reboot and quits; No only closes it. OnEnd runs once
 * the end text is shown.
 */
#include "scan/ui/FixErrorDialog.h"

#include "Common/SharedSystem.h"
#include "shell/ui/AnsiText.h"
#include "shell/ui/PageStyle.h"
#include "shell/ui/UiLooks.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace lx::scan::ui {

TfrmFixError::TfrmFixError(QWidget* parent) : QDialog(parent) {
    setObjectName("frmFixError");
    setWindowTitle(kFixDialogCaption);
    // A child window of the page: it shows inside the page, over its views.
    setWindowFlags(Qt::Widget);
    setModal(false);
    // Fixed 400×170; BeginRepair centres this size within the parent.
    setFixedSize(400, 170);
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setStyleSheet(QString(lx::ui::kProgressBarStyle) +
                  "QDialog#frmFixError { background: white; border: 2px solid #217ec4;"
                  " border-radius: 8px; }"
                  "QLabel#caption { color: white; font: bold 9pt 'DejaVu Sans'; padding: 4px 10px;"
                  " border-top-left-radius: 6px; border-top-right-radius: 6px;"
                  " background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #3f9ae6,"
                  " stop:1 #17528c); }"
                  "QLabel { font: 8pt 'DejaVu Sans'; color: #1d3b57; }"
                  "QLabel#lblTitle { font: bold 9pt 'DejaVu Sans'; color: #104876; }");

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(0);
    auto* caption = new QLabel(kFixDialogCaption, this);
    caption->setObjectName("caption");
    outer->addWidget(caption);
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(6);
    outer->addLayout(layout);
    lblTitle_ = new QLabel(kFixDialogFirstTitle, this);
    lblTitle_->setObjectName("lblTitle");
    lblTitle_->setWordWrap(true);
    pgCurrentSection_ = new QProgressBar(this);
    pgCurrentSection_->setObjectName("pgCurrentSection");
    lblOverall_ = new QLabel("Overall", this);
    lblOverall_->setObjectName("lblOverall");
    pgOverall_ = new QProgressBar(this);
    pgOverall_->setObjectName("pgOverall");
    for (QProgressBar* bar : {pgCurrentSection_, pgOverall_}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setFixedHeight(16);
    }
    layout->addWidget(lblTitle_);
    layout->addWidget(pgCurrentSection_);
    layout->addWidget(lblOverall_);
    layout->addWidget(pgOverall_);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    btnYes_ = new QPushButton("Yes", this);
    btnYes_->setObjectName("btnYes");
    btnNo_ = new QPushButton("No", this);
    btnNo_->setObjectName("btnNo");
    btnYes_->setStyleSheet(lx::ui::kActionButtonStyle);
    btnNo_->setStyleSheet(lx::ui::kQuietButtonStyle);
    buttons->addStretch(1);
    buttons->addWidget(btnYes_);
    buttons->addWidget(btnNo_);
    layout->addLayout(buttons);
    // Yes and No appear only in the end state that EndRepair sets.
    btnYes_->hide();
    btnNo_->hide();

    // Default restart action; it is assigned here, so it can be replaced after construction.
    Restart = [] {
        // The restart request is the machine's; the program then ends as Windows would end it.
        common::RebootWindows(common::kRebootForce);
        QApplication::quit();
    };
    connect(btnYes_, &QPushButton::clicked, this, [this] {
        // The panel closes first; if Restart is empty, closing is all that happens.
        close();
        if (Restart)
            Restart();
    });
    connect(btnNo_, &QPushButton::clicked, this, [this] { close(); });
}

// Resets the buttons, the title and both bars, centres the panel on its parent, and processes
// events so the panel is painted at once.
void TfrmFixError::BeginRepair(int overallMax) {
    // A second repair on the same page starts from the first state again.
    overallMax_ = overallMax;
    endState_ = false;
    btnYes_->hide();
    btnNo_->hide();
    lblTitle_->setText(kFixDialogFirstTitle);
    for (QProgressBar* bar : {pgCurrentSection_, pgOverall_}) {
        bar->setValue(0);
        bar->show();
    }
    lblOverall_->show();
    // With no parent widget the panel is not moved.
    if (QWidget* owner = parentWidget())
        move((owner->width() - width()) / 2, (owner->height() - height()) / 2);
    show();
    raise();
    QApplication::processEvents();
}

void TfrmFixError::SetTitle(const std::string& title) {
    lblTitle_->setText(lx::ui::FromAnsi(title));
}

// Starts a section: position is counted against overallMax, sectionMax is the section's problem
// count, and the in-section counter restarts at 0.
void TfrmFixError::SetOverall(int position, int sectionMax) {
    position_ = position;
    sectionMax_ = sectionMax;
    sectionDone_ = 0;
    pgOverall_->setValue(ProgressPercent(position, overallMax_));
    pgCurrentSection_->setValue(0);
}

void TfrmFixError::SetSectionPosition(int) {
    // The problem's index in the whole list says little about the section; count instead.
    ++sectionDone_;
    pgCurrentSection_->setValue(ProgressPercent(sectionDone_, sectionMax_));
    // The overall bar works in hundredths of a section. Example: overallMax 4, position 1,
    // sectionMax 5, sectionDone 2: the section's share is added to 1×100 and measured against
    // 4×100. The 100LL keeps that product from overflowing int.
    pgOverall_->setValue(ProgressPercent(
        position_ * 100 + ProgressPercent(sectionDone_, sectionMax_), overallMax_ * 100LL));
}

// endState_ is set first, so InEndState is already true when OnEnd runs. The bars and the Overall
// label are hidden and the tally text takes the title's place.
void TfrmFixError::EndRepair(const TRepairTally& tally) {
    endState_ = true;
    btnYes_->show();
    btnNo_->show();
    pgCurrentSection_->hide();
    pgOverall_->hide();
    lblOverall_->hide();
    lblTitle_->setText(lx::ui::FromAnsi(RepairEndText(tally)));
    if (OnEnd)
        OnEnd();
}

} // namespace lx::scan::ui
