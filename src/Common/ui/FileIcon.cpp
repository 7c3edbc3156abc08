#include "Common/ui/FileIcon.h"

#include "platform/files/FileSystem.h"
#include "platform/system/FileIcons.h"
#include "platform/text/Encoding.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>

namespace lx::ui {

namespace {

QImage decode(const std::string& ico) {
    if (ico.empty())
        return {};
    return QImage::fromData(reinterpret_cast<const uchar*>(ico.data()),
                            static_cast<int>(ico.size()), "ICO");
}

std::string extensionOf(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return text::asciiLower(path.substr(dot));
}

QIcon typeIcon(const std::string& path) {
    QStyle* style = QApplication::style();
    if (!style)
        return {};
    const auto fs = platform::FileSystem::current();
    DWORD error = 0;
    const auto info = fs ? fs->info(text::ansiToUtf8(path), error) : std::nullopt;
    if (info && info->isDirectory())
        return style->standardIcon(QStyle::SP_DirIcon);
    const std::string ext = extensionOf(path);
    if (ext == ".exe" || ext == ".com" || ext == ".bat" || ext == ".cmd")
        return style->standardIcon(QStyle::SP_ComputerIcon);
    return style->standardIcon(QStyle::SP_FileIcon);
}

} // namespace

QIcon GetSmallFileIcon(const std::string& path, int index) {
    const platform::FileIcon icon = platform::fileIcon(path, 16, index < 0 ? 0 : index);
    const QImage image = decode(icon.ico);
    if (!image.isNull())
        return QIcon(QPixmap::fromImage(image));
    return typeIcon(path);
}

QPixmap IconPicture(const std::string& path, int size) {
    const std::string ext = extensionOf(path);
    if (ext != ".ico" && ext != ".exe" && ext != ".dll")
        return {};
    const platform::FileIcon icon = platform::fileIcon(path, size, 0);
    const QImage image = decode(icon.ico);
    if (image.isNull())
        return {};
    QPixmap picture(size, size);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage fitted =
        image.size() == QSize(size, size)
            ? image
            : image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage((size - fitted.width()) / 2, (size - fitted.height()) / 2, fitted);
    return picture;
}

} // namespace lx::ui
