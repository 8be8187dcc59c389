#include "dialogs/qt/IconFile.h"

#include <algorithm>

#include <QImageReader>

namespace tessarine::dialogs {

namespace {

// Icons are small; a file that claims pictures larger than this is not read as an icon.
constexpr int LargestIconSide = 1024;

} // namespace

QList<QImage> ReadIconImages(const QString& path) {
    QList<QImage> images;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        return images;
    }
    // The reader names no format when it decides by content; ask the content itself.
    const QByteArray format = QImageReader::imageFormat(path);
    const bool isIconFile = format == "ico" || format == "cur";
    const QSize size = reader.size();
    if (isIconFile && size.isValid() &&
        (size.width() > LargestIconSide || size.height() > LargestIconSide)) {
        return images;
    }
    // An icon file keeps its pictures as the images of one file; a GIF animation or any
    // other picture is one icon, shown by its first frame.
    const int count = isIconFile ? std::max(reader.imageCount(), 1) : 1;
    for (int index = 0; index < count; ++index) {
        if (index > 0 && !reader.jumpToImage(index)) {
            break;
        }
        QImage image = reader.read();
        if (image.isNull()) {
            break;
        }
        images.append(image);
    }
    return images;
}

QImage IconAtSize(const QList<QImage>& pictures, int side) {
    const QImage* best = nullptr;
    for (const QImage& picture : pictures) {
        const int pictureSide = std::max(picture.width(), picture.height());
        if (best == nullptr) {
            best = &picture;
            continue;
        }
        const int bestSide = std::max(best->width(), best->height());
        const bool pictureFits = pictureSide >= side;
        const bool bestFits = bestSide >= side;
        if ((pictureFits && (!bestFits || pictureSide < bestSide)) ||
            (!pictureFits && !bestFits && pictureSide > bestSide)) {
            best = &picture;
        }
    }
    if (best == nullptr) {
        return {};
    }
    if (best->width() == side && best->height() == side) {
        return best->convertToFormat(QImage::Format_ARGB32);
    }
    return best->scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace tessarine::dialogs
