#include "shell/ui/NavBar.h"

#include "shell/ui/Art.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <utility>

namespace lx::ui {
namespace {

struct NavItem {
    const char* group;
    const char* caption;
    int page;
};

// The complete mapping of navigation items to page indexes.
constexpr std::array<NavItem, 13> kNavItems = {{
    {"Registry Maintenance", "Scan Registry for Errors", 2},
    {"Registry Maintenance", "Registry Defrag", 12},
    {"Registry Maintenance", "Scheduled Scan Results", 7},
    {"Tools", "Registry Monitor", 5},
    {"Tools", "Registry Locator", 1},
    {"Tools", "BHO Manager", 3},
    {"Tools", "Startup Manager", 4},
    {"Tools", "Uninstaller", 10},
    {"Backups", "Registry Backups", 8},
    {"Backups", "System Restore", 11},
    {"Settings", "Preferences", 9},
    {"Help", "Help", kNoPage},
    {"Help", "About", 13},
}};

constexpr std::array<std::pair<const char*, SectionArt>, 5> kGroups = {{
    {"Registry Maintenance", SectionArt::Maintenance},
    {"Tools", SectionArt::Tools},
    {"Backups", SectionArt::Backups},
    {"Settings", SectionArt::Settings},
    {"Help", SectionArt::Help},
}};

const char* kHeaderStyle =
    "QToolButton { color: white; font: bold 9pt 'DejaVu Sans'; text-align: left;"
    " padding: 5px 6px; border: none; border-radius: 5px;"
    " background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #2f86cf, stop:1 #17528c); }"
    "QToolButton:hover { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #3f9ae6,"
    " stop:1 #1f63a3); }"
    "QToolButton:checked { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #f5a623,"
    " stop:1 #d9780a); }";
const char* kItemStyle =
    "QPushButton { color: #124a78; font: 9pt 'DejaVu Sans'; text-align: left; border: none;"
    " padding: 4px 4px 4px 34px; background: transparent; }"
    "QPushButton:hover { color: #ee9401; text-decoration: underline; }";

} // namespace

NavBar::NavBar(QWidget* parent) : QWidget(parent) {
    setObjectName("navBar");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 8, 6, 8);
    layout->setSpacing(4);
    for (int g = 0; g < static_cast<int>(kGroups.size()); ++g) {
        Group group;
        group.header = new QToolButton(this);
        group.header->setText(kGroups[g].first);
        group.header->setIcon(QIcon(SectionPixmap(kGroups[g].second, 20)));
        group.header->setIconSize(QSize(20, 20));
        group.header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        group.header->setCheckable(true);
        group.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group.header->setStyleSheet(kHeaderStyle);
        group.header->setCursor(Qt::PointingHandCursor);
        group.body = new QWidget(this);
        auto* bodyLayout = new QVBoxLayout(group.body);
        bodyLayout->setContentsMargins(0, 0, 0, 4);
        bodyLayout->setSpacing(0);
        for (const NavItem& item : kNavItems) {
            if (QString(item.group) != kGroups[g].first)
                continue;
            auto* row = new QPushButton(item.caption, group.body);
            row->setStyleSheet(kItemStyle);
            row->setCursor(Qt::PointingHandCursor);
            row->setProperty("pageIndex", kNoPage);
            bodyLayout->addWidget(row);
            group.items.push_back(row);
            connect(row, &QPushButton::clicked, this, [this, row] {
                const int page = row->property("pageIndex").toInt();
                if (row->text() == "Help" && page == kNoPage) {
                    if (OnHelp)
                        OnHelp();
                } else if (page != kNoPage && OnItem) {
                    OnItem(page);
                }
            });
        }
        group.body->setVisible(false);
        connect(group.header, &QToolButton::clicked, this, [this, g] { ToggleGroup(g); });
        layout->addWidget(group.header);
        layout->addWidget(group.body);
        groups_.push_back(group);
    }
    layout->addStretch(1);
    // A small card at the foot of the bar.
    QPixmap card(184, 92);
    card.fill(Qt::transparent);
    {
        QPainter p(&card);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(156, 199, 232), 1));
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawRoundedRect(QRectF(0.5, 0.5, 183, 91), 10, 10);
        PaintLogo(p, QRectF(10, 18, 56, 56));
        p.setPen(QColor(16, 72, 118));
        p.setFont(QFont("DejaVu Sans", 10, QFont::Bold));
        p.drawText(QRectF(74, 22, 106, 20), Qt::AlignLeft | Qt::AlignVCenter, "Lumivex");
        p.setPen(QColor(90, 122, 150));
        p.setFont(QFont("DejaVu Sans", 7));
        p.drawText(QRectF(74, 42, 106, 34), Qt::AlignLeft | Qt::TextWordWrap,
                   "A clean registry is a fast registry.");
    }
    auto* foot = new QLabel(this);
    foot->setPixmap(card);
    layout->addWidget(foot, 0, Qt::AlignHCenter);
}

QString NavBar::GroupCaption(int group) const {
    return groups_.at(group).header->text();
}

bool NavBar::IsOpen(int group) const {
    return groups_.at(group).body->isVisibleTo(this);
}

void NavBar::ToggleGroup(int group) {
    const bool open = !IsOpen(group);
    for (int g = 0; g < GroupCount(); ++g) {
        const bool show = open && g == group;
        groups_[g].body->setVisible(show);
        groups_[g].header->setChecked(show);
    }
}

void NavBar::CloseAll() {
    for (Group& g : groups_) {
        g.body->setVisible(false);
        g.header->setChecked(false);
    }
}

QPushButton* NavBar::Item(const QString& caption) const {
    for (const Group& g : groups_)
        for (QPushButton* row : g.items)
            if (row->text() == caption)
                return row;
    return nullptr;
}

QToolButton* NavBar::Header(int group) const {
    return groups_.at(group).header;
}

void NavBar::AssignPageIndexes() {
    for (const NavItem& item : kNavItems)
        if (QPushButton* row = Item(item.caption))
            row->setProperty("pageIndex", item.page);
}

} // namespace lx::ui
