// Feeds arbitrary bytes through the picture loader, the path every chosen file takes.
// The loader reads from a path, so each input is written to one scratch file first.

#include <cstddef>
#include <cstdint>

#include <QCoreApplication>

#include "fuzz/QtFuzzing.h"
#include "picture/qt/SourcePicture.h"

namespace {

using tessarine::fuzz::MustHold;

// The main window reads the top-left 32 x 32 pixels of a loaded picture.
constexpr int SourceSide = 32;

// Made on the first call, after the application object.
const tessarine::fuzz::ScratchFile& scratch() {
    static const tessarine::fuzz::ScratchFile file;
    return file;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The image plug-ins (JPEG, GIF, ICO, ...) are found through the application object.
    static QCoreApplication application(*argc, *argv);
    tessarine::fuzz::DiscardQtMessages();
    scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    scratch().Write(data, size);
    const tessarine::SourcePicture result = tessarine::SourcePicture::Load(scratch().Path());

    // A result is a picture or a reason, never both and never neither.
    MustHold(result.loaded() != result.picture.isNull());
    if (result.problem == tessarine::PictureProblem::TooLarge) {
        MustHold(result.claimedSize.isValid());
    }
    MustHold(!tessarine::PictureProblemMessage(scratch().Path(), result).isEmpty());
    if (result.loaded()) {
        // What the main window does with it: the top-left corner in 32-bit pixels.
        const QImage corner =
            result.picture.copy(0, 0, SourceSide, SourceSide).convertToFormat(QImage::Format_RGB32);
        MustHold(corner.width() == SourceSide && corner.height() == SourceSide);
        volatile QRgb first = corner.pixel(0, 0);
        static_cast<void>(first);
    }
    return 0;
}
