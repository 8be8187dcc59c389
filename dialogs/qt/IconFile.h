#pragma once

#include <QImage>
#include <QList>
#include <QString>

namespace tessarine::dialogs {

// The pictures of the icon that a file holds. An icon file (.ico) holds one icon drawn at
// several sizes, in the order the file stores them; every other picture that Qt reads is
// an icon drawn once. A file that cannot be read holds no icon and gives an empty list.
QList<QImage> ReadIconImages(const QString& path);

// Of the pictures of one icon, the one that shows best at side x side pixels: the
// smallest that is at least that large, else the largest; scaled to exactly that size.
QImage IconAtSize(const QList<QImage>& pictures, int side);

} // namespace tessarine::dialogs
