/*
 * Turns the bytes of a picture list into names and picks out the names that belong to one share of
 * a divided run. Reading gathers the whole list before any name is split off, so a failed read
 * gives an error and no partial list. Sharing works on one name at a time and keeps no state
 * between names.
 */
#include "cli/PictureList.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "picture/qt/FileNames.h"

namespace tessarine::cli {

QStringList PictureNamesInList(const QByteArray& bytes, ListSeparator separator) {
    const char end = separator == ListSeparator::Nul ? '\0' : '\n';
    QStringList names;
    qsizetype start = 0;
    while (start < bytes.size()) {
        // A last name needs no separator after it. In "a\n\nb" the entries run 0 to 1, then an
        // empty one at 2, then from 3, where indexOf finds nothing and the size, 4, ends the name.
        qsizetype stop = bytes.indexOf(end, start);
        if (stop < 0) {
            stop = bytes.size();
        }
        if (stop > start) {
            names.append(picture::NameFromBytes(bytes.sliced(start, stop - start)));
        }
        start = stop + 1;
    }
    return names;
}

platform::Expected<QStringList, QString> ReadPictureList(const QString& path,
                                                         ListSeparator separator) {
    const bool standardInput = path == QLatin1String("-");
    const QString shown =
        standardInput ? QStringLiteral("standard input") : QDir::toNativeSeparators(path);
    // The list's own name may hold bytes that are not UTF-8, so it is opened by its bytes.
    const int descriptor =
        standardInput ? STDIN_FILENO
                      : ::open(picture::BytesFromName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return platform::Unexpected(QStringLiteral("The list %1 cannot be read: %2.")
                                        .arg(shown, QString::fromLocal8Bit(std::strerror(errno))));
    }
    QFile file;
    // Once opened, the QFile closes the list's descriptor when it goes out of scope, on the error
    // returns too; standard input belongs to the process and stays open.
    if (!file.open(descriptor, QIODevice::ReadOnly,
                   standardInput ? QFileDevice::DontCloseHandle : QFileDevice::AutoCloseHandle)) {
        return platform::Unexpected(
            QStringLiteral("The list %1 cannot be read: %2.").arg(shown, file.errorString()));
    }
    // readAll() gives no word of a failed read; the list is read in pieces so that a read
    // error stops it instead of leaving a list that silently ends early.
    constexpr qint64 PieceBytes = qint64{1} << 20;
    QByteArray bytes;
    for (;;) {
        const QByteArray piece = file.read(PieceBytes);
        // An empty piece comes both at the end and on a failed read, and only error() tells them
        // apart. A short piece, as a pipe may give, is not the end.
        if (piece.isEmpty()) {
            if (file.error() != QFileDevice::NoError) {
                return platform::Unexpected(QStringLiteral("The list %1 cannot be read: %2.")
                                                .arg(shown, file.errorString()));
            }
            break;
        }
        bytes.append(piece);
    }
    return PictureNamesInList(bytes, separator);
}

QByteArray PathDigest(const QString& path) {
    return QCryptographicHash::hash(picture::BytesFromName(path), QCryptographicHash::Sha256);
}

// count must not be 0, as it is the divisor.
std::uint64_t ShareOf(const QString& path, std::uint64_t count) {
    const QByteArray digest = PathDigest(path);
    std::uint64_t number = 0;
    for (int i = 0; i < 8; ++i) {
        // The first byte ends up highest: 00 00 00 00 00 00 01 02 gives 258, which is share 2 of
        // 4. Without the cast, a signed char of 0x80 or more would be sign-extended and set all
        // the higher bits.
        number = (number << 8U) | static_cast<std::uint8_t>(digest[i]);
    }
    return number % count;
}

// For one count, the indexes 0 to count-1 together take each entry exactly once, and a name listed
// twice lands in the same share both times. An index of count or more gives an empty list.
QStringList PicturesOfShare(const QStringList& pictures, std::uint64_t index, std::uint64_t count) {
    QStringList share;
    for (const QString& path : pictures) {
        if (ShareOf(path, count) == index) {
            share.append(path);
        }
    }
    return share;
}

} // namespace tessarine::cli
