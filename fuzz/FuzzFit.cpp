// Feeds arbitrary bytes through the fit's path: the picture decoded band by band straight
// into the area averages, for the fit window's picture and for a 32 x 32 result at once.
// The loader reads from a path, so each input is written to one scratch file first.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "picture/qt/PictureFit.h"
#include "picture/qt/StreamedFit.h"

namespace {

constexpr int FittedSide = 32;
constexpr QRgb Back = 0xFF10C020;

QString& scratchFile() {
    static QString path;
    return path;
}

// The image readers warn about every broken input they meet; thousands of inputs a second
// would drown the fuzzer's own report.
void discardMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

void mustHold(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The image plug-ins and colour conversions need the application object.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    qInstallMessageHandler(discardMessage);
    static QTemporaryDir folder;
    mustHold(folder.isValid());
    scratchFile() = folder.filePath(QStringLiteral("input"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        QFile file(scratchFile());
        mustHold(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        mustHold(file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) ==
                 static_cast<qint64>(size));
    }
    // The mode comes from the last byte, so that every mode is reached.
    const auto mode = static_cast<tessarine::picture::FitMode>(size == 0 ? 0 : data[size - 1] % 3);
    tessarine::picture::FitFileRequest request;
    request.mode = mode;
    request.backColor = Back;
    const tessarine::picture::FittedFile result =
        tessarine::picture::FitFile(scratchFile(), request);
    const tessarine::SourcePicture& source = result.source;

    // A result is a picture or a reason, never both and never neither.
    mustHold(source.loaded() != source.picture.isNull());
    if (source.problem == tessarine::PictureProblem::TooLarge) {
        mustHold(source.claimedSize.isValid());
    }
    if (!source.loaded()) {
        return 0;
    }
    mustHold(result.fitted.width() == FittedSide && result.fitted.height() == FittedSide);
    mustHold(std::max(source.picture.width(), source.picture.height()) <=
             tessarine::picture::WorkingSide);
    // The fit window's own fit of its picture, as a drag makes it.
    const QImage again = tessarine::picture::FitPicture(source.picture, mode, Back);
    mustHold(again.size() == result.fitted.size());
    volatile QRgb first = result.fitted.pixel(0, 0);
    static_cast<void>(first);
    return 0;
}
