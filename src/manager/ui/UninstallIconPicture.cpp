#include "manager/ui/UninstallIconPicture.h"

#include "platform/files/FileSystem.h"
#include "platform/text/Encoding.h"

#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace lx::manager::ui {

namespace {

std::optional<QString> hostPath(const std::string& windowsPath) {
    auto files = platform::FileSystem::current();
    if (!files)
        return std::nullopt;
    const auto host = files->toHost(text::ansiToUtf8(windowsPath));
    if (!host)
        return std::nullopt;
    return QString::fromStdString(*host);
}

QPixmap onBackground(const QImage& image, int size, QColor background) {
    QPixmap picture(size, size);
    picture.fill(background);
    QPainter p(&picture);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage scaled =
        image.size() == QSize(size, size)
            ? image
            : image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p.drawImage((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
    return picture;
}

std::optional<QImage> readIco(const QString& path, int size) {
    QImageReader reader(path, "ico");
    if (!reader.canRead())
        return std::nullopt;
    // Among the images of the file, the one whose width is closest to the size asked for.
    QImage best;
    int bestDistance = INT_MAX;
    const int count = std::max(1, reader.imageCount());
    for (int i = 0; i < count && i < 16; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        QImage image = reader.read();
        if (image.isNull())
            continue;
        const int distance = std::abs(image.width() - size);
        if (distance < bestDistance) {
            best = image;
            bestDistance = distance;
        }
    }
    if (best.isNull())
        return std::nullopt;
    return best;
}

void paintProgram(QPainter& p, QColor top, QColor bottom) {
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 4, 0, 28);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(bottom.darker(130), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(3.5, 5.5, 25, 21), 3, 3);
    p.setBrush(QColor(255, 255, 255, 230));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(6, 11, 20, 13));
    p.setBrush(bottom);
    p.drawRect(QRectF(8, 14, 10, 2));
    p.drawRect(QRectF(8, 18, 14, 2));
}

} // namespace

std::optional<QPixmap> IconPicture(const std::string& windowsPath, int size, QColor background) {
    const auto dot = windowsPath.rfind('.');
    const std::string ext =
        dot == std::string::npos ? "" : text::asciiLower(windowsPath.substr(dot));
    if (ext != ".ico" && ext != ".exe" && ext != ".dll")
        return std::nullopt;
    const auto path = hostPath(windowsPath);
    if (!path)
        return std::nullopt;
    if (ext == ".ico") {
        const auto image = readIco(*path, size);
        if (!image)
            return std::nullopt;
        return onBackground(*image, size, background);
    }
    return std::nullopt;
}

QPixmap DefaultProgramIcon() {
    QPixmap picture(32, 32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    paintProgram(p, QColor(90, 170, 240), QColor(23, 82, 140));
    return picture;
}

QPixmap DefaultMissingIcon() {
    QPixmap picture(32, 32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    paintProgram(p, QColor(200, 206, 214), QColor(110, 120, 132));
    return picture;
}

} // namespace lx::manager::ui
