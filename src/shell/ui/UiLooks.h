#pragma once
// Colours and sizes every window of the program shares.

#include <QColor>
#include <QSize>

namespace lx::ui {

inline const QColor kPageBackground(218, 239, 252);
inline const QColor kHomeLinkOnHome(11, 111, 18);
inline const QColor kHomeLinkOnPage(238, 148, 1);
inline const QColor kSplashTextBlue(20, 98, 131);
inline const QColor kAccentDark(16, 72, 118);
inline const QColor kAccent(33, 126, 196);

inline constexpr QSize kMainClientSize(770, 485);
inline constexpr QSize kModulePageSize(561, 345);
inline constexpr QSize kPageMinimumSize(558, 342);
inline constexpr QSize kHostFormMinimumSize(566, 376);
inline constexpr QSize kSplashSize(436, 299);
inline constexpr int kCornerEllipse = 20;

} // namespace lx::ui
