/*
 * Runs pictures through the loader, the fitting into a 32 x 32 icon square and the piecewise pixel
 * conversions, and compares the results with known pixels or with Qt's own answer. The loading
 * tests build file bytes in memory, write them to a temporary folder and read them back by path,
 * through SourcePicture::Load for the source box or LoadForFit for fitting. The fitting tests skip
 * the files and hand a QImage straight to FitPicture or SourceBoxPicture. Peak memory is measured
 * in a separate driver process, and the conversions must match Qt's whole-picture calls exactly.
 * Tests share no state beyond the fixture helpers and the Back colour, so they can run alone or in
 * another order.
 */
#include <QColorSpace>
#include <QColorTransform>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "picture/qt/PictureFit.h"
#include "picture/qt/RowPieces.h"
#include "picture/qt/SourcePicture.h"
#include "tests/picture/PictureFixtures.h"
#include "tests/support/FixtureFiles.h"

using namespace tessarine;
using namespace tessarine::picture;
using namespace tessarine::testing;

namespace {

// The split is at width / 2 rounded down, so an odd width gives the extra column to the right
// colour. The sharp edge and flat halves let a test tell from two corner pixels which way round a
// picture lies.
QImage halves(int width, int height, QColor left, QColor right) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixelColor(x, y, x < width / 2 ? left : right);
        }
    }
    return image;
}

// The tolerance holds for red, green and blue separately, and alpha is ignored. Use it where a
// lossy codec or rounding comes between the two colours; exact results are compared with QCOMPARE
// instead.
bool near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The channels follow x, y and their product, so a shift by a column or a row shows up as a
// different colour. Pixel (31, 31), for instance, is (217, 155, 193), the blue being 961 reduced
// by 3 * 256.
QImage patterned(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x * y) % 256));
        }
    }
    return image;
}

// Opaque, because QImage::pixel() reports alpha 0xFF for RGB32 pictures and the tests compare its
// result with this value directly.
constexpr QRgb Back = 0xFF10C020;

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table for the slot of the same name, which then runs once per row. A failed QVERIFY or
// QCOMPARE returns from the slot, so later checks for that row are skipped.
class TestPictureFit : public QObject {
    Q_OBJECT

private slots:
    void orientationTagTurnsThePicture_data();
    void orientationTagTurnsThePicture();
    void embeddedProfileIsConvertedToSrgb();
    void modesOnAPhoto();
    void thirtyTwoPictureFillsExactlyAsTheSourceBoxShowsIt();
    void transparencyIsPutOverTheBackColour();
    void largePictureIsReducedForTheFit();
    void sixteenBitPngLoads();
    void hostileHeadersAreRefusedAsTooLargeWithTheirSize_data();
    void hostileHeadersAreRefusedAsTooLargeWithTheirSize();
    void hugeBaselineJpegDecodesOnlyWhatIsNeeded();
    void sourceBoxLoadDecodesOnlyTheTopLeftCorner();
    void peakMemoryStaysUnder150Megabytes_data();
    void peakMemoryStaysUnder150Megabytes();
    void neutralAdjustmentsLeaveThePictureAsItWas_data();
    void neutralAdjustmentsLeaveThePictureAsItWas();
    void piecesConvertAsOneCallDoes_data();
    void piecesConvertAsOneCallDoes();
};

void TestPictureFit::orientationTagTurnsThePicture_data() {
    // QFETCH looks a column up by this name and type, so the two must be changed together.
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("topLeft");
    QTest::addColumn<QColor>("bottomRight");
    // Stored: red on the left, blue on the right, 40 x 20.
    QTest::newRow("1 as stored") << 1 << QSize(40, 20) << QColor(Qt::red) << QColor(Qt::blue);
    // 6: turned a quarter clockwise for viewing, so the left side comes on top.
    QTest::newRow("6 quarter clockwise")
        << 6 << QSize(20, 40) << QColor(Qt::red) << QColor(Qt::blue);
    // 8: a quarter anticlockwise, so the left side goes to the bottom.
    QTest::newRow("8 quarter anticlockwise")
        << 8 << QSize(20, 40) << QColor(Qt::blue) << QColor(Qt::red);
}

void TestPictureFit::orientationTagTurnsThePicture() {
    QFETCH(int, orientation);
    QFETCH(QSize, size);
    QFETCH(QColor, topLeft);
    QFETCH(QColor, bottomRight);
    QTemporaryDir folder;
    // The pixels are encoded the same way for each row and the tag is put in afterwards, so a
    // difference between rows comes from the tag alone.
    const QByteArray jpeg = encoded(halves(40, 20, Qt::red, Qt::blue), "JPEG");
    const QString path =
        written(folder, QStringLiteral("turned.jpg"), withOrientation(jpeg, orientation));
    const SourcePicture decoded = LoadForFit(path);
    QCOMPARE(decoded.problem, PictureProblem::None);
    QCOMPARE(decoded.picture.size(), size);
    QCOMPARE(decoded.size, size);
    // Sampling two pixels in from the corners, with a tolerance of 40, leaves room for JPEG loss.
    // For orientation 6 the second sample is (17, 37) in the 20 x 40 result.
    QVERIFY(near(decoded.picture.pixelColor(2, 2), topLeft, 40));
    QVERIFY(near(decoded.picture.pixelColor(size.width() - 3, size.height() - 3), bottomRight, 40));
    // The source box shows a loaded picture as it is stored.
    const SourcePicture shown = SourcePicture::Load(path);
    QCOMPARE(shown.size, QSize(40, 20));
}

void TestPictureFit::embeddedProfileIsConvertedToSrgb() {
    QTemporaryDir folder;
    const QColor stored(40, 160, 90);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(stored);
    // This labels the pixels as Adobe RGB without changing their values, so the file holds (40,
    // 160, 90) to be read in that space.
    image.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    const QString path = folder.filePath(QStringLiteral("adobe.png"));
    QVERIFY(image.save(path));
    // Checks that the profile survived saving. Without it in the file there would be nothing to
    // convert, and a later mismatch would point at the wrong place.
    QVERIFY(QImage(path).colorSpace() == QColorSpace(QColorSpace::AdobeRgb));

    const SourcePicture decoded = LoadForFit(path);
    QCOMPARE(decoded.problem, PictureProblem::None);
    const QColor expected = QColorSpace(QColorSpace::AdobeRgb)
                                .transformationToColorSpace(QColorSpace::SRgb)
                                .map(stored);
    // The red must move by more than 10 while the check below allows 1, so a loader that ignored
    // the profile could not pass.
    QVERIFY2(expected.red() < stored.red() - 10, "the test colour must change noticeably");
    const QColor got = decoded.picture.pixelColor(4, 4);
    QVERIFY2(near(got, expected, 1), qPrintable(got.name() + " " + expected.name()));
    // Once converted, the picture may be untagged or tagged sRGB. A leftover Adobe RGB tag would
    // make a later colour conversion apply a second time.
    QVERIFY(!decoded.picture.colorSpace().isValid() ||
            decoded.picture.colorSpace() == QColorSpace(QColorSpace::SRgb));
}

void TestPictureFit::modesOnAPhoto() {
    // A 720 x 477 picture: a green band on the 121 columns that the centred square leaves
    // out on the left, red elsewhere.
    QImage photo(720, 477, QImage::Format_RGB32);
    photo.fill(QColor(220, 20, 20));
    for (int y = 0; y < 477; ++y) {
        for (int x = 0; x < 121; ++x) {
            photo.setPixel(x, y, qRgb(20, 220, 20));
        }
    }
    // The centred square starts at (720 - 477) / 2 = 121.5, just past green columns 0 to 120, so
    // even the leftmost result column is pure red.
    const QImage fill = FitPicture(photo, FitMode::Fill, Back);
    QCOMPARE(fill.size(), QSize(32, 32));
    QCOMPARE(fill.format(), QImage::Format_RGB32);
    QCOMPARE(fill.pixel(0, 0), qRgb(220, 20, 20));
    QCOMPARE(fill.pixel(31, 31), qRgb(220, 20, 20));

    // The height becomes 477 * 32 / 720 = 21.2, so 21 rows are used, from row 5 to row 25. Rows 0
    // and 31 are therefore back colour and row 16 lies inside the picture.
    const QImage fit = FitPicture(photo, FitMode::Fit, Back);
    QCOMPARE(fit.pixel(10, 0), Back);
    QCOMPARE(fit.pixel(10, 31), Back);
    QCOMPARE(fit.pixel(0, 16), qRgb(20, 220, 20));
    QCOMPARE(fit.pixel(31, 16), qRgb(220, 20, 20));

    // A result column covers 720 / 32 = 22.5 source columns, so column 0 lies wholly in the green
    // band and column 31 wholly in the red.
    const QImage stretch = FitPicture(photo, FitMode::Stretch, Back);
    QCOMPARE(stretch.pixel(0, 0), qRgb(20, 220, 20));
    QCOMPARE(stretch.pixel(31, 31), qRgb(220, 20, 20));

    // A chosen square: the band alone.
    const QImage band = FitPicture(photo, FitMode::Fill, Back, QRectF(0, 100, 121, 121));
    // The last result column covers source columns from about 117.2 to 121, up against the edge of
    // the band. A square read slightly too far right would mix red into this pixel.
    QCOMPARE(band.pixel(31, 31), qRgb(20, 220, 20));
}

void TestPictureFit::thirtyTwoPictureFillsExactlyAsTheSourceBoxShowsIt() {
    const QImage picture = patterned(32, 32);
    // At 32 x 32 there is nothing to scale, so the fitting path must return the pixels untouched,
    // without rounding from its colour arithmetic.
    QCOMPARE(FitPicture(picture, FitMode::Fill, Back), SourceBoxPicture(picture, Back));
    QCOMPARE(FitPicture(picture, FitMode::Fit, Back), SourceBoxPicture(picture, Back));
    // Larger and smaller pictures: unscaled at the top left over the back colour.
    const QImage large = patterned(50, 40);
    const QImage box = SourceBoxPicture(large, Back);
    QCOMPARE(box.size(), QSize(32, 32));
    QCOMPARE(box.pixel(31, 31), large.pixel(31, 31));
    const QImage small = SourceBoxPicture(patterned(10, 6), Back);
    // (9, 5) is the last pixel of the 10 x 6 picture, and the next two checks look one step beyond
    // it to the right and below.
    QCOMPARE(small.pixel(9, 5), patterned(10, 6).pixel(9, 5));
    QCOMPARE(small.pixel(10, 5), Back);
    QCOMPARE(small.pixel(9, 6), Back);
}

void TestPictureFit::transparencyIsPutOverTheBackColour() {
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    icon.setPixel(3, 3, qRgba(255, 0, 0, 255));
    // A 16 x 16 icon is enlarged by a whole step of 2, so source pixel (3, 3) covers result pixels
    // 6 and 7 in both directions. Pixel (8, 8) belongs to the transparent (4, 4), which proves
    // that red does not bleed outwards.
    const QImage fitted = FitPicture(icon, FitMode::Fill, Back);
    QCOMPARE(fitted.pixel(0, 0), Back);
    QCOMPARE(fitted.pixel(6, 6), qRgb(255, 0, 0));
    QCOMPARE(fitted.pixel(7, 7), qRgb(255, 0, 0));
    QCOMPARE(fitted.pixel(8, 8), Back);
}

void TestPictureFit::largePictureIsReducedForTheFit() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("wide.png"));
    QVERIFY(halves(4200, 300, Qt::white, Qt::black).save(path));
    const SourcePicture decoded = LoadForFit(path);
    QCOMPARE(decoded.problem, PictureProblem::None);
    // size keeps the dimensions of the file while picture holds the reduced pixels. With a longer
    // side of 2048, the height is 300 * 2048 / 4200 = 146.3, hence 146 rows.
    QCOMPARE(decoded.size, QSize(4200, 300));
    QCOMPARE(decoded.picture.size(), QSize(WorkingSide, 146));
    QCOMPARE(decoded.picture.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(decoded.picture.pixel(WorkingSide - 1, 145), qRgb(0, 0, 0));
}

void TestPictureFit::sixteenBitPngLoads() {
    QTemporaryDir folder;
    const QString path = written(folder, QStringLiteral("deep.png"),
                                 sixteenBitPng(300, 200, 0xFFFF, 0x8080, 0x0000));
    const SourcePicture shown = SourcePicture::Load(path);
    QCOMPARE(shown.problem, PictureProblem::None);
    QCOMPARE(shown.size, QSize(300, 200));
    QCOMPARE(shown.picture.size(), QSize(32, 32));
    // Going from 16 to 8 bits, 0xFFFF becomes 255 and 0x8080 becomes 128. The bottom-right pixel
    // is checked so that the rows and columns before it must have been decoded too.
    QCOMPARE(shown.picture.pixelColor(31, 31).rgb(), qRgb(255, 128, 0));
    const SourcePicture decoded = LoadForFit(path);
    QCOMPARE(decoded.problem, PictureProblem::None);
    // At 300 x 200 the picture is not reduced for the fit, so its last pixel still sits at (299,
    // 199).
    QCOMPARE(decoded.picture.pixel(299, 199), qRgb(255, 128, 0));
}

void TestPictureFit::hostileHeadersAreRefusedAsTooLargeWithTheirSize_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    // Valid, but interlaced, so decoded whole: 288 MB at 16 bits per channel.
    QTest::newRow("interlaced 16-bit PNG 6000 x 6000")
        << interlaced(sixteenBitPng(6000, 6000, 0x1000, 0x2000, 0x3000))
        << "This file is too large (6000 x 6000 pixels).";
    // A few hundred bytes whose decoder would keep 200 MB of coefficients.
    QTest::newRow("progressive JPEG claiming 8192 x 8192")
        << claimingSize(encoded(patterned(16, 16), "JPEG", true), 8192, 8192)
        << "This file is too large (8192 x 8192 pixels).";
    // The decoder passes over what lies between markers; so does the judging of its need.
    const QByteArray hostile = claimingSize(encoded(patterned(16, 16), "JPEG", true), 30000, 30000);
    // One zero byte is put in ahead of the frame header. A size check that expected a marker
    // exactly there would miss the 30000 x 30000 claim.
    QTest::newRow("progressive JPEG after a stray byte")
        << beforeFrame(hostile, QByteArray(1, '\x00'))
        << "This file is too large (30000 x 30000 pixels).";
    // 17 segments of about 64 KB each push the frame header past 1.1 MB, so looking at just the
    // beginning of the file does not find it.
    QTest::newRow("progressive JPEG after 1.1 MB of segments")
        << beforeFrame(hostile, manySegments(17))
        << "This file is too large (30000 x 30000 pixels).";
}

void TestPictureFit::hostileHeadersAreRefusedAsTooLargeWithTheirSize() {
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    // Stops here if a fixture came out empty, before the loader's answer to an empty file can be
    // confused with its answer to the header.
    QVERIFY(!content.isEmpty());
    QTemporaryDir folder;
    // The extension names no format, so the loader has to recognise the picture from its content.
    const QString path = written(folder, QStringLiteral("hostile.img"), content);
    // Both ways of loading must refuse the file and still report its claimed size, since the
    // message is made from the result.
    for (const SourcePicture& result : {SourcePicture::Load(path), LoadForFit(path)}) {
        QCOMPARE(result.problem, PictureProblem::TooLarge);
        const QString message = PictureProblemMessage(path, result);
        QVERIFY2(message.contains(reason), qPrintable(message));
    }
}

void TestPictureFit::hugeBaselineJpegDecodesOnlyWhatIsNeeded() {
    // A sequential JPEG needs only a band of rows, so a forged 8192 x 8192 one loads: its
    // top-left corner for the source box, a reduced picture for the fit.
    QTemporaryDir folder;
    // The header claims 8192 x 8192 but the data is that of a 16 x 16 picture. Held whole at 4
    // bytes a pixel, the claimed size would take about 268 MB.
    const QString path = written(folder, QStringLiteral("forged.jpg"),
                                 claimingSize(encoded(patterned(16, 16), "JPEG"), 8192, 8192));
    const SourcePicture shown = SourcePicture::Load(path);
    QCOMPARE(shown.problem, PictureProblem::None);
    QCOMPARE(shown.size, QSize(8192, 8192));
    QCOMPARE(shown.picture.size(), QSize(32, 32));
    const SourcePicture decoded = LoadForFit(path);
    QCOMPARE(decoded.problem, PictureProblem::None);
    // The claimed sides are reduced by 4, from 8192 to 2048. The missing picture data is not
    // reported as a problem.
    QCOMPARE(decoded.picture.size(), QSize(2048, 2048));
}

void TestPictureFit::sourceBoxLoadDecodesOnlyTheTopLeftCorner() {
    // The corner decoded alone is the corner of the whole picture, for every format.
    QTemporaryDir folder;
    // Larger than 32 x 32 in both directions and not square, so a corner taken from the wrong side
    // or with swapped axes would differ.
    const QImage picture = patterned(90, 70);
    for (const char* format : {"JPEG", "PNG", "BMP"}) {
        const QString path =
            written(folder, QStringLiteral("corner.") + format, encoded(picture, format));
        const QImage whole(path);
        const SourcePicture shown = SourcePicture::Load(path);
        QCOMPARE(shown.problem, PictureProblem::None);
        QCOMPARE(shown.size, QSize(90, 70));
        // Both sides go through SourceBoxPicture, which gives them the same size and layout. Even
        // JPEG can be compared exactly, since both pictures are decoded from the same file rather
        // than compared with the original pixels.
        QCOMPARE(SourceBoxPicture(shown.picture, Back), SourceBoxPicture(whole, Back));
    }
}

void TestPictureFit::peakMemoryStaysUnder150Megabytes_data() {
    QTest::addColumn<QByteArray>("content");
    // The rows mix files that load with files that are refused, because a refusal must also come
    // before the large buffers are allocated. This one would need 6000 * 6000 * 8 bytes = 288 MB
    // if held whole.
    QTest::newRow("16-bit PNG 6000 x 6000") << sixteenBitPng(6000, 6000, 0x1000, 0x2000, 0x3000);
    QTest::newRow("progressive JPEG claiming 8192 x 8192")
        << claimingSize(encoded(patterned(16, 16), "JPEG", true), 8192, 8192);
    QTest::newRow("sequential JPEG claiming 8192 x 8192")
        << claimingSize(encoded(patterned(16, 16), "JPEG"), 8192, 8192);
    // Held whole at 4 bytes a pixel, this claim would take about 17 GB, so passing depends on
    // working from the header or on bands of rows.
    QTest::newRow("sequential JPEG claiming 65500 x 65500")
        << claimingSize(encoded(patterned(16, 16), "JPEG"), 65500, 65500);
    QTest::newRow("16-bit PNG 3000 x 3000") << sixteenBitPng(3000, 3000, 0x1000, 0x2000, 0x3000);
    const QByteArray hostile = claimingSize(encoded(patterned(16, 16), "JPEG", true), 30000, 30000);
    QTest::newRow("progressive JPEG after a stray byte")
        << beforeFrame(hostile, QByteArray(1, '\x00'));
    QTest::newRow("progressive JPEG after 1.1 MB of segments")
        << beforeFrame(hostile, manySegments(17));
    // Decoded whole, this takes 6000 * 4000 * 4 bytes = 96 MB, which leaves little room for a
    // second full-size copy under the limit.
    QImage camera(6000, 4000, QImage::Format_RGB32);
    camera.fill(QColor(90, 120, 150));
    QTest::newRow("PNG 6000 x 4000") << encoded(camera, "PNG");
    QTest::newRow("BMP 6000 x 4000") << encoded(camera, "BMP");
    // Just under the limit: decoded whole, then reduced for the fit.
    QImage large(4500, 4500, QImage::Format_RGB32);
    // The full picture takes 81 MB. Adding a reduced one of 2048 x 2048, about 17 MB, stays under
    // the limit, but a second full copy would not.
    large.fill(QColor(90, 120, 150));
    QTest::newRow("PNG 4500 x 4500") << encoded(large, "PNG");
}

void TestPictureFit::peakMemoryStaysUnder150Megabytes() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer's shadow and quarantine memory would be counted in the peak");
#endif
    QFETCH(QByteArray, content);
    QTemporaryDir folder;
    const QString path = written(folder, QStringLiteral("hostile.img"), content);
    // A peak belongs to a whole process and does not go down again. This one has already held the
    // 96 MB camera picture and the encoded rows, so the loading is measured in a fresh process.
    QProcess driver;
    driver.start(QStringLiteral(TESSARINE_PEAK_MEMORY_DRIVER), {path});
    // Waits up to 60 seconds. A driver that does not start or finish in time fails here, before
    // its output is read.
    QVERIFY(driver.waitForFinished(60000));
    const QByteArray output = driver.readAllStandardOutput().trimmed();
    bool read = false;
    const long kilobytes = output.toLong(&read);
    // toLong gives 0 for text that is not a number, and 0 would pass the limit below. The flag
    // catches this and shows what the driver printed instead.
    QVERIFY2(read, output.constData());
    QVERIFY2(kilobytes < 150 * 1024, qPrintable(QStringLiteral("peak %1 kB").arg(kilobytes)));
    qInfo("peak %ld kB", kilobytes);
}

void TestPictureFit::neutralAdjustmentsLeaveThePictureAsItWas_data() {
    QTest::addColumn<int>("format");
    QTest::newRow("opaque") << static_cast<int>(QImage::Format_RGB32);
    QTest::newRow("transparent") << static_cast<int>(QImage::Format_ARGB32);
    QTest::newRow("eight-bit grey") << static_cast<int>(QImage::Format_Grayscale8);
}

// The same picture in every bit, whatever its format; and any real adjustment changes it.
void TestPictureFit::neutralAdjustmentsLeaveThePictureAsItWas() {
    QFETCH(int, format);
    QImage picture(61, 47, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // With x up to 60 and y up to 46, red, green and alpha stay below 256 without
            // wrapping. Alpha runs from 0 to 212, so the transparent row covers fully clear and
            // partly clear pixels.
            picture.setPixel(x, y, qRgba(x * 4, y * 5, (x * y) % 256, (x + y) * 2 % 256));
        }
    }
    picture = picture.convertToFormat(static_cast<QImage::Format>(format));
    const QImage adjusted = picture::AdjustPicture(picture, picture::Adjustments{});
    QCOMPARE(adjusted.format(), picture.format());
    QCOMPARE(adjusted, picture);
    // Equal addresses mean that the result shares the pixel buffer of its source, so neutral
    // settings cost no copy. constBits() is used because bits() would detach the picture and give
    // it a new buffer.
    QVERIFY(adjusted.constBits() == picture.constBits());
    QVERIFY(picture::AdjustPicture(picture, {.gamma = 1.2}) != picture);
}

void TestPictureFit::piecesConvertAsOneCallDoes_data() {
    QTest::addColumn<int>("format");
    // The formats run from 8 to 64 bits a pixel, with and without alpha, because splitting into
    // rows depends on the bytes in a line and the conversion on the depth.
    const std::pair<const char*, QImage::Format> formats[] = {
        {"RGB32", QImage::Format_RGB32},
        {"ARGB32", QImage::Format_ARGB32},
        {"premultiplied ARGB32", QImage::Format_ARGB32_Premultiplied},
        {"8-bit grey", QImage::Format_Grayscale8},
        {"RGB888", QImage::Format_RGB888},
        {"RGB16", QImage::Format_RGB16},
        {"colour table", QImage::Format_Indexed8},
        {"RGBA64", QImage::Format_RGBA64},
        {"16-bit grey", QImage::Format_Grayscale16}};
    for (const auto& [name, format] : formats) {
        QTest::newRow(name) << static_cast<int>(format);
    }
}

// Into sRGB and 32-bit pixels a few rows at a time, and a colour transform applied the
// same way: every bit as Qt's one call over the whole picture, which is large enough for
// Qt to share it out among its threads.
void TestPictureFit::piecesConvertAsOneCallDoes() {
    QFETCH(int, format);
    // The odd width leaves padding at the end of lines in the narrower formats: 701 grey bytes are
    // stored as 704, and 2103 bytes of RGB888 as 2104. Code that stepped by width instead of line
    // length would drift.
    QImage picture(701, 300, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            picture.setPixel(x, y, qRgba(x % 256, (y * 3) % 256, (x * y) % 256, (x + y) % 256));
        }
    }
    picture.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    picture.convertTo(static_cast<QImage::Format>(format));
    const QColorSpace sRgb(QColorSpace::SRgb);
    // Asked of the picture rather than read off the format, because a colour table counts as
    // having alpha only if one of its entries does.
    const QImage::Format target =
        picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;

    // Shares its pixels with picture until the first change, which detaches it, so picture remains
    // the unconverted source for the calls below.
    QImage once = picture;
    once.convertToColorSpace(sRgb);
    once.convertTo(target);
    const QColorTransform toSrgb = picture.colorSpace().transformationToColorSpace(sRgb);
    // The steps keep the order used for once: colours first at the source depth, then 32-bit
    // pixels. Swapping them would round 16-bit channels before the transform and change some
    // results. The transform changes pixel values only, so the piece is tagged as sRGB separately.
    const QImage pieces = detail::MadeInPieces(picture, target, [&](QImage& piece) {
        piece.applyColorTransform(toSrgb);
        piece.setColorSpace(sRgb);
        piece.convertTo(target);
    });
    QCOMPARE(pieces, once);
    // The same splitting with a plain format change and no colour transform.
    QCOMPARE(detail::ConvertedInPieces(picture, target), picture.convertToFormat(target));

    QImage inPlace = picture.convertToFormat(target);
    // A deep copy gives both transforms the same starting values in separate buffers, so the
    // in-place one cannot alter the picture it is compared with.
    QImage whole = inPlace.copy();
    whole.applyColorTransform(toSrgb);
    detail::ApplyColorTransformInPieces(inPlace, toSrgb);
    QCOMPARE(inPlace, whole);
}

// Supplies main(), which creates the application object and runs the slots. The moc file is
// included below because the Q_OBJECT class is defined in this source file rather than in a
// header.
QTEST_MAIN(TestPictureFit)
#include "test_picture_fit.moc"
