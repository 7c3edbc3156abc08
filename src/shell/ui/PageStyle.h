#pragma once
// Style sheets the module pages share, so that every page looks like the Home page: white cards
// with a blue title strip, orange action buttons.

namespace lx::ui {

inline constexpr const char* kCardStyle =
    "QFrame#card { background: white; border: 1px solid #9cc7e8; border-radius: 8px; }"
    "QLabel#cardTitle { color: white; font: bold 9pt 'DejaVu Sans'; padding: 4px 10px;"
    " border-top-left-radius: 7px; border-top-right-radius: 7px;"
    " background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #3f9ae6, stop:1 #17528c); }"
    "QLabel { font: 8pt 'DejaVu Sans'; color: #1d3b57; }";

inline constexpr const char* kActionButtonStyle =
    "QPushButton { color: white; font: bold 8pt 'DejaVu Sans'; padding: 5px 14px; border: none;"
    " border-radius: 5px; background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #f7b13c,"
    " stop:1 #d9780a); }"
    "QPushButton:hover { background: #f5a623; }"
    "QPushButton:disabled { background: #c9d6e2; color: #f4f7fa; }";

inline constexpr const char* kQuietButtonStyle =
    "QPushButton { color: #104876; font: bold 8pt 'DejaVu Sans'; padding: 5px 12px;"
    " border: 1px solid #9cc7e8; border-radius: 5px; background: qlineargradient(x1:0,y1:0,"
    " x2:0,y2:1, stop:0 #ffffff, stop:1 #e3f0fb); }"
    "QPushButton:hover { background: #f3f9fe; }"
    "QPushButton:disabled { color: #9fb3c4; }";

inline constexpr const char* kProgressBarStyle =
    "QProgressBar { border: 1px solid #9cc7e8; border-radius: 4px; background: #f3f9fe;"
    " height: 14px; text-align: center; font: 7pt 'DejaVu Sans'; color: #104876; }"
    "QProgressBar::chunk { border-radius: 3px; background: qlineargradient(x1:0,y1:0,x2:0,y2:1,"
    " stop:0 #6cc04a, stop:1 #3a8f22); }";

// Pages built round a report list or tree: a large title, a white panel with a blue caption
// strip, the list and orange buttons.
inline constexpr const char* kReportPageStyle =
    "QLabel#lblTitle, QLabel#cxLabel1 { font: bold 15pt 'DejaVu Sans'; color: #104876; }"
    "QLabel#lblStatus { font: 8pt 'DejaVu Sans'; color: #5a7a96; }"
    "QLabel#lblSubtitle { font: 8pt 'DejaVu Sans'; color: #1d3b57; }"
    "QFrame#panel { background: white; border: 1px solid #9cc7e8; border-radius: 8px; }"
    "QLabel#panelTitle { color: white; font: bold 9pt 'DejaVu Sans'; padding: 4px 10px;"
    " border-top-left-radius: 7px; border-top-right-radius: 7px;"
    " background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #3f9ae6, stop:1 #17528c); }"
    "QTableWidget, QTreeWidget { border: none; border-bottom-left-radius: 7px; "
    "border-bottom-right-radius: 7px;"
    " background: white; alternate-background-color: #f2f8fd; gridline-color: #d6e7f5;"
    " font: 8pt 'DejaVu Sans'; color: #1d3b57; selection-background-color: #217ec4;"
    " selection-color: white; }"
    "QTableWidget:disabled, QTreeWidget:disabled { color: #8aa3b8; }"
    "QHeaderView::section { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #fbfdff,"
    " stop:1 #e1eef9); color: #104876; font: bold 8pt 'DejaVu Sans'; border: none;"
    " border-right: 1px solid #c9dff1; border-bottom: 1px solid #9cc7e8; padding: 4px 6px; }"
    "QPushButton { color: white; font: bold 8pt 'DejaVu Sans'; padding: 6px 16px; border: none;"
    " border-radius: 5px; background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #f7b13c,"
    " stop:1 #d9780a); }"
    "QPushButton:hover { background: #f5a623; }"
    "QPushButton:disabled { background: #c6d5e3; color: #eef3f8; }";

} // namespace lx::ui
