// Feeds arbitrary bytes through the picture loader, the path every chosen file takes.
// The loader reads from a path, so each input is written to one scratch file first.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "picture/qt/SourcePicture.h"

namespace {

// The main window reads the top-left 32 x 32 pixels of a loaded picture.
constexpr int SourceSide = 32;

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
    // The image plug-ins (JPEG, GIF, ICO, ...) are found through the application object.
    static QCoreApplication application(*argc, *argv);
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
    const tessarine::SourcePicture result = tessarine::SourcePicture::Load(scratchFile());

    // A result is a picture or a reason, never both and never neither.
    mustHold(result.loaded() != result.picture.isNull());
    if (result.problem == tessarine::PictureProblem::TooLarge) {
        mustHold(result.claimedSize.isValid());
    }
    mustHold(!tessarine::PictureProblemMessage(scratchFile(), result).isEmpty());
    if (result.loaded()) {
        // What the main window does with it: the top-left corner in 32-bit pixels.
        const QImage corner =
            result.picture.copy(0, 0, SourceSide, SourceSide).convertToFormat(QImage::Format_RGB32);
        mustHold(corner.width() == SourceSide && corner.height() == SourceSide);
        volatile QRgb first = corner.pixel(0, 0);
        static_cast<void>(first);
    }
    return 0;
}
