/*
 * Turns one picture file into a reduced working picture, a small fitted picture or both, averaging
 * rows as they arrive where the format allows. FitFile finds the format, then sends band formats
 * through fitInBands and the others through a whole-picture load. On the band path a FitPass gets
 * the header first, picks the decoder's reduction and sets up its reducers, then takes bands of
 * rows and answers whether it needs more. The pass works in the stored orientation: areas and
 * targets are mapped into it beforehand, and finished pictures are turned for viewing at the end.
 * Rows that a short file lacks must be filled in before the results are taken.
 */
#include "picture/qt/StreamedFit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include <QColorSpace>
#include <QColorTransform>
#include <QFile>
#include <QImageReader>
#include <QTransform>

#include "picture/AreaReducer.h"
#include "picture/qt/BmpBands.h"
#include "picture/qt/JpegBands.h"
#include "picture/qt/PictureFit.h"
#include "picture/qt/PictureReading.h"
#include "picture/qt/PngBands.h"
#include "picture/qt/RowPieces.h"

namespace tessarine::picture {

namespace {

using detail::BandHeader;
using detail::BandReading;
using Turn = QImageIOHandler::Transformations;

constexpr std::int64_t LimitBytes =
    std::int64_t{SourcePicture::AllocationLimitMegabytes} * 1024 * 1024;
// JPEG decoders reduce natively by 1/2, 1/4 and 1/8.
constexpr int LargestJpegReduction = 8;
// A reduced JPEG decode averages the pixels of each little square in sRGB rather than in
// linear light, which darkens fine grain and detail a little everywhere, however many
// squares a result pixel takes in. Halving keeps that within one level of every result
// channel of a photo, while every result pixel still stands for at least this many
// decoded pixels across and down; quartering already does not.
constexpr int LargestFittedReduction = 2;
constexpr int DecodedPixelsPerResult = 16;

// Rounds up, because a partly filled last square still gives a decoded pixel: 1025 pixels halved
// make 513, not 512. Expects a positive divisor and a value that is not negative.
int ceilDivide(int value, int divisor) {
    return (value + divisor - 1) / divisor;
}

// True for Rotate270 as well, since Qt builds that value from mirror, flip and Rotate90 together.
// Width and height change places exactly when this holds.
bool quarterTurned(Turn turn) {
    return turn.testFlag(QImageIOHandler::TransformationRotate90);
}

// The rectangle of a picture as viewed (viewedWidth x viewedHeight, after the turn) in the
// stored picture's coordinates. Viewing mirrors and flips the stored picture, then turns
// it a quarter clockwise.
SourceArea storedArea(SourceArea area, double viewedWidth, double viewedHeight, Turn turn) {
    double width = viewedWidth;
    double height = viewedHeight;
    // Undoes the viewing steps in reverse, so the quarter turn goes first. In a 200 x 300 view,
    // the area at left 10, top 20, 50 wide and 60 high becomes left 20, top 200 - 10 - 50 = 140,
    // 60 wide and 50 high, in a stored picture of 300 x 200.
    if (quarterTurned(turn)) {
        area = {area.top, viewedWidth - area.left - area.width, area.height, area.width};
        width = viewedHeight;
        height = viewedWidth;
    }
    // Width and height are the stored picture's by now, so mirror and flip act along its own axes.
    // For Rotate270 the example above goes on to left 300 - 20 - 60 = 220 and top 200 - 140 - 50 =
    // 10.
    if (turn.testFlag(QImageIOHandler::TransformationMirror)) {
        area.left = width - area.left - area.width;
    }
    if (turn.testFlag(QImageIOHandler::TransformationFlip)) {
        area.top = height - area.top - area.height;
    }
    return area;
}

// Maps a target inside a side x side square just as storedArea maps the source, so that both still
// belong together once viewed() turns the result. Whole numbers go in and come out whole; the
// rounding just brings them back to int. With a plain quarter turn on side 32, {0, 4, 32, 24}
// becomes {4, 0, 24, 32}.
TargetRect storedTarget(const TargetRect& target, int side, Turn turn) {
    const SourceArea stored = storedArea(
        {double(target.left), double(target.top), double(target.width), double(target.height)},
        side, side, turn);
    return {int(std::lround(stored.left)), int(std::lround(stored.top)),
            int(std::lround(stored.width)), int(std::lround(stored.height))};
}

// The stored picture as viewed, the way Qt's reader turns a picture.
QImage viewed(QImage image, Turn turn) {
    if (turn == QImageIOHandler::TransformationNone) {
        return image;
    }
    // Mirror, flip and a quarter turn clockwise add up to 270 degrees, so one rotation replaces
    // the steps below.
    if (turn == QImageIOHandler::TransformationRotate270) {
        return image.transformed(QTransform().rotate(270));
    }
    // Must come before the quarter turn: storedArea assumes this order, and swapping the two would
    // exchange the effects of mirror and flip.
    image = image.mirrored(turn.testFlag(QImageIOHandler::TransformationMirror),
                           turn.testFlag(QImageIOHandler::TransformationFlip));
    if (quarterTurned(turn)) {
        image = image.transformed(QTransform().rotate(90));
    }
    return image;
}

// Copies the grid row by row into an image that owns its memory. The format merely says how to
// read the 32-bit pixels; nothing is converted, so it must suit what the reducer wrote.
QImage imageOf(const PixelGrid& grid, QImage::Format format) {
    QImage image(grid.width, grid.height, format);
    for (int y = 0; y < grid.height; ++y) {
        std::memcpy(image.scanLine(y),
                    grid.pixels.data() +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(grid.width),
                    static_cast<std::size_t>(grid.width) * sizeof(PackedColor));
    }
    return image;
}

// The conversion of the pixels to sRGB that an embedded profile asks for: none without a
// profile, or with one made for other pixels than the file holds (a grey profile in a
// colour file, or the other way round), which is ignored.
std::optional<QColorTransform> toSrgb(const BandHeader& header) {
    // An ICC header names the profile's colour space in four characters from byte 16 on, so fewer
    // than 20 bytes cannot hold it. The name "RGB " ends in a space.
    constexpr qsizetype SpaceAt = 16;
    if (header.iccProfile.size() < SpaceAt + 4) {
        return std::nullopt;
    }
    const QByteArray space = header.iccProfile.mid(SpaceAt, 4);
    if (space != (header.gray ? QByteArray("GRAY") : QByteArray("RGB "))) {
        return std::nullopt;
    }
    const QColorSpace profile = QColorSpace::fromIccProfile(header.iccProfile);
    const QColorSpace sRgb(QColorSpace::SRgb);
    // Pixels that are already sRGB need no conversion, which saves work on the bands.
    if (!profile.isValid() || profile == sRgb) {
        return std::nullopt;
    }
    return profile.transformationToColorSpace(sRgb);
}

// One pass over the bands of a picture: the working picture, the fitted picture, or both.
class FitPass {
public:
    explicit FitPass(const FitFileRequest& request) : request_(request) {}

    // Plans the pass from the header and returns the reduction the decoder is to use, or 0 when
    // the picture is empty or its image cannot be allocated. Must run before any rows are added,
    // as it sets the sizes and makes the reducers.
    int begin(const BandHeader& header) {
        header_ = header;
        const QSize stored = header.stored;
        if (stored.isEmpty()) {
            return 0;
        }
        // The fit is planned on the picture as the user sees it; beginFitted maps the plan back to
        // stored coordinates.
        viewedSize_ = quarterTurned(header.turn) ? stored.transposed() : stored;
        const FitPlan plan =
            request_.mode ? PlanFit(viewedSize_.width(), viewedSize_.height(), *request_.mode,
                                    CentredSquare(viewedSize_.width(), viewedSize_.height()))
                          : FitPlan{};
        // Starts from the largest reduction the decoder offers, and each wanted picture can lower
        // it. One decode serves both, so the more demanding picture decides.
        reduction_ = header.reducible ? LargestJpegReduction : 1;
        if (request_.workingPicture) {
            reduction_ = std::min(reduction_, workingReduction(stored));
        }
        if (request_.mode) {
            reduction_ = std::min(reduction_, fittedReduction(plan));
        }
        const QSize decoded(ceilDivide(stored.width(), reduction_),
                            ceilDivide(stored.height(), reduction_));
        decoded_ = decoded;
        colorTransform_ = toSrgb(header);
        const QImage::Format format =
            header.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        if (request_.workingPicture) {
            const int longer = std::max(decoded.width(), decoded.height());
            // A decoded picture no larger than WorkingSide is kept pixel for pixel; a larger one
            // is averaged down as its rows arrive.
            if (longer <= WorkingSide) {
                whole_ = QImage(decoded, format);
                if (whole_.isNull()) {
                    return 0;
                }
            } else {
                beginWorking(longer);
            }
        }
        // Needs decoded_ and reduction_, which are settled by now.
        if (request_.mode) {
            beginFitted(plan);
        }
        return reduction_;
    }

    // Hands one band to whichever pictures are being made and returns whether any of them still
    // needs rows. A picture kept in whole_ wants them all, while a reducer may be done before the
    // last row.
    bool add(int firstRow, const PixelView& rows) {
        if (colorTransform_) {
            // The image wraps the caller's pixels without copying them, so the conversion changes
            // the band in place. The memory behind rows must therefore be writable, and the same
            // rows must not be passed in twice, or they would be converted twice.
            QImage band(reinterpret_cast<uchar*>(const_cast<PackedColor*>(rows.pixels)), rows.width,
                        rows.height, static_cast<qsizetype>(rows.stride * sizeof(PackedColor)),
                        header_.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            detail::ApplyColorTransformInPieces(band, *colorTransform_);
        }
        if (!whole_.isNull()) {
            for (int y = 0; y < rows.height; ++y) {
                std::memcpy(whole_.scanLine(firstRow + y), rows.Row(y),
                            static_cast<std::size_t>(rows.width) * sizeof(PackedColor));
            }
        }
        if (working_) {
            working_->AddRows(firstRow, rows);
        }
        if (fitted_) {
            fitted_->AddRows(firstRow, rows);
        }
        // This is the end of the latest band, not a sum, so fillMissingRows starts at the right
        // row if bands come from the top down.
        rowsSeen_ = firstRow + rows.height;
        return !whole_.isNull() || (working_ && !working_->Done()) || (fitted_ && !fitted_->Done());
    }

    // count rows of one colour.
    bool addUniform(int firstRow, int count, PackedColor pixel) {
        // One converted pixel stands for all the rows, so the cost of the conversion does not grow
        // with their number.
        if (colorTransform_) {
            QImage one(1, 1, header_.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            *reinterpret_cast<QRgb*>(one.scanLine(0)) = pixel;
            detail::ApplyColorTransformInPieces(one, *colorTransform_);
            pixel = *reinterpret_cast<const QRgb*>(one.constScanLine(0));
        }
        if (!whole_.isNull()) {
            for (int y = firstRow; y < firstRow + count; ++y) {
                std::fill_n(reinterpret_cast<QRgb*>(whole_.scanLine(y)), whole_.width(), pixel);
            }
        }
        if (working_) {
            working_->AddUniformRows(firstRow, count, pixel);
        }
        if (fitted_) {
            fitted_->AddUniformRows(firstRow, count, pixel);
        }
        rowsSeen_ = firstRow + count;
        return !whole_.isNull() || (working_ && !working_->Done()) || (fitted_ && !fitted_->Done());
    }

    // The rows a short file lacks, in grey.
    void fillMissingRows() {
        // Counted in decoded rows, after the reduction: with 100 expected and 60 seen, 40 are
        // filled. The grey goes in as it is, without the colour transform, so it looks the same
        // whatever profile the file carries.
        const int missing = decoded_.height() - rowsSeen_;
        if (missing <= 0 || decoded_.isEmpty()) {
            return;
        }
        // A new QImage starts with undefined contents, so rows left unwritten would show stray
        // pixels.
        if (!whole_.isNull()) {
            for (int y = rowsSeen_; y < decoded_.height(); ++y) {
                std::fill_n(reinterpret_cast<QRgb*>(whole_.scanLine(y)), whole_.width(),
                            detail::MissingGrey);
            }
        }
        if (working_) {
            working_->AddUniformRows(rowsSeen_, missing, detail::MissingGrey);
        }
        if (fitted_) {
            fitted_->AddUniformRows(rowsSeen_, missing, detail::MissingGrey);
        }
        rowsSeen_ = decoded_.height();
    }

    // Builds the finished pictures from the whole image or the grids, turning each for viewing.
    // The reported size is that of the full picture, not of the reduced ones. Call it after the
    // last row, real or filled in.
    FittedFile result() const {
        FittedFile file;
        file.source.size = viewedSize_;
        if (request_.workingPicture) {
            const QImage::Format format =
                header_.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
            file.source.picture =
                viewed(whole_.isNull() ? imageOf(workingGrid_, format) : whole_, header_.turn);
        }
        if (request_.mode) {
            file.fitted = viewed(imageOf(fittedGrid_, QImage::Format_RGB32), header_.turn);
        }
        return file;
    }

private:
    // The largest reduction that still leaves the longer side at WorkingSide or more, as
    // the fit window's picture has always been made.
    static int workingReduction(QSize stored) {
        // With a longer side of 2 x WorkingSide - 1, halving rounds up to exactly WorkingSide and
        // is accepted; one pixel less and the picture is decoded in full.
        const int longer = std::max(stored.width(), stored.height());
        int reduction = 1;
        while (reduction < LargestJpegReduction &&
               ceilDivide(longer, reduction * 2) >= WorkingSide) {
            reduction *= 2;
        }
        return reduction;
    }

    static int fittedReduction(const FitPlan& plan) {
        // An empty target would pass the test below for any area, so it gets no reduction.
        if (plan.target.width <= 0 || plan.target.height <= 0) {
            return 1;
        }
        int reduction = 1;
        // Both directions must pass. For a target 32 pixels wide, 1024 source pixels halve to 512
        // = 16 x 32 and are accepted, while 1000 halve to 500 and keep full scale.
        while (reduction < LargestFittedReduction &&
               plan.area.width / (reduction * 2) >= DecodedPixelsPerResult * plan.target.width &&
               plan.area.height / (reduction * 2) >= DecodedPixelsPerResult * plan.target.height) {
            reduction *= 2;
        }
        return reduction;
    }

    void beginWorking(int longer) {
        // The size the fit window's picture has always had: the decoded picture as viewed,
        // its longer side brought to WorkingSide.
        const QSize viewedDecoded = quarterTurned(header_.turn) ? decoded_.transposed() : decoded_;
        const double scale = double(WorkingSide) / longer;
        // The clamp keeps a very long, thin picture at least one pixel across where rounding would
        // give 0.
        QSize size(std::clamp(int(std::lround(viewedDecoded.width() * scale)), 1, WorkingSide),
                   std::clamp(int(std::lround(viewedDecoded.height() * scale)), 1, WorkingSide));
        // Back to the stored orientation, in which the rows arrive; result() turns the finished
        // grid.
        if (quarterTurned(header_.turn)) {
            size.transpose();
        }
        workingGrid_.width = size.width();
        workingGrid_.height = size.height();
        // The grid gets its size before the reducer is given it, and result() later reads the
        // averages from there.
        workingGrid_.pixels.assign(
            static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height()), 0);
        const SourceArea whole{0, 0, double(decoded_.width()), double(decoded_.height())};
        const TargetRect target{0, 0, size.width(), size.height()};
        working_ = header_.hasAlpha
                       ? AreaReducer::KeepingAlpha(decoded_.width(), decoded_.height(), whole,
                                                   target, workingGrid_)
                       : AreaReducer::OverBackColor(decoded_.width(), decoded_.height(), whole,
                                                    PackColor(0, 0, 0), target, workingGrid_);
    }

    void beginFitted(const FitPlan& plan) {
        // Adding the bits of packed black leaves the colour channels alone, and turns the default
        // backColor of 0 into packed black.
        const PackedColor back = request_.backColor | PackColor(0, 0, 0);
        fittedGrid_.width = FittedSide;
        fittedGrid_.height = FittedSide;
        // Pixels outside the target keep this colour, which gives the bars beside a picture that
        // does not fill the square.
        fittedGrid_.pixels.assign(std::size_t{FittedSide} * FittedSide, back);
        SourceArea area =
            storedArea(plan.area, viewedSize_.width(), viewedSize_.height(), header_.turn);
        // In decoded pixels, each of which covers reduction x reduction stored ones.
        area = {area.left / reduction_, area.top / reduction_, area.width / reduction_,
                area.height / reduction_};
        // An area inside the picture also fits after the division, as the decoded size is rounded
        // up: 1025 / 2 = 512.5 lies within 513. The limit catches floating-point error that would
        // push the edge past the last pixel.
        area.width = std::min(area.width, decoded_.width() - area.left);
        area.height = std::min(area.height, decoded_.height() - area.top);
        fitted_ = AreaReducer::OverBackColor(decoded_.width(), decoded_.height(), area, back,
                                             storedTarget(plan.target, FittedSide, header_.turn),
                                             fittedGrid_);
    }

    // Held by reference, so the request must outlive the pass.
    const FitFileRequest& request_;
    BandHeader header_;
    QSize viewedSize_;
    // Size after the reduction but still in the stored orientation, unlike viewedSize_, which is
    // unreduced and turned.
    QSize decoded_;
    int reduction_ = 1;
    int rowsSeen_ = 0;
    std::optional<QColorTransform> colorTransform_;
    // For a working picture either whole_ or working_ is in use, never both; a null whole_ tells
    // result() to take the grid.
    QImage whole_;
    PixelGrid workingGrid_;
    std::optional<AreaReducer> working_;
    PixelGrid fittedGrid_;
    std::optional<AreaReducer> fitted_;
};

// unique_ptr calls its deleter for a non-null pointer only, so fclose never gets null.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Wraps a refusal in the result type of FitFile; the fitted picture stays null.
FittedFile refused(PictureProblem problem, QSize claimed = {}) {
    FittedFile file;
    file.source = detail::Refused(problem, claimed);
    return file;
}

// Connects a FitPass to the band decoder. The callbacks hold the pass by reference, which works
// because both live in this function until the reading is over.
FittedFile fitInBands(std::FILE* file, detail::BandFormat format, const FitFileRequest& request) {
    FitPass pass(request);
    BandReading reading;
    reading.header = [&pass](const BandHeader& header) { return pass.begin(header); };
    reading.band = [&pass](int firstRow, const PixelView& rows) {
        return pass.add(firstRow, rows);
    };
    reading.uniform = [&pass](int firstRow, int count, PackedColor pixel) {
        return pass.addUniform(firstRow, count, pixel);
    };
    reading.cancel = request.cancel;
    const auto outcome = detail::ReadBands(format, file, reading, LimitBytes);
    if (!outcome) {
        // A stopped loading carries no size.
        return refused(outcome.error().problem, outcome.error().claimed);
    }
    if (!outcome->stored.isValid() || outcome->stored.isEmpty()) {
        return refused(PictureProblem::Damaged);
    }
    // Must come before result(), which copies the pixels out.
    if (outcome->endsEarly) {
        pass.fillMissingRows();
    }
    FittedFile result = pass.result();
    // The pass does not know why the rows stopped, so the mark is set here.
    result.source.endsEarly = outcome->endsEarly;
    return result;
}

} // namespace

// Opens the file first to learn its format and, for a band format, once more as a C stream for the
// decoder. The format comes from the image reader, not from the file name here.
FittedFile FitFile(const QString& path, const FitFileRequest& request) {
    QString format;
    {
        QFile file;
        QImageReader reader;
        if (const auto opened = detail::OpenPicture(path, file, reader); !opened) {
            return refused(opened.error());
        }
        // The format is copied out because the reader and its file are closed at the end of this
        // block, before the path is opened again.
        format = QString::fromLatin1(reader.format());
    }
    if (const auto banded = detail::BandFormatOf(format.toLatin1())) {
        const std::unique_ptr<std::FILE, FileCloser> file(detail::OpenPictureStream(path));
        if (!file) {
            return refused(PictureProblem::Unreadable);
        }
        // A BMP that the band decoder does not take falls through to the whole-picture load below,
        // and its stream is closed on the way.
        if (*banded != detail::BandFormat::Bmp || detail::IsBandedBmp(file.get())) {
            return fitInBands(file.get(), *banded, request);
        }
    }
    // Formats without a band decoder are decoded whole within the limit.
    FittedFile result;
    result.source = detail::LoadWholeForFit(path);
    // Here the fitted picture is made from the picture just loaded, so a failed load leaves it
    // null and passes on its problem.
    if (result.source.loaded() && request.mode) {
        result.fitted = FitPicture(result.source.picture, *request.mode, request.backColor);
    }
    return result;
}

// The empty request keeps the defaults: a working picture, no fitted one and no way to cancel.
SourcePicture LoadForFit(const QString& path) {
    return FitFile(path, {}).source;
}

} // namespace tessarine::picture
