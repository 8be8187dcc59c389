#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "cli/CommandLine.h"
#include "palette/PaletteTable.h"
#include "platform/Expected.h"

namespace tessarine::cli {

// The folder, inside the output folder, where the journal keeps one record per picture.
inline constexpr char JournalFolderName[] = ".tessarine-chart";

// What the journal knows of the outputs named by one stem: which picture they are made from,
// with which options, and once all of them are in place, the picture's JSON line.
struct JournalRecord {
    QString file; // the picture's path as given
    QByteArray options;
    std::optional<QByteArray> line;
};

// The journal of an output folder: a record per chart stem, written whole (a new file renamed
// into place) before the picture's first output, and again with its line after its last.
// A record that names a picture is what lets a later run replace that picture's outputs, and
// a record with a line is what lets --skip-existing pass the picture over.
class OutputJournal {
public:
    // The journal in the folder given (created when missing), which holds the picture's
    // outputs: --out, or --save-project where there is no --out.
    static platform::Expected<OutputJournal, QString> Open(const QString& outputFolder);

    // The record of the stem; nothing when there is none or it cannot be read.
    [[nodiscard]] std::optional<JournalRecord> Read(const QString& stem) const;
    // Puts the record in place whole. A failure's error is a reason to follow "could not
    // chart the picture:".
    [[nodiscard]] platform::Expected<void, QString> Write(const QString& stem,
                                                          const JournalRecord& record) const;

private:
    explicit OutputJournal(QString folder) : folder_(std::move(folder)) {}
    [[nodiscard]] QString recordPath(const QString& stem) const;
    QString folder_;
};

// The options that shape a picture's line and outputs, as one line of text: two runs whose
// keys agree make the same outputs of the same picture.
QByteArray OutputOptionsKey(const RunSettings& settings, const palette::PaletteTable& palettes);

// The files that a picture's JSON line names as written: its charts' and tiles' files and
// its project.
QStringList OutputFilesOfLine(const QByteArray& line);

} // namespace tessarine::cli
