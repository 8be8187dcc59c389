// GIF and run-length coded BMP files read in bands: the same pixels as Qt's reader gives
// for the whole picture, rows that the data lacks grey, hostile files refused or short.

#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include "picture/qt/PictureFit.h"
#include "picture/qt/StreamedFit.h"
#include "tests/picture/IndexedFixtures.h"
#include "tests/support/FixtureFiles.h"

using namespace tessarine;
using namespace tessarine::picture;
using namespace tessarine::testing;

namespace {

constexpr QRgb Back = 0xFF10C020;
constexpr int Width = 300;
constexpr int Height = 240;

std::vector<QRgb> palette(int entries) {
    std::vector<QRgb> colors;
    for (int i = 0; i < entries; ++i) {
        colors.push_back(qRgb(i * 255 / entries, (i * 97) % 256, 255 - (i * 53) % 256));
    }
    return colors;
}

// Rows of width indices with grain, edges and long runs, below count.
IndexRow indicesBelow(int count, int width = Width) {
    return [count, width](int row, std::uint8_t* indices) {
        for (int x = 0; x < width; ++x) {
            const int value = x < 120 ? (x / 40 + row / 30) : (x * 7 + row * 3 + (x ^ row));
            indices[x] = static_cast<std::uint8_t>(value % count);
        }
    };
}

GifParts screen(int tableSize) {
    GifParts parts;
    parts.screenWidth = Width;
    parts.screenHeight = Height;
    parts.width = Width;
    parts.height = Height;
    parts.globalTable = palette(tableSize);
    return parts;
}

// A stored row of run-length codes: a run of two indices in turn, a stretch as it is, a run
// of one index to the row's end in pieces of at most 255, the row's end.
QByteArray runRow(int bits, int row) {
    const int top = bits == 8 ? 256 : 16;
    QByteArray codes;
    const int first = 20 + row % 37;
    codes.append(static_cast<char>(first));
    codes.append(static_cast<char>(bits == 8 ? row % top : (row % 16) << 4 | (row + 5) % 16));
    const int stretch = 9 + row % 4; // odd and even, to pad or not
    codes.append('\0');
    codes.append(static_cast<char>(stretch));
    const int stretchBytes = bits == 8 ? stretch : (stretch + 1) / 2;
    for (int i = 0; i < stretchBytes; ++i) {
        codes.append(static_cast<char>((row * 5 + i * 11) % 256));
    }
    if (stretchBytes % 2 == 1) {
        codes.append('\0');
    }
    for (int left = Width - first - stretch; left > 0; left -= 255) {
        codes.append(static_cast<char>(std::min(left, 255)));
        codes.append(static_cast<char>((row * 3 + 1) % 256));
    }
    codes.append(QByteArray("\0\0", 2));
    return codes;
}

RunRow runRows(int bits) {
    return [bits](int row) { return runRow(bits, row); };
}

// Rows with jumps: from row 10 across and down to row 13, and the picture ended in row 200.
RunRow runRowsWithJumps(int bits) {
    return [bits](int row) -> QByteArray {
        if (row == 10) {
            return QByteArray("\x05\x21\0\x02\x30\x03\x04\x12\0\0", 10);
        }
        if ((row > 10 && row <= 13) || row > 200) {
            return {}; // jumped over, or after the end
        }
        if (row == 200) {
            return QByteArray("\x07\x33\0\x01", 4);
        }
        return runRow(bits, row);
    };
}

// The picture as Qt's reader reads it whole. Its BMP reader leaves the pixels that no code
// sets as the memory it decodes into held, which the band decoder takes to be index 0: the
// reader is given a picture of index 0 to decode into.
QImage qtReads(const QString& path) {
    QImage whole(path);
    if (whole.format() == QImage::Format_Indexed8) {
        whole.fill(0);
        QImageReader reader(path);
        if (!reader.read(&whole)) {
            return {};
        }
    }
    whole.convertTo(whole.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return whole;
}

FittedFile fitted(const QString& path, FitMode mode) {
    FitFileRequest request;
    request.workingPicture = false;
    request.mode = mode;
    request.backColor = Back;
    return FitFile(path, request);
}

bool grey(QRgb pixel) {
    return qRed(pixel) == 128 && qGreen(pixel) == 128 && qBlue(pixel) == 128;
}

} // namespace

class TestIndexedPictures : public QObject {
    Q_OBJECT

private slots:
    void readAsQtReadsTheWholePicture_data();
    void readAsQtReadsTheWholePicture();
    void dataThatStopsEarlyLeavesGreyRows_data();
    void dataThatStopsEarlyLeavesGreyRows();
    void hostileFilesAreRefusedOrRead_data();
    void hostileFilesAreRefusedOrRead();
};

void TestIndexedPictures::readAsQtReadsTheWholePicture_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("GIF") << gif(screen(256), indicesBelow(256));
    GifParts fullTable = screen(256);
    fullTable.clearWhenFull = false;
    QTest::newRow("GIF going on with a full table") << gif(fullTable, indicesBelow(256));
    GifParts interlaced = screen(256);
    interlaced.interlaced = true;
    QTest::newRow("interlaced GIF") << gif(interlaced, indicesBelow(256));
    GifParts transparent = screen(16);
    transparent.transparent = 3;
    transparent.minimumBits = 4;
    QTest::newRow("transparent GIF") << gif(transparent, indicesBelow(16));
    transparent.interlaced = true;
    QTest::newRow("transparent interlaced GIF") << gif(transparent, indicesBelow(16));
    // Interlaced in fewer rows than the passes need: Qt's reader lets them overlap.
    for (const int rows : {3, 4}) {
        for (const bool clear : {false, true}) {
            GifParts few = screen(16);
            few.minimumBits = 4;
            few.interlaced = true;
            few.screenHeight = rows;
            few.height = rows;
            few.transparent = clear ? 5 : -1;
            QTest::addRow("interlaced GIF of %d rows%s", rows, clear ? ", transparent" : "")
                << gif(few, indicesBelow(16));
        }
    }
    // A smaller picture on its screen: the screen's back colour around it, or transparency.
    GifParts framed = screen(8);
    framed.minimumBits = 3;
    framed.left = 30;
    framed.top = 17;
    framed.width = 200;
    framed.height = 150;
    framed.background = 6;
    QTest::newRow("GIF on a larger screen") << gif(framed, indicesBelow(8, 200));
    framed.transparent = 2;
    framed.interlaced = true;
    QTest::newRow("transparent interlaced GIF on a larger screen")
        << gif(framed, indicesBelow(8, 200));
    // A picture reaching past its screen's edge is cut there.
    GifParts past = screen(8);
    past.minimumBits = 3;
    past.left = 250;
    past.top = 200;
    past.width = 100;
    past.height = 80;
    QTest::newRow("GIF past its screen") << gif(past, indicesBelow(8, 100));
    GifParts local = screen(4);
    local.localTable = palette(32);
    local.minimumBits = 5;
    QTest::newRow("GIF with its own table") << gif(local, indicesBelow(32));
    // Indices past a table of 4: transparent, in a picture otherwise opaque.
    GifParts beyond = screen(4);
    beyond.minimumBits = 3;
    QTest::newRow("GIF with indices past its table") << gif(beyond, indicesBelow(8));
    GifParts bare = screen(0);
    bare.minimumBits = 2;
    QTest::newRow("GIF without a table") << gif(bare, indicesBelow(4));

    QTest::newRow("8-bit runs, bottom up")
        << runLengthBmp(8, Width, Height, false, palette(256), runRows(8));
    QTest::newRow("8-bit runs, top down")
        << runLengthBmp(8, Width, Height, true, palette(256), runRows(8));
    QTest::newRow("4-bit runs, bottom up")
        << runLengthBmp(4, Width, Height, false, palette(16), runRows(4));
    QTest::newRow("4-bit runs, top down")
        << runLengthBmp(4, Width, Height, true, palette(16), runRows(4));
    QTest::newRow("8-bit runs with jumps and an early end")
        << runLengthBmp(8, Width, Height, false, palette(256), runRowsWithJumps(8), {});
    QTest::newRow("4-bit runs with jumps and an early end, top down")
        << runLengthBmp(4, Width, Height, true, palette(16), runRowsWithJumps(4), {});
    QTest::newRow("8-bit runs of a short palette")
        << runLengthBmp(8, Width, Height, false, palette(40), runRows(8));
}

void TestIndexedPictures::readAsQtReadsTheWholePicture() {
    QFETCH(QByteArray, content);
    QTemporaryDir folder;
    const QString path = written(folder, QStringLiteral("indexed.img"), content);
    const QImage expected = qtReads(path);
    QVERIFY(!expected.isNull());

    const SourcePicture forWindow = LoadForFit(path);
    QCOMPARE(forWindow.problem, PictureProblem::None);
    QVERIFY(!forWindow.endsEarly);
    QCOMPARE(forWindow.size, expected.size());
    QCOMPARE(forWindow.picture, expected);
    for (const FitMode mode : {FitMode::Fill, FitMode::Fit, FitMode::Stretch}) {
        QCOMPARE(fitted(path, mode).fitted, FitPicture(expected, mode, Back));
    }
    const SourcePicture corner = SourcePicture::Load(path);
    QCOMPARE(corner.problem, PictureProblem::None);
    QCOMPARE(corner.picture.convertToFormat(expected.format()),
             expected.copy(QRect(0, 0, 32, 32) & expected.rect()));
}

void TestIndexedPictures::dataThatStopsEarlyLeavesGreyRows_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("readRow");    // a row that the data holds
    QTest::addColumn<int>("missingRow"); // one that it lacks
    const QByteArray plain = gif(screen(256), indicesBelow(256));
    QTest::newRow("GIF cut to 40%") << plain.left(plain.size() * 4 / 10) << 5 << 230;
    GifParts interlacedParts = screen(256);
    interlacedParts.interlaced = true;
    // The first three passes hold every even row; the last one the odd rows.
    const QByteArray interlaced = gif(interlacedParts, indicesBelow(256));
    QTest::newRow("interlaced GIF cut to 60%")
        << interlaced.left(interlaced.size() * 6 / 10) << 200 << 201;
    // Clear, index 1, then a code that is not yet in the table.
    GifParts broken = screen(4);
    broken.minimumBits = 2;
    std::vector<int> codes{4};
    for (int i = 0; i < Width * 3; ++i) {
        codes.push_back(1);
        codes.push_back(4); // clear each time, so the codes stay three bits wide
    }
    codes.push_back(1);
    codes.push_back(7);
    broken.rawCodes = codes;
    QTest::newRow("GIF with a code past its table") << gif(broken) << 2 << 3;
    // A BMP stores its rows from the bottom up, so a short one lacks the top.
    const QByteArray up = runLengthBmp(8, Width, Height, false, palette(256), runRows(8));
    QTest::newRow("8-bit runs cut to 30%") << up.left(up.size() * 3 / 10) << 230 << 5;
    const QByteArray down = runLengthBmp(4, Width, Height, true, palette(16), runRows(4));
    QTest::newRow("4-bit runs, top down, cut to 30%")
        << down.left(down.size() * 3 / 10) << 5 << 230;
}

void TestIndexedPictures::dataThatStopsEarlyLeavesGreyRows() {
    QFETCH(QByteArray, content);
    QFETCH(int, readRow);
    QFETCH(int, missingRow);
    QTemporaryDir folder;
    const QString path = written(folder, QStringLiteral("short.img"), content);
    const SourcePicture decoded = LoadForFit(path);
    QCOMPARE(decoded.problem, PictureProblem::None);
    QVERIFY(decoded.endsEarly);
    QCOMPARE(decoded.size, QSize(Width, Height));
    QVERIFY(grey(decoded.picture.pixel(150, missingRow)));
    QVERIFY(grey(decoded.picture.pixel(Width - 1, missingRow)));
    QVERIFY(!grey(decoded.picture.pixel(0, readRow)));
    QVERIFY(fitted(path, FitMode::Fill).source.endsEarly);
}

void TestIndexedPictures::hostileFilesAreRefusedOrRead_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QSize>("size");
    GifParts wide = screen(4);
    wide.screenWidth = 0; // the picture's own right edge, then: past the largest side
    wide.left = 65000;
    wide.width = 1000;
    QTest::newRow("GIF wider than any")
        << gif(wide, [](int, std::uint8_t* indices) { std::fill_n(indices, 1000, 0); })
        << int(PictureProblem::TooLarge) << QSize(66000, Height);
    GifParts lzw = screen(4);
    lzw.minimumBits = 13;
    lzw.rawCodes = {1};
    QTest::newRow("GIF of 14-bit codes") << gif(lzw) << int(PictureProblem::Damaged) << QSize();
    // The largest screen around one pixel: read in bands, a few rows of memory.
    GifParts dot = screen(4);
    dot.screenWidth = 65500;
    dot.screenHeight = 65500;
    dot.width = 1;
    dot.height = 1;
    QTest::newRow("GIF of the largest screen")
        << gif(dot, [](int, std::uint8_t* indices) { indices[0] = 1; }) << int(PictureProblem::None)
        << QSize(65500, 65500);
    // Runs and stretches past the row's end stop there; a jump past the picture stays in it.
    const RunRow overlong = [](int row) -> QByteArray {
        if (row == 0) {
            return QByteArray("\xFF\x05\xFF\x06\0\xFF", 6) + QByteArray(256, '\x07') +
                   QByteArray("\0\x02\xFF\xFF\x03\x08\0\0", 8);
        }
        return {};
    };
    QTest::newRow("runs past the row's end")
        << runLengthBmp(8, 40, 20, false, palette(256), overlong) << int(PictureProblem::None)
        << QSize(40, 20);
    QTest::newRow("runs of the largest size, ending at once")
        << runLengthBmp(8, 65535, 65535, false, palette(256), [](int) { return QByteArray(); })
        << int(PictureProblem::None) << QSize(65535, 65535);
}

void TestIndexedPictures::hostileFilesAreRefusedOrRead() {
    QFETCH(QByteArray, content);
    QFETCH(int, problem);
    QFETCH(QSize, size);
    QTemporaryDir folder;
    const QString path = written(folder, QStringLiteral("hostile.img"), content);
    const SourcePicture corner = SourcePicture::Load(path);
    QCOMPARE(int(corner.problem), problem);
    if (size.isValid()) {
        QCOMPARE(corner.problem == PictureProblem::None ? corner.size : corner.claimedSize, size);
    }
}

QTEST_MAIN(TestIndexedPictures)
#include "test_indexed_pictures.moc"
