/*
 * Keeps a small text record for each chart stem, telling which picture and options its outputs
 * come from, and builds and reads the texts such a record holds. Write and Read are two halves of
 * one line-based format and must change together: what one ends with line ends, the other splits
 * at them. The options key therefore has to stay a single line, which is why the folder names in
 * it are hex-encoded. OutputFilesOfLine turns a picture's JSON line back into file names. A
 * journal object holds nothing but its folder's path, so each call goes to the disk.
 */
#include "cli/OutputJournal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "chart/qt/FileCommit.h"
#include "cli/Choices.h"
#include "picture/qt/FileNames.h"

namespace tessarine::cli {

namespace {

// A record is a few lines of text: this header, the picture's name as the hexadecimal of
// its bytes (a name may hold any byte but NUL, a line end included), the options key, and
// the JSON line once the picture is done.
constexpr char RecordHeader[] = "tessarine-chart journal 1";
constexpr char RecordSuffix[] = ".record";
// A record holds one picture's line; anything far larger is not one.
constexpr qint64 LargestRecordBytes = qint64{64} << 20;

} // namespace

platform::Expected<OutputJournal, QString> OutputJournal::Open(const QString& outputFolder) {
    const QString folder = QDir(outputFolder).filePath(QLatin1String(JournalFolderName));
    // mkpath also makes missing parent folders and succeeds when the folder is there already, so a
    // second run opens the same journal.
    if (!QDir().mkpath(folder)) {
        return platform::Unexpected(QStringLiteral("The journal folder %1 cannot be created.")
                                        .arg(QDir::toNativeSeparators(folder)));
    }
    return OutputJournal(folder);
}

// Read and Write both find a record through here: the stem "cat" gives cat.record in the journal's
// folder.
QString OutputJournal::recordPath(const QString& stem) const {
    return QDir(folder_).filePath(stem + QLatin1String(RecordSuffix));
}

std::optional<JournalRecord> OutputJournal::Read(const QString& stem) const {
    QFile file(recordPath(stem));
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > LargestRecordBytes) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // Each line end closes a part, so a complete record has an empty last part: three lines split
    // into four parts, and a record with its JSON line into five. Text cut off in the middle of a
    // line leaves a last part that is not empty, and is refused.
    QList<QByteArray> lines = bytes.split('\n');
    // Header, name, options, and either a line or nothing, each ending in a line end.
    if (lines.size() < 4 || lines[0] != RecordHeader || !lines.constLast().isEmpty()) {
        return std::nullopt;
    }
    JournalRecord record;
    record.file = picture::NameFromBytes(QByteArray::fromHex(lines[1]));
    record.options = lines[2];
    if (lines.size() == 5) {
        // The split took the line end away; it is put back so that the caller gets the same bytes
        // that Write was given.
        record.line = lines[3] + '\n';
    } else if (lines.size() != 4) {
        return std::nullopt;
    }
    return record;
}

platform::Expected<void, QString> OutputJournal::Write(const QString& stem,
                                                       const JournalRecord& record) const {
    QByteArray bytes = QByteArray(RecordHeader) + '\n' +
                       picture::BytesFromName(record.file).toHex() + '\n' + record.options + '\n';
    // The line must bring its own line end and hold no other. Without it the record would split
    // into four parts with the JSON text as the last, and Read would return nothing.
    if (record.line) {
        bytes += *record.line;
    }
    const QString path = recordPath(stem);
    if (const auto written = chart::CommitFile(
            path, bytes,
            {.sync = platform::DiskSync::Deferred, .link = platform::LinkAtName::Replace});
        !written) {
        return platform::Unexpected(QStringLiteral("its journal record %1 cannot be written: %2")
                                        .arg(QDir::toNativeSeparators(path), written.error()));
    }
    return {};
}

QByteArray OutputOptionsKey(const RunSettings& settings, const palette::PaletteTable& palettes) {
    // The table enters the key as a digest of its colours in palette order. The comma after each
    // number keeps neighbours apart: 1 then 23 would otherwise feed the same digits as 12 then 3.
    QCryptographicHash table(QCryptographicHash::Sha256);
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
            table.addData(QByteArray::number(palettes(p, k)) + ',');
        }
    }
    const QString charted = settings.charted == ChartedPalettes::Best ? QStringLiteral("best")
                            : settings.charted == ChartedPalettes::All
                                ? QStringLiteral("all")
                                : QString::number(settings.chartedPalette);
    // Seventeen significant digits tell any two different doubles apart, so even the smallest
    // change of an adjustment gives another key.
    const auto number = [](double value) { return QString::number(value, 'g', 17); };
    // The seed counts only where something draws from it.
    const QString seed =
        settings.method == MethodChoice::Speckle ? QString::number(settings.seed) : QString();
    // Keys are plain text, so a changed label, order or number format here makes a different key
    // for the same settings. An absent tidy budget leaves "tidy=" empty, which keeps it distinct
    // from a budget of zero, "tidy=0".
    const QStringList parts{
        QStringLiteral("fit=") + FitName(settings.fit),
        QStringLiteral("method=") + MethodName(settings.method),
        QStringLiteral("metric=") + MetricName(settings.metric),
        QStringLiteral("seed=") + seed,
        QStringLiteral("palette=") + charted,
        QStringLiteral("format=") + FormatName(settings.format),
        QStringLiteral("marks=") + QString::number(static_cast<int>(settings.marks)),
        QStringLiteral("adjust=") + number(settings.adjustments.brightness) + QLatin1Char(',') +
            number(settings.adjustments.contrast) + QLatin1Char(',') +
            number(settings.adjustments.saturation) + QLatin1Char(',') +
            number(settings.adjustments.gamma),
        QStringLiteral("tidy=") + (settings.tidyBudget ? number(*settings.tidyBudget) : QString()),
        QStringLiteral("tiles=%1x%2,").arg(settings.tileColumns).arg(settings.tileRows) +
            TilePaletteName(settings.tilePalette),
        QStringLiteral("remap=") + (settings.remap ? QStringLiteral("1") : QStringLiteral("0")),
        QStringLiteral("palettes=") + QString::fromLatin1(table.result().toHex()),
        // The line names its files by these folders as given.
        QStringLiteral("out=") +
            QString::fromLatin1(picture::BytesFromName(settings.outDirectory).toHex()),
        QStringLiteral("project=") +
            QString::fromLatin1(picture::BytesFromName(settings.projectDirectory).toHex()),
    };
    return parts.join(QLatin1Char(';')).toUtf8();
}

// Text that does not parse as a JSON object gives an empty list, as absent keys and arrays simply
// add nothing. The names come as the line holds them, without a look at whether the files exist.
QStringList OutputFilesOfLine(const QByteArray& line) {
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    QStringList files;
    const auto chartFileOf = [&files](const QJsonObject& holder) {
        if (holder.contains(QLatin1String("chartFile"))) {
            files.append(holder.value(QLatin1String("chartFile")).toString());
        }
    };
    chartFileOf(object);
    if (object.contains(QLatin1String("project"))) {
        files.append(object.value(QLatin1String("project")).toString());
    }
    // An entry of either list may name a file itself, and may also hold a "charts" array of its
    // own, whose files follow it.
    for (const char* list : {"charts", "tiles"}) {
        for (const QJsonValue& entry : object.value(QLatin1String(list)).toArray()) {
            chartFileOf(entry.toObject());
            for (const QJsonValue& chart :
                 entry.toObject().value(QLatin1String("charts")).toArray()) {
                chartFileOf(chart.toObject());
            }
        }
    }
    return files;
}

} // namespace tessarine::cli
