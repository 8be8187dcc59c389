/*
 * Checks that pictures fitted straight from a file match a reference that Qt decodes whole. The
 * tests write bytes to a temporary folder, load them through FitFile, LoadForFit or
 * SourcePicture::Load, and compare pixels, reported size, problem and the endsEarly flag. Two
 * helpers give both routes the same mode and back colour, so a difference comes from decoding and
 * summing, not from the request. Other tests feed files that are cut short, built by hand, given a
 * foreign profile or cancelled.
 */
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include "picture/qt/PictureFit.h"
#include "picture/qt/StreamedFit.h"
#include "tests/picture/PictureFixtures.h"
#include "tests/support/FixtureFiles.h"

using namespace tessarine;
using namespace tessarine::picture;
using namespace tessarine::testing;

// QTest keeps its rows in QVariants, so FitMode needs a metatype before it can be a column; the
// macro has to stand outside every namespace.
Q_DECLARE_METATYPE(tessarine::picture::FitMode)

namespace {

constexpr QRgb Back = 0xFF10C020;

// The largest difference of one channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    // The bounds are those of a alone, so b must be at least as large. Alpha is left out: (10, 20,
    // 30) against (12, 20, 25) gives 5.
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

// The fit of the whole picture as Qt's reader decodes it, at full size.
QImage wholePictureFit(const QString& path, FitMode mode) {
    QImageReader reader(path);
    // Applies the orientation stored in the file, without which the turned JPEG rows would have a
    // reference lying on its side.
    reader.setAutoTransform(true);
    QImageReader::setAllocationLimit(0); // the reference may take what it needs
    QImage whole = reader.read();
    whole.convertTo(whole.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return FitPicture(whole, mode, Back);
}

FittedFile fitted(const QString& path, FitMode mode) {
    FitFileRequest request;
    request.workingPicture = false;
    request.mode = mode;
    request.backColor = Back;
    return FitFile(path, request);
}

} // namespace

class TestStreamedFit : public QObject {
    Q_OBJECT

private slots:
    void fitOfTheFileIsTheWholePictureFit_data();
    void fitOfTheFileIsTheWholePictureFit();
    void largePicturesLoadForTheFit_data();
    void largePicturesLoadForTheFit();
    void shortFileLoadsWithTheRestGrey_data();
    void shortFileLoadsWithTheRestGrey();
    void sixteenBitBmpReadsAsQtReadsIt();
    void profileForOtherPixelsIsIgnored();
    void cancelledLoadingStops();
};

void TestStreamedFit::fitOfTheFileIsTheWholePictureFit_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<FitMode>("mode");
    QTest::addColumn<int>("tolerance");
    const QImage photo = photoLike(1200, 800);
    const QImage large = photoLike(4000, 3000, 2);
    // Decoded at full size, so the same sums in the same order: equal.
    QTest::newRow("PNG fill") << encoded(photo, "PNG") << FitMode::Fill << 0;
    QTest::newRow("PNG fit") << encoded(photo, "PNG") << FitMode::Fit << 0;
    QTest::newRow("JPEG stretch") << encoded(photoLike(300, 200), "JPEG") << FitMode::Stretch << 0;
    QTest::newRow("large PNG fill") << encoded(large, "PNG") << FitMode::Fill << 0;
    QTest::newRow("BMP fit") << encoded(photo, "BMP") << FitMode::Fit << 0;
    QTest::newRow("BMP of a palette")
        << encoded(photo.convertToFormat(QImage::Format_Indexed8), "BMP") << FitMode::Fill << 0;
    // Turned: the same pixels summed in another order.
    QTest::newRow("JPEG turned a quarter")
        << withOrientation(encoded(photo, "JPEG"), 6) << FitMode::Fit << 1;
    // Exif orientations 5 and 6 swap the sides, so the 1200 x 800 photo comes out 800 x 1200.
    QTest::newRow("JPEG mirrored and turned")
        << withOrientation(encoded(photo, "JPEG"), 5) << FitMode::Fill << 1;
    // Decoded at a reduced scale: within one level.
    QTest::newRow("large JPEG fill") << encoded(large, "JPEG") << FitMode::Fill << 1;
    QTest::newRow("large JPEG fit")
        << encoded(photoLike(6000, 4000, 3), "JPEG") << FitMode::Fit << 1;
}

void TestStreamedFit::fitOfTheFileIsTheWholePictureFit() {
    QFETCH(QByteArray, content);
    QFETCH(FitMode, mode);
    QFETCH(int, tolerance);
    QTemporaryDir folder;
    const QString path = written(folder, QStringLiteral("photo.img"), content);
    const FittedFile result = fitted(path, mode);
    QCOMPARE(result.source.problem, PictureProblem::None);
    QVERIFY(!result.source.endsEarly);
    const QImage expected = wholePictureFit(path, mode);
    // Has to come before largestDifference, which reads both pictures within the bounds of the
    // first.
    QCOMPARE(result.fitted.size(), expected.size());
    const int difference = largestDifference(result.fitted, expected);
    QVERIFY2(difference <= tolerance, qPrintable(QString::number(difference)));
    // The fit window's route, through its picture of at most WorkingSide, as the fit was
    // always made: within one level.
    const QImage windowFit = FitPicture(LoadForFit(path).picture, mode, Back);
    // Measured against the fit of the file, not the reference: in a row with tolerance 1 this
    // route may stand 2 levels from the reference.
    const int fromWindow = largestDifference(result.fitted, windowFit);
    QVERIFY2(fromWindow <= 1, qPrintable(QString::number(fromWindow)));
}

void TestStreamedFit::largePicturesLoadForTheFit_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRgb>("color");
    // 0x8080 is 128 * 257, so it gives exactly 128 in 8 bits. At 8 bytes a pixel the whole picture
    // would take 288 million bytes, more than the 256 MB QImageReader allows by default.
    QTest::newRow("16-bit PNG 6000 x 6000") << sixteenBitPng(6000, 6000, 0xFFFF, 0x8080, 0x0000)
                                            << QSize(6000, 6000) << qRgb(255, 128, 0);
    // One colour throughout stays that colour however the pixels are averaged, so the test can ask
    // for exact equality.
    QImage camera(6000, 4000, QImage::Format_RGB32);
    camera.fill(QColor(90, 120, 150));
    QTest::newRow("PNG 6000 x 4000")
        << encoded(camera, "PNG") << QSize(6000, 4000) << qRgb(90, 120, 150);
    QTest::newRow("BMP 6000 x 4000")
        << encoded(camera, "BMP") << QSize(6000, 4000) << qRgb(90, 120, 150);
}

void TestStreamedFit::largePicturesLoadForTheFit() {
    QFETCH(QByteArray, content);
    QFETCH(QSize, size);
    QFETCH(QRgb, color);
    QTemporaryDir folder;
    const QString path = written(folder, QStringLiteral("large.png"), content);
    const SourcePicture forWindow = LoadForFit(path);
    QCOMPARE(forWindow.problem, PictureProblem::None);
    QCOMPARE(forWindow.size, size);
    QCOMPARE(std::max(forWindow.picture.width(), forWindow.picture.height()), WorkingSide);
    QCOMPARE(forWindow.picture.pixel(100, 100), color);
    const FittedFile forChart = fitted(path, FitMode::Fill);
    QCOMPARE(forChart.source.problem, PictureProblem::None);
    // Back is none of the rows' colours, so a pixel left uncovered fails here.
    QCOMPARE(forChart.fitted.pixel(31, 31), color);
}

void TestStreamedFit::shortFileLoadsWithTheRestGrey_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("readRow");    // a row that the short file holds
    QTest::addColumn<int>("missingRow"); // one that it lacks
    const QImage photo = photoLike(600, 400);
    const QByteArray jpeg = encoded(photo, "JPEG");
    const QByteArray png = encoded(photo, "PNG");
    // Compressed bytes do not map evenly to rows, so the two rows lie near the top and the bottom,
    // well away from the cut.
    QTest::newRow("JPEG cut to 30%") << jpeg.left(jpeg.size() * 3 / 10) << 5 << 390;
    QTest::newRow("PNG cut to 30%") << png.left(png.size() * 3 / 10) << 5 << 390;
    // A BMP stores its rows from the bottom up, so a short one lacks the top.
    const QByteArray bmp = encoded(photo, "BMP");
    // 30% of 400 uncompressed rows is about 120, the picture's rows from about 280 down: 390 is
    // present, 5 is not.
    QTest::newRow("BMP cut to 30%") << bmp.left(bmp.size() * 3 / 10) << 390 << 5;
}

void TestStreamedFit::shortFileLoadsWithTheRestGrey() {
    QFETCH(QByteArray, content);
    QFETCH(int, readRow);
    QFETCH(int, missingRow);
    QTemporaryDir folder;
    const QString path = written(folder, QStringLiteral("short.img"), content);
    const SourcePicture decoded = LoadForFit(path);
    QCOMPARE(decoded.problem, PictureProblem::None);
    QVERIFY(decoded.endsEarly);
    QCOMPARE(decoded.size, QSize(600, 400));
    // These coordinates are the file's own, which works only while LoadForFit leaves a 600 x 400
    // picture unshrunk. Values from 127 to 129 pass.
    QVERIFY(qAbs(qRed(decoded.picture.pixel(300, missingRow)) - 128) <= 1);
    QVERIFY(qAbs(qBlue(decoded.picture.pixel(590, missingRow)) - 128) <= 1);
    // Without this a picture that is grey all over would pass.
    QVERIFY(decoded.picture.pixel(5, readRow) != decoded.picture.pixel(300, missingRow));
    QVERIFY(fitted(path, FitMode::Fill).source.endsEarly);
}

void TestStreamedFit::sixteenBitBmpReadsAsQtReadsIt() {
    // 5 bits a channel, stored top down, written by hand: Qt writes no such BMP.
    constexpr int Width = 6;
    constexpr int Height = 3;
    QByteArray bmp("BM", 2);
    // Appends the low bytes of value, lowest first, as BMP stores numbers: put(90, 4) adds 5A 00
    // 00 00.
    auto put = [&bmp](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            bmp.append(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    };
    // Rows are padded to 4 bytes: 6 * 16 = 96 bits, (96 + 31) / 32 = 3 words, 12 bytes. The file
    // is then 14 + 40 + 36 = 90 bytes long.
    const int stride = (Width * 16 + 31) / 32 * 4;
    put(14 + 40 + stride * Height, 4);
    put(0, 4);
    put(14 + 40, 4);
    put(40, 4);
    put(Width, 4);
    // A negative height marks rows stored from the top down.
    put(static_cast<quint32>(-Height), 4);
    put(1, 2);
    put(16, 2);
    // The first of these zeros is the compression field: with 0 no colour masks follow, and 16
    // bits a pixel mean 5 for each channel.
    for (int i = 0; i < 6; ++i) {
        put(0, 4);
    }
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            // Each channel stays within 5 bits: red and green reach 30, blue runs from 31 down to
            // 6. At x = 5, y = 2 the value is 0x7BC6, stored as C6 7B.
            put(static_cast<quint32>((x * 6) << 10 | (y * 15) << 5 | (31 - x * 5)), 2);
        }
        put(0, stride - Width * 2);
    }
    QTemporaryDir folder;
    const QString path = written(folder, QStringLiteral("deep.bmp"), bmp);
    QImage expected(path);
    // A null reference would say nothing about the loader.
    QVERIFY(!expected.isNull());
    expected.convertTo(QImage::Format_RGB32);
    QCOMPARE(LoadForFit(path).picture, expected);
    QCOMPARE(SourcePicture::Load(path).picture, expected);
}

void TestStreamedFit::profileForOtherPixelsIsIgnored() {
    QTemporaryDir folder;
    const QByteArray jpeg = encoded(photoLike(64, 64), "JPEG");
    const QString plain = written(folder, QStringLiteral("plain.jpg"), jpeg);
    const QString grey = written(folder, QStringLiteral("grey.jpg"), withGrayProfile(jpeg));
    // Both files hold the same compressed pixels, so an ignored profile must leave no difference
    // at all.
    QCOMPARE(fitted(grey, FitMode::Fill).fitted, fitted(plain, FitMode::Fill).fitted);
    QCOMPARE(LoadForFit(grey).picture, LoadForFit(plain).picture);
}

void TestStreamedFit::cancelledLoadingStops() {
    // Starts like a JPEG, then 64 MB of nothing (a sparse file): the decoder would look
    // through all of it for its next marker.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sparse.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\xFF\xD8", 2));
    QVERIFY(file.resize(64 * 1024 * 1024));
    file.close();
    // Set before loading starts, so no second thread is needed; the loader gets a pointer, so the
    // flag must outlive the calls.
    const std::atomic<bool> cancel{true};
    FitFileRequest request;
    request.cancel = &cancel;
    QCOMPARE(FitFile(path, request).source.problem, PictureProblem::Cancelled);
    QCOMPARE(SourcePicture::Load(path, &cancel).problem, PictureProblem::Cancelled);
    // Without the flag the same file reads as damaged, which shows that the flag caused the
    // results above.
    QCOMPARE(SourcePicture::Load(path).problem, PictureProblem::Damaged);
}

QTEST_MAIN(TestStreamedFit)
#include "test_streamed_fit.moc"
