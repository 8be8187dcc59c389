#pragma once

#include <cstdint>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/Expected.h"

namespace tessarine::cli {

// How the names in a list of pictures are separated: one a line, or by NUL bytes (as
// `find -print0` writes them, for names that hold a line end).
enum class ListSeparator { LineEnd, Nul };

// The picture names in the bytes of a list, in their order. Each name keeps its exact bytes
// (see picture::NameFromBytes); empty entries, such as the end of the last line, are no names.
QStringList PictureNamesInList(const QByteArray& bytes, ListSeparator separator);

// Reads the list in the file at path, or standard input for "-". A failure's error is the
// reason, naming the list.
platform::Expected<QStringList, QString> ReadPictureList(const QString& path,
                                                         ListSeparator separator);

// The SHA-256 of a picture's name as given, over its exact bytes: the one number that both
// its share of a divided run and its output names come from, so that neither depends on the
// other pictures or on their order.
QByteArray PathDigest(const QString& path);

// The share, 0..count-1, that a picture with this name belongs to when a run is divided into
// count shares: the first eight bytes of its digest as a number, modulo count.
std::uint64_t ShareOf(const QString& path, std::uint64_t count);

// The pictures of the list that fall into the share `index` of `count`, in their order.
QStringList PicturesOfShare(const QStringList& pictures, std::uint64_t index, std::uint64_t count);

} // namespace tessarine::cli
