#pragma once
// The program's pictures, drawn in code: the logo, the banner, the splash, the section icons
// and the window buttons.

#include <QIcon>
#include <QPixmap>
#include <QRect>

class QPainter;

namespace lx::ui {

enum class SectionArt { Maintenance, Tools, Backups, Settings, Help };
enum class ButtonArt { Minimise, Detach, DetachHome, Close };

// The logo: a blue disc with a glowing registry cube.
void PaintLogo(QPainter& p, const QRectF& box);
QIcon AppIcon();
void PaintBanner(QPainter& p, const QRect& box);
void PaintSplash(QPainter& p, const QRect& box);
QPixmap SectionPixmap(SectionArt art, int size);
QPixmap ButtonPixmap(ButtonArt art, int size, bool hover);

} // namespace lx::ui
