#include "shell/ui/HomePage.h"

#include "shell/ui/TipOfTheDay.h"
#include "shell/ui/UiLooks.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lx::ui {
namespace {

const char* kPanelStyle =
    "QFrame#panel { background: white; border: 1px solid #9cc7e8; border-radius: 8px; }"
    "QLabel#panelTitle { color: white; font: bold 9pt 'DejaVu Sans'; padding: 4px 10px;"
    " border-top-left-radius: 7px; border-top-right-radius: 7px;"
    " background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #3f9ae6, stop:1 #17528c); }"
    "QLabel { font: 8pt 'DejaVu Sans'; color: #1d3b57; }"
    "QLabel[role=\"value\"] { font-weight: bold; color: #0b6f12; }";
const char* kButtonStyle =
    "QPushButton { color: white; font: bold 8pt 'DejaVu Sans'; padding: 5px 14px; border: none;"
    " border-radius: 5px; background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #f7b13c,"
    " stop:1 #d9780a); }"
    "QPushButton:hover { background: #f5a623; }";

} // namespace

HomePage::HomePage(QWidget* parent) : QWidget(parent) {
    setObjectName("homePage");
    setStyleSheet(kPanelStyle);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(10);

    QWidget* health = nullptr;
    grid->addWidget(panel("Registry Health", health), 0, 0);
    addRow(health, "Last Scan", "Never");
    addRow(health, "Errors Found", "0");
    addRow(health, "Errors Fixed", "0");
    addRow(health, "Next Scheduled Scan", "Never");
    addRow(health, "Last Defrag", "Never");

    QWidget* monitor = nullptr;
    grid->addWidget(panel("Registry Monitor", monitor), 0, 1);
    addRow(monitor, "Status", "0");
    addRow(monitor, "Keys Monitored", "0");
    addRow(monitor, "Attempts Traced", "0");
    addRow(monitor, "Last Attempt", "Never");
    addRow(monitor, "Attempt Type", "N/A");

    QWidget* tips = nullptr;
    grid->addWidget(panel("Tips of the day", tips), 1, 0);
    tip_ = new QLabel(QString::fromUtf8(TNVLXTipOfTheDay::kTips[0].data(),
                                        static_cast<int>(TNVLXTipOfTheDay::kTips[0].size())),
                      tips);
    tip_->setObjectName("tipText");
    tip_->setWordWrap(true);
    tip_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    static_cast<QVBoxLayout*>(tips->layout())->addWidget(tip_);

    QWidget* help = nullptr;
    grid->addWidget(panel("Help", help), 1, 1);
    auto* intro = new QLabel("Read the guide, check for updates or learn about Lumivex.", help);
    intro->setWordWrap(true);
    auto* helpLayout = static_cast<QVBoxLayout*>(help->layout());
    helpLayout->addWidget(intro);
    auto* buttons = new QHBoxLayout;
    btnHelp = new QPushButton("Help", help);
    btnLiveUpdate = new QPushButton("Live Update", help);
    btnAbout = new QPushButton("About", help);
    for (QPushButton* b : {btnHelp, btnLiveUpdate, btnAbout}) {
        b->setStyleSheet(kButtonStyle);
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    helpLayout->addLayout(buttons);
    helpLayout->addStretch(1);
    // Fixed columns: the longest dates must not push the panels around between refreshes.
    grid->setColumnMinimumWidth(0, 290);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 3);
    grid->setRowStretch(1, 2);
}

QWidget* HomePage::panel(const QString& title, QWidget*& body) {
    auto* frame = new QFrame(this);
    frame->setObjectName("panel");
    auto* outer = new QVBoxLayout(frame);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* caption = new QLabel(title, frame);
    caption->setObjectName("panelTitle");
    outer->addWidget(caption);
    body = new QWidget(frame);
    auto* inner = new QVBoxLayout(body);
    inner->setContentsMargins(10, 6, 10, 8);
    inner->setSpacing(3);
    outer->addWidget(body, 1);
    return frame;
}

void HomePage::addRow(QWidget* body, const QString& caption, const QString& initial) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(caption + ":", body));
    row->addStretch(1);
    auto* value = new QLabel(initial, body);
    value->setProperty("role", "value");
    value->setObjectName("value_" + caption);
    row->addWidget(value);
    static_cast<QVBoxLayout*>(body->layout())->addLayout(row);
    values_.insert(caption, value);
}

void HomePage::SetFigures(const HomeFigures& f) {
    const auto set = [this](const char* caption, const std::string& text) {
        values_.value(caption)->setText(QString::fromStdString(text));
    };
    set("Last Scan", f.LastScan);
    set("Errors Found", f.ErrorsFound);
    set("Errors Fixed", f.ErrorsFixed);
    set("Next Scheduled Scan", f.NextScheduledScan);
    set("Last Defrag", f.LastDefrag);
    set("Status", f.Status);
    set("Keys Monitored", f.KeysMonitored);
    set("Attempts Traced", f.AttemptsTraced);
    set("Last Attempt", f.LastAttempt);
    set("Attempt Type", f.AttemptType);
}

QString HomePage::Value(const QString& caption) const {
    const QLabel* label = values_.value(caption);
    return label ? label->text() : QString();
}

void HomePage::SetTip(const QString& tip) {
    tip_->setText(tip);
}
QString HomePage::Tip() const {
    return tip_->text();
}

} // namespace lx::ui
