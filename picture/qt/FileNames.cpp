/*
 * Carries file names between raw bytes and QString without losing bytes that are not valid UTF-8,
 * and opens files under such names. A byte that starts no valid sequence becomes a lone low
 * surrogate holding its value, and the way back to bytes, the display forms and the file access
 * recognise it by one shared test. Names with no such unit take the plain UTF-8 path. For the
 * others the file is opened by its original bytes and reached through a descriptor path that plain
 * text can spell.
 */
#include "picture/qt/FileNames.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarine::picture {

namespace {

constexpr char16_t ForeignByteBase = 0xDC00;

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at bytes[i] and its code point, or 0 where the
// byte starts none: no overlong forms, no surrogates, nothing past U+10FFFF.
int sequenceAt(const QByteArray& bytes, qsizetype i, char32_t& point) {
    // The cast matters where char is signed: a byte such as 0xE9 would otherwise be negative and
    // miss every range below.
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    int length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    // 0xC0 and 0xC1 are left out because they could only encode values below 0x80, which one byte
    // already covers.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (i + length > bytes.size()) {
        return 0;
    }
    for (int k = 1; k < length; ++k) {
        if (!isContinuation(at(i + k))) {
            return 0;
        }
        point = (point << 6) | (at(i + k) & 0x3F);
    }
    // E0 80 80 gives 0, below 0x800, so it is refused as overlong. ED B2 80 would give U+DC80, the
    // very unit that stands for a stray byte 0x80; accepting it would make two byte strings share
    // one name.
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point < 0xE000)) {
        return 0;
    }
    return length;
}

bool isForeignByte(char16_t unit) {
    return unit >= ForeignByteBase + 0x80 && unit <= ForeignByteBase + 0xFF;
}

// A lone surrogate of the foreign-byte range: one not paired with a high surrogate before.
bool foreignAt(const QString& name, qsizetype i) {
    // U+10080 is stored as D800 DC80, so its second half falls in the range too; the unit before
    // it tells the two apart.
    return isForeignByte(name[i].unicode()) && (i == 0 || !name[i - 1].isHighSurrogate());
}

} // namespace

QString NameFromBytes(const QByteArray& bytes) {
    QString name;
    name.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t point = 0;
        const int length = sequenceAt(bytes, i, point);
        if (length == 0) {
            // Only one byte is consumed, and decoding resumes at the next: E2 82 41 becomes
            // U+DCE2, U+DC82 and "A".
            name.append(QChar(
                static_cast<char16_t>(ForeignByteBase + static_cast<unsigned char>(bytes[i]))));
            ++i;
            continue;
        }
        name.append(QString::fromUcs4(&point, 1));
        i += length;
    }
    return name;
}

QByteArray BytesFromName(const QString& name) {
    if (!HasForeignBytes(name)) {
        return name.toUtf8();
    }
    QByteArray bytes;
    qsizetype plainStart = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (foreignAt(name, i)) {
            // The stretch before the foreign unit is encoded separately, since toUtf8 has no valid
            // encoding for a lone surrogate.
            bytes.append(name.mid(plainStart, i - plainStart).toUtf8());
            bytes.append(static_cast<char>(name[i].unicode() - ForeignByteBase));
            plainStart = i + 1;
        }
    }
    bytes.append(name.mid(plainStart).toUtf8());
    return bytes;
}

bool HasForeignBytes(const QString& name) {
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (foreignAt(name, i)) {
            return true;
        }
    }
    return false;
}

QString ChartNameFromName(const QString& name) {
    QString chartName = name;
    for (qsizetype i = 0; i < chartName.size(); ++i) {
        if (foreignAt(name, i)) {
            // One unit replaces one unit, so the length stays the same, but the original byte can
            // no longer be recovered.
            chartName[i] = QChar::ReplacementCharacter;
        }
    }
    return chartName;
}

QString PrintableText(const QString& text) {
    QString printable;
    printable.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        int byte = -1;
        if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F)) {
            byte = unit;
        } else if (foreignAt(text, i)) {
            byte = unit - ForeignByteBase;
        }
        if (byte < 0) {
            printable.append(text[i]);
        } else {
            // Two hex digits, zero-filled: a line feed prints as \x0a and a foreign byte 0xFF as
            // \xff.
            printable.append(QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0')));
        }
    }
    return printable;
}

// On success the caller owns the descriptor and must close it.
platform::Expected<int, FileRefusal> OpenRegularFile(const QByteArray& name) {
    const auto refusal = [](FileRefusal::Kind kind, int error) {
        return platform::Unexpected(FileRefusal{kind, error});
    };
    struct stat status {};
    if (name.isEmpty() || ::stat(name.constData(), &status) != 0) {
        const int error = name.isEmpty() ? ENOENT : errno;
        return refusal(error == ENOENT || error == ENOTDIR ? FileRefusal::Kind::Missing
                                                           : FileRefusal::Kind::Unreadable,
                       error);
    }
    if (!S_ISREG(status.st_mode)) {
        return refusal(FileRefusal::Kind::NotAFile, 0);
    }
    // O_NONBLOCK keeps the open from waiting for a writer should the name have become a FIFO since
    // the stat above.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return refusal(errno == ENOENT ? FileRefusal::Kind::Missing : FileRefusal::Kind::Unreadable,
                       errno);
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    // The type is checked again on the open descriptor, because the name may by now lead to
    // another file. Non-blocking mode was wanted only for the open, so it is cleared here.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(descriptor);
        return refusal(FileRefusal::Kind::NotAFile, 0);
    }
    return descriptor;
}

PictureFileAccess::PictureFileAccess(const QString& name) : path_(name) {
    if (!HasForeignBytes(name)) {
        return;
    }
    // A name that is no regular file stays as it is: the reader finds and names the problem.
    if (const auto opened = OpenRegularFile(BytesFromName(name))) {
        descriptor_ = *opened;
        // This path is valid only while descriptor_ stays open, so it must not be used after this
        // object is destroyed.
        path_ = QStringLiteral("/proc/self/fd/%1").arg(descriptor_);
    }
}

PictureFileAccess::~PictureFileAccess() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

} // namespace tessarine::picture
