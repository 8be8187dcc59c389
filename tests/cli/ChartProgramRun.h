#pragma once

// tessarine-chart run as a process in tests: its output read back as JSON objects, its
// error stream kept, and pictures made in code to feed it.

#include <QByteArray>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tessarine::testing {

inline const QString Program = QStringLiteral(TESSARINE_CHART_PROGRAM);
inline const QString BuiltInPicture = QStringLiteral(TESSARINE_SOURCE_DIR "/resources/builtin.jpg");
// A run of a few hundred small pictures takes well under a second; the bound only keeps a
// hanging program from hanging the test.
inline constexpr int ProcessTimeoutMilliseconds = 120000;

struct Run {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
    QList<QJsonObject> objects; // one per line of output
};

enum class Output { Json, Text };

// What a started run of the program gave, once it has finished; a run that does not finish
// normally ends the test.
inline Run finishedRun(QProcess& process, Output kind = Output::Json) {
    if (!process.waitForFinished(ProcessTimeoutMilliseconds) ||
        process.exitStatus() != QProcess::NormalExit) {
        qFatal("tessarine-chart did not finish normally: %s", qPrintable(process.errorString()));
    }
    Run run;
    run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    for (const QByteArray& line : run.output.split('\n')) {
        if (line.isEmpty() || kind == Output::Text) {
            continue;
        }
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            qFatal("not a JSON object: %s", line.constData());
        }
        run.objects.append(document.object());
    }
    return run;
}

inline Run
runProgram(const QStringList& arguments, Output kind = Output::Json,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(Program, arguments);
    return finishedRun(process, kind);
}

// The lines of the error stream that Tessarine wrote itself (Qt may add its own warnings,
// such as one about a missing runtime folder on a bare machine).
inline QList<QByteArray> programErrorLines(const QByteArray& errors) {
    QList<QByteArray> lines;
    for (const QByteArray& line : errors.split('\n')) {
        if (line.startsWith("tessarine-chart:")) {
            lines.append(line);
        }
    }
    return lines;
}

// A picture whose every pixel differs from its neighbours, so that any shift shows.
inline QImage patterned(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(
                x, y,
                qRgb((x * 37 + seed * 11) % 256, (y * 23 + seed * 5) % 256, (x * y + seed) % 256));
        }
    }
    return image;
}

} // namespace tessarine::testing
