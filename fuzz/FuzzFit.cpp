// Feeds arbitrary bytes through the fit's path: the picture decoded band by band straight
// into the area averages, for the fit window's picture and for a 32 x 32 result at once.
// The loader reads from a path, so each input is written to one scratch file first.

#include <cstddef>
#include <cstdint>

#include <QGuiApplication>

#include "fuzz/QtFuzzing.h"
#include "picture/qt/PictureFit.h"
#include "picture/qt/StreamedFit.h"

namespace {

using tessarine::fuzz::MustHold;

constexpr int FittedSide = 32;
constexpr QRgb Back = 0xFF10C020;

// Made on the first call, after the application object.
const tessarine::fuzz::ScratchFile& scratch() {
    static const tessarine::fuzz::ScratchFile file;
    return file;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The image plug-ins and colour conversions need the application object.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    tessarine::fuzz::DiscardQtMessages();
    scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    scratch().Write(data, size);
    // The mode comes from the last byte, so that every mode is reached.
    const auto mode = static_cast<tessarine::picture::FitMode>(size == 0 ? 0 : data[size - 1] % 3);
    tessarine::picture::FitFileRequest request;
    request.mode = mode;
    request.backColor = Back;
    const tessarine::picture::FittedFile result =
        tessarine::picture::FitFile(scratch().Path(), request);
    const tessarine::SourcePicture& source = result.source;

    // A result is a picture or a reason, never both and never neither.
    MustHold(source.loaded() != source.picture.isNull());
    if (source.problem == tessarine::PictureProblem::TooLarge) {
        MustHold(source.claimedSize.isValid());
    }
    if (!source.loaded()) {
        return 0;
    }
    MustHold(result.fitted.width() == FittedSide && result.fitted.height() == FittedSide);
    MustHold(std::max(source.picture.width(), source.picture.height()) <=
             tessarine::picture::WorkingSide);
    // The fit window's own fit of its picture, as a drag makes it.
    const QImage again = tessarine::picture::FitPicture(source.picture, mode, Back);
    MustHold(again.size() == result.fitted.size());
    volatile QRgb first = result.fitted.pixel(0, 0);
    static_cast<void>(first);
    return 0;
}
