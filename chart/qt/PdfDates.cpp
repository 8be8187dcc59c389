#include "chart/qt/PdfDates.h"

#include <QDateTime>
#include <QtGlobal>

namespace tessarine::chart {

std::optional<std::int64_t> SourceDateEpoch() {
    const QByteArray text = qgetenv("SOURCE_DATE_EPOCH");
    // Ten thousand years' worth of seconds, far beyond any date a PDF can write.
    constexpr qsizetype MostDigits = 12;
    if (text.isEmpty() || text.size() > MostDigits) {
        return std::nullopt;
    }
    std::int64_t seconds = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        seconds = seconds * 10 + (digit - '0');
    }
    return seconds;
}

void StampSourceDate(QByteArray& pdf) {
    if (const std::optional<std::int64_t> seconds = SourceDateEpoch()) {
        StampCreationDate(pdf, *seconds);
    }
}

namespace {

// Moves every object of the cross-reference table that starts after `from` by `shift` bytes,
// and the table's own position at the end of the file. The table is the one the PDF writer
// writes: "xref", subsections of "first count" and entries of exactly 20 bytes each, ten
// digits of offset first, then "trailer" and "startxref" with the table's offset. Returns
// false, leaving pdf as it was, for a file of any other shape.
bool moveObjects(QByteArray& pdf, qsizetype from, qsizetype shift) {
    constexpr qsizetype EntryBytes = 20;
    constexpr int OffsetDigits = 10;
    QByteArray moved = pdf;
    const qsizetype table = moved.lastIndexOf("\nxref\n");
    const qsizetype trailer = moved.indexOf("trailer", table);
    const qsizetype start = moved.lastIndexOf("startxref\n");
    if (table < from || trailer < 0 || start < trailer) {
        return false;
    }
    qsizetype at = table + 6;
    while (at < trailer) {
        const qsizetype lineEnd = moved.indexOf('\n', at);
        const QList<QByteArray> header = moved.mid(at, lineEnd - at).trimmed().split(' ');
        bool countRead = false;
        const qsizetype count = header.size() == 2 ? header[1].toLongLong(&countRead) : 0;
        if (lineEnd < 0 || !countRead || lineEnd + 1 + count * EntryBytes > trailer) {
            return false;
        }
        at = lineEnd + 1;
        for (qsizetype entry = 0; entry < count; ++entry, at += EntryBytes) {
            bool read = false;
            const qint64 offset = moved.mid(at, OffsetDigits).toLongLong(&read);
            if (!read) {
                return false;
            }
            if (moved.at(at + EntryBytes - 3) == 'n' && offset > from) {
                moved.replace(at, OffsetDigits,
                              QByteArray::number(offset + shift).rightJustified(OffsetDigits, '0'));
            }
        }
    }
    const qsizetype digits = start + qsizetype{sizeof "startxref\n"} - 1;
    const qsizetype digitsEnd = moved.indexOf('\n', digits);
    bool read = false;
    const qint64 position = moved.mid(digits, digitsEnd - digits).toLongLong(&read);
    if (digitsEnd < 0 || !read) {
        return false;
    }
    moved.replace(digits, digitsEnd - digits, QByteArray::number(position + shift));
    pdf = std::move(moved);
    return true;
}

} // namespace

void StampCreationDate(QByteArray& pdf, std::int64_t secondsSince1970) {
    // The writer puts "/CreationDate (D:YYYYMMDDHHmmSS" and then Z for UTC or the local
    // time's offset, as "+01'00'", and the closing parenthesis.
    static constexpr char Key[] = "/CreationDate (";
    const qsizetype at = pdf.indexOf(Key);
    if (at < 0) {
        return;
    }
    const qsizetype open = at + qsizetype{sizeof Key} - 2;
    const qsizetype close = pdf.indexOf(')', open);
    if (close < 0) {
        return;
    }
    const QDateTime when = QDateTime::fromSecsSinceEpoch(secondsSince1970, Qt::UTC);
    const QByteArray date =
        "(D:" + when.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z)";
    const qsizetype length = close + 1 - open;
    if (date.size() > length) {
        return; // never the case for the writer's own dates, which are as long or longer
    }
    // The same date gives the same bytes in every time zone: the shorter date takes the
    // place of the writer's, and the objects after it move up.
    QByteArray stamped = pdf;
    stamped.replace(open, length, date);
    if (moveObjects(stamped, open, date.size() - length)) {
        pdf = std::move(stamped);
        return;
    }
    // A file of another shape keeps its offsets: spaces after the date are white space to
    // a PDF reader.
    pdf.replace(open, length, date + QByteArray(length - date.size(), ' '));
}

} // namespace tessarine::chart
