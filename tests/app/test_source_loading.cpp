/*
 * Tests how a source picture gets from disk into the program: first through SourcePicture::Load
 * alone, then through the main window, where a click on the source box opens a file dialog. The
 * helpers build good, broken and oversized files, some byte by byte, and the tests compare pixels,
 * the reported problem and the message text. Dialogs run inside the click that opens them, so a
 * window test must arm its handlers before it clicks and can read the results straight after. Most
 * window tests compare the box's surface with a copy taken earlier or with an image computed pixel
 * by pixel.
 */
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/frmMain.h"
#include "dialogs/CdlgEx.h"
#include "picture/qt/SourcePicture.h"
#include "platform/qt/PictureBox.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/FixtureFiles.h"

using namespace tessarine;
using namespace tessarine::testing;

namespace {

// ---- Fixtures, all written into a temporary folder.

// A picture whose every pixel differs from its neighbours, so that any shift shows.
QImage patterned(int width, int height, int seed = 0) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Since 7 and 256 share no factor, red repeats only after 256 columns and green after
            // 256 rows. The seed moves red and green but not blue: seed 99 turns pixel (0, 0) from
            // (0, 0, 0) into (99, 99, 0), which gives a different picture of the same size.
            image.setPixel(x, y, qRgb((x * 7 + seed) % 256, (y * 7 + seed) % 256, (x + y) % 256));
        }
    }
    return image;
}

QImage filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the fill is what makes later comparisons repeatable.
    image.fill(colour);
    return image;
}

// The bytes of a literal with its NULs, without the one that ends the literal.
template <std::size_t N> QByteArray bytes(const char (&text)[N]) {
    // N counts the closing NUL too. A three-byte literal such as "\x81\x00\x00" has N = 4 and
    // yields 3 bytes, whereas the constructor without a length would stop at the first NUL.
    return QByteArray(text, N - 1);
}

// A GIF of one colour, written by hand because Qt reads GIF but does not write it. The
// picture data is LZW with 2-bit pixel codes; sending the clear code before every second
// pixel keeps the decoder's table below eight entries, so every code stays 3 bits wide.
QByteArray solidGif(int width, int height, QColor colour) {
    QByteArray gif("GIF89a");
    // GIF stores 16-bit numbers low byte first, so 20 becomes the bytes 20 and 0. The value must
    // lie between 0 and 65535.
    auto put16 = [&gif](int value) {
        gif.append(static_cast<char>(value & 0xFF));
        gif.append(static_cast<char>(value >> 8));
    };
    put16(width);
    put16(height);
    // The low bits of 0x81 hold 1, which GIF reads as 2^(1+1) = 4 table entries. The loop below
    // must therefore write exactly four colours of three bytes, or the decoder would take picture
    // bytes for colours.
    gif.append(bytes("\x81\x00\x00")); // a global table of 4 colours
    for (int entry = 0; entry < 4; ++entry) {
        gif.append(static_cast<char>(colour.red()));
        gif.append(static_cast<char>(colour.green()));
        gif.append(static_cast<char>(colour.blue()));
    }
    // The comma opens the one picture in the file. It sits at (0, 0) and has the size of the whole
    // screen, so no part of the screen is left uncovered.
    gif.append(',');
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    gif.append('\0');
    // With 2-bit pixel codes, 0 to 3 are colours, 4 clears the table and 5 ends the data. The
    // first free entry is 6: after a clear, the first pixel adds nothing and the second adds entry
    // 6.
    constexpr int Clear = 4;
    constexpr int End = 5;
    QByteArray data;
    quint32 bits = 0;
    int bitCount = 0;
    auto code = [&](int value) {
        // Codes are packed from the lowest bit up, each one above the bits still waiting. Clear,
        // 0, 0 makes 9 bits: the byte 0x04 goes out and one bit stays behind for the next code. At
        // most 7 bits wait between calls, so 32 bits are ample.
        bits |= static_cast<quint32>(value) << bitCount;
        bitCount += 3;
        while (bitCount >= 8) {
            data.append(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    for (int pixel = 0; pixel < width * height; ++pixel) {
        if (pixel % 2 == 0) {
            code(Clear);
        }
        code(0);
    }
    code(End);
    // The last 1 to 7 bits still need a byte of their own, with zeros above them. A 20 x 12
    // picture has 240 pixels, 120 clears and one end code, 361 codes or 1083 bits: 135 full bytes
    // and 3 bits over.
    if (bitCount > 0) {
        data.append(static_cast<char>(bits & 0xFF));
    }
    gif.append('\x02'); // the smallest pixel code size
    // GIF cuts picture data into blocks, each led by one length byte, so a block can hold at most
    // 255 bytes.
    for (qsizetype start = 0; start < data.size(); start += 255) {
        const QByteArray block = data.mid(start, 255);
        gif.append(static_cast<char>(block.size()));
        gif.append(block);
    }
    // A block of length zero ends the picture data and the semicolon ends the file.
    gif.append('\0');
    gif.append(';');
    return gif;
}

// The start of a JPEG (start-of-image and an application marker), then noise.
QByteArray damagedJpeg() {
    // The two bytes after the marker announce a segment of 16 bytes, but only 14 remain, so the
    // file stops inside it. The JPEG signature is intact, which is why the tests expect "damaged"
    // and not "no picture". A hex escape swallows every hex digit after it; the letters J and g
    // end the escapes here, and a changed text must keep to that.
    return bytes("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00garbage");
}

// A GIF header that claims a 65535 x 65535 picture: 16 GB at four bytes a pixel.
QByteArray hugeGif() {
    QByteArray gif("GIF89a");
    // The whole file is only 29 bytes long, so its size on disk gives no hint of the claimed size;
    // that stands only in the header.
    gif.append(bytes("\xFF\xFF\xFF\xFF\x00\x00\x00"));          // screen size, no colour table
    gif.append(bytes(",\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00")); // one picture of the same size
    gif.append(bytes("\x02\x02\x44\x01\x00;"));
    return gif;
}

// An icon file with three pictures, the 32 x 32 one neither first nor last.
QString threeSizeIcon(const QTemporaryDir& folder) {
    // Qt writes one picture per icon file, so the directory is put together by hand: a
    // 6-byte header, 16 bytes per entry, then each picture as a PNG.
    const QList<QImage> pictures{filled(16, 16, Qt::red), filled(32, 32, Qt::green),
                                 filled(48, 48, Qt::blue)};
    // The pictures are encoded before the directory is written, because each entry needs the byte
    // length of its PNG and the offsets follow from those lengths.
    QList<QByteArray> pngs;
    for (const QImage& picture : pictures) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        pngs.append(png);
    }
    QByteArray icon;
    QDataStream out(&icon, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise, and icon files are little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(pictures.size());
    // The first picture starts right after the directory, at 6 + 16 * 3 = 54. Each further offset
    // adds the length of the PNG before it, so the PNGs must be written in the same order as the
    // entries.
    quint32 offset = 6 + 16 * static_cast<quint32>(pictures.size());
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        // Width and height have one byte each, which fits sizes up to 255 as they stand.
        out << quint8(pictures[i].width()) << quint8(pictures[i].height()) << quint8(0) << quint8(0)
            << quint16(1) << quint16(32) << quint32(pngs[i].size()) << offset;
        offset += static_cast<quint32>(pngs[i].size());
    }
    for (const QByteArray& png : pngs) {
        // Raw writing matters: streaming a QByteArray with << would put a length in front of the
        // data and shift every offset.
        out.writeRawData(png.constData(), static_cast<int>(png.size()));
    }
    return written(folder, QStringLiteral("three.ico"), icon);
}

// ---- Driving the dialogs from inside their own event loops.

void chooseInNextDialog(QObject* context, const QString& path) {
    // The handler runs after this function has returned, so it keeps its own copy of the path.
    // Call this before the click that opens the dialog.
    WhenShown<QFileDialog>(context,
                           [path](QFileDialog* dialog) { TypeNameAndAccept(dialog, path); });
}

// Closes the next message box and keeps its text.
void closeNextMessage(QObject* context, QString* text) {
    // Only the pointer is captured, so the caller's string must live until the box has been
    // handled. It stays untouched if no box appears.
    WhenShown<QMessageBox>(context, [text](QMessageBox* box) {
        *text = box->text();
        box->accept();
    });
}

// Index 0 of picTureD is the source box; the previews start at 1.
void clickSourceBox(frmMain& window) {
    QTest::mouseClick(window.picTureD(0), Qt::LeftButton);
}

// QImage comparison also looks at the pixel format, so surfaces and expected images are all
// brought to RGB32 first.
QImage surfaceOf(const frmMain& window, int index = 0) {
    return window.picTureD(index)->Surface().convertToFormat(QImage::Format_RGB32);
}

// What the source box must show for a picture: its back colour, the picture over it at
// the top left, cut off at 32 x 32.
QImage expectedSurface(const frmMain& window, const QImage& picture) {
    // The pixels are copied one by one, apart from the drawing code under test. A 40 x 37 picture
    // loses columns 32 to 39 and rows 32 to 36; a 10 x 6 one leaves the back colour from column 10
    // and from row 6 on.
    QImage expected(platform::PictureBox::SurfaceSide, platform::PictureBox::SurfaceSide,
                    QImage::Format_RGB32);
    expected.fill(window.picTureD(0)->BackColor());
    for (int y = 0; y < std::min(picture.height(), expected.height()); ++y) {
        for (int x = 0; x < std::min(picture.width(), expected.width()); ++x) {
            expected.setPixel(x, y, picture.pixel(x, y));
        }
    }
    return expected;
}

} // namespace

// Qt Test keeps table values in QVariant, so the enum must be a known metatype before a column can
// hold it. The macro belongs outside any namespace, hence the full name.
Q_DECLARE_METATYPE(tessarine::PictureProblem)

class TestSourceLoading : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in this order. A slot ending in _data is not a test itself:
    // it fills the table for the slot of the same name, which then runs once per row.
    void loaderReadsTheProgramsFormats_data();
    void loaderReadsTheProgramsFormats();
    void loaderPicksTheIconsThirtyTwoPicture();
    void loaderRefusesBadFiles_data();
    void loaderRefusesBadFiles();

    void firstDialogThenCancelChangesNothing();
    void chosenPictureShowsAndLeavesTheMappingAlone();
    void cancelAfterAChoiceChangesNothing();
    void cancelAfterABadFileShowsNothing();
    void picturesShowUnscaledAtTheTopLeft_data();
    void picturesShowUnscaledAtTheTopLeft();
    void badFileKeepsThePictureAndSaysWhy_data();
    void badFileKeepsThePictureAndSaysWhy();
};

void TestSourceLoading::loaderReadsTheProgramsFormats_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("JPEG") << "a.jpg" << QByteArray("JPEG");
    QTest::newRow("BMP") << "a.bmp" << QByteArray("BMP");
    QTest::newRow("GIF") << "a.gif" << QByteArray("GIF");
    QTest::newRow("icon") << "a.ico" << QByteArray("ICO");
    QTest::newRow("PNG") << "a.png" << QByteArray("PNG");
    // JPEG data under a .bmp name: the loader has to go by the content, since the suffix would
    // send it to the wrong decoder.
    QTest::newRow("JPEG under another name") << "jpeg.bmp" << QByteArray("JPEG");
}

void TestSourceLoading::loaderReadsTheProgramsFormats() {
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QTemporaryDir folder;
    const QImage picture = filled(20, 12, QColor(200, 40, 40));
    // QImage cannot save a GIF, so that row uses the handmade bytes. Size and colour must match
    // the picture above, as the checks below are shared by all rows.
    const QString path = format == "GIF"
                             ? written(folder, name, solidGif(20, 12, QColor(200, 40, 40)))
                             : saved(folder, name, picture, format);
    const SourcePicture loaded = SourcePicture::Load(path);
    QCOMPARE(loaded.problem, PictureProblem::None);
    QCOMPARE(loaded.picture.size(), QSize(20, 12));
    // JPEG and GIF change colours a little; red stays red.
    const QColor corner = loaded.picture.pixelColor(0, 0);
    QVERIFY2(corner.red() > 150 && corner.green() < 90 && corner.blue() < 90,
             qPrintable(corner.name()));
}

void TestSourceLoading::loaderPicksTheIconsThirtyTwoPicture() {
    QTemporaryDir folder;
    // Every picture in the icon has its own size and colour, so the size shows which entry was
    // chosen and the green pixel shows that its data was read from the right offset.
    const SourcePicture loaded = SourcePicture::Load(threeSizeIcon(folder));
    QCOMPARE(loaded.problem, PictureProblem::None);
    QCOMPARE(loaded.picture.size(), QSize(32, 32));
    QCOMPARE(loaded.picture.pixelColor(5, 5), QColor(Qt::green));
}

void TestSourceLoading::loaderRefusesBadFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<PictureProblem>("problem");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing.jpg" << QByteArray() << PictureProblem::Missing
                             << "This file is missing.";
    QTest::newRow("folder") << "folder.jpg" << QByteArray() << PictureProblem::NotAFile
                            << "This file is not a regular file.";
    QTest::newRow("text") << "notes.jpg" << QByteArray("just some words\n")
                          << PictureProblem::NotAPicture
                          << "This file is not a picture Tessarine can read.";
    QTest::newRow("empty") << "empty.bmp" << QByteArray("") << PictureProblem::NotAPicture
                           << "This file is not a picture Tessarine can read.";
    QTest::newRow("damaged JPEG") << "broken.jpg" << damagedJpeg() << PictureProblem::Damaged
                                  << "This file is damaged.";
    QTest::newRow("huge header") << "huge.gif" << hugeGif() << PictureProblem::TooLarge
                                 << "This file is too large (65535 x 65535 pixels).";
}

void TestSourceLoading::loaderRefusesBadFiles() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(PictureProblem, problem);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    // The expected problem decides what is put at the path: a folder, nothing, or a file with the
    // row's bytes. The "empty" row therefore gets a real file of zero bytes, which must count as
    // no picture and not as missing.
    if (problem == PictureProblem::NotAFile) {
        QVERIFY(QDir(folder.path()).mkdir(name));
    } else if (problem != PictureProblem::Missing) {
        written(folder, name, content);
    }
    const SourcePicture result = SourcePicture::Load(path);
    QCOMPARE(result.problem, problem);
    QVERIFY(result.picture.isNull());
    // The message is built from the same path and result. It must name the full path as well as
    // the reason, so that the user knows which file is meant.
    const QString message = PictureProblemMessage(path, result);
    QVERIFY2(message.contains(path) && message.contains(reason), qPrintable(message));
}

void TestSourceLoading::firstDialogThenCancelChangesNothing() {
    QObject scope;
    frmMain window;
    const QImage builtIn = surfaceOf(window);
    // The dialog object does not exist until the first click; the checks at the end show that it
    // is there afterwards, even though the dialog was cancelled.
    QVERIFY(!window.FileDialog);

    QString folder;
    QStringList fileTypes;
    QString fileType;
    // The starting text differs from the expected empty name, so the comparison below fails if the
    // handler never ran.
    QString name = QStringLiteral("not read");
    WhenShown<QFileDialog>(&scope, [&](QFileDialog* dialog) {
        folder = dialog->directory().absolutePath();
        // This is the object name of the type list inside Qt's own file dialog. A native system
        // dialog would have no such child widget to find.
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; i < types->count(); ++i) {
            fileTypes.append(types->itemText(i));
        }
        fileType = types->currentText();
        name = FileNameBox(dialog)->text();
        dialog->reject();
    });
    // The handler works on the locals above by reference. That holds because it runs during this
    // click, while they are still alive.
    clickSourceBox(window);

    QCOMPARE(folder, QDir(QCoreApplication::applicationDirPath()).absolutePath());
    QCOMPARE(fileTypes, (QStringList{"*.jpg", "*.bmp", "*.gif", "*.ico", "All files"}));
    QCOMPARE(fileType, QStringLiteral("*.jpg"));
    QCOMPARE(name, QString());
    QCOMPARE(surfaceOf(window), builtIn);
    QVERIFY(window.FileDialog);
    // The dialog object survives the cancel but holds no file name, because nothing was chosen.
    QCOMPARE(window.FileDialog->FileName(), std::string());
}

void TestSourceLoading::chosenPictureShowsAndLeavesTheMappingAlone() {
    QObject scope;
    QTemporaryDir folder;
    frmMain window;
    // Runs a mapping first, so that there are results, a recommendation and previews which loading
    // a picture could disturb.
    window.cmdClosest_Click();
    const QString recommendation = window.lblBest->text();
    // These are copies, not references, so a later change in the window would show up in the
    // comparison.
    const auto choices = window.ColorChoice;
    const auto errors = window.PaletteError;
    QList<QImage> previews;
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        previews.append(surfaceOf(window, p));
    }

    // At exactly 32 x 32 the picture covers the whole surface, so every compared pixel comes from
    // the file and none from the back colour.
    const QImage picture = patterned(32, 32);
    const QString path = saved(folder, QStringLiteral("pattern.bmp"), picture);
    chooseInNextDialog(&scope, path);
    clickSourceBox(window);

    QCOMPARE(surfaceOf(window), expectedSurface(window, picture));
    QCOMPARE(window.FileDialog->FileName(), path.toStdString());
    QCOMPARE(window.lblBest->text(), recommendation);
    QVERIFY(window.ColorChoice == choices);
    QVERIFY(window.PaletteError == errors);
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        QCOMPARE(surfaceOf(window, p), previews[p - 1]);
    }
}

void TestSourceLoading::cancelAfterAChoiceChangesNothing() {
    QObject scope;
    QTemporaryDir folder;
    frmMain window;
    const QString path = saved(folder, QStringLiteral("picture.png"), filled(32, 32, Qt::red));
    chooseInNextDialog(&scope, path);
    clickSourceBox(window);
    // Makes sure the first choice arrived; otherwise the check after the cancel would prove
    // nothing.
    QCOMPARE(surfaceOf(window).pixelColor(0, 0), QColor(Qt::red));

    // The file changes on disk; the next dialog shows it in its name box and is cancelled.
    // A cancel is no choice: the picture stays as it is, the file is not read again.
    saved(folder, QStringLiteral("picture.png"), patterned(32, 32, 99));
    QString shownName;
    WhenShown<QFileDialog>(&scope, [&](QFileDialog* dialog) {
        shownName = FileNameBox(dialog)->text();
        dialog->reject();
    });
    clickSourceBox(window);

    QCOMPARE(shownName, QStringLiteral("picture.png"));
    // Had the file been read again, pixel (0, 0) would now be (99, 99, 0) instead of red.
    QCOMPARE(surfaceOf(window), expectedSurface(window, filled(32, 32, Qt::red)));
    QCOMPARE(window.FileDialog->FileName(), path.toStdString());
    QCOMPARE(window.SourceFileName, path);
}

void TestSourceLoading::cancelAfterABadFileShowsNothing() {
    QObject scope;
    QTemporaryDir folder;
    frmMain window;
    const QString bad = written(folder, QStringLiteral("broken.jpg"), damagedJpeg());
    chooseInNextDialog(&scope, bad);
    QString message;
    // Both handlers are armed before the one click, since the file dialog and the message that
    // follows it appear while the click is still being processed.
    closeNextMessage(&scope, &message);
    clickSourceBox(window);
    QVERIFY(message.contains(QStringLiteral("damaged")));
    const QImage before = surfaceOf(window);

    // Cancelling the next dialog neither reads the bad file again nor repeats its message.
    QObject quiet;
    bool messageShown = false;
    // A box that should not come is still accepted, so that the test fails at the check below
    // instead of waiting on an open dialog.
    WhenShown<QMessageBox>(&quiet, [&](QMessageBox* box) {
        messageShown = true;
        box->accept();
    });
    WhenShown<QFileDialog>(&scope, [](QFileDialog* dialog) { dialog->reject(); });
    clickSourceBox(window);
    // Lets the event loop run a little longer, so that a message opened late would be noticed as
    // well.
    QTest::qWait(100);
    QVERIFY(!messageShown);
    QCOMPARE(surfaceOf(window), before);
}

void TestSourceLoading::picturesShowUnscaledAtTheTopLeft_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QImage>("shown"); // what the loaded file holds, when it is not picture
    // The two sides exceed 32 by different amounts, 8 and 5, so scaling, centring or mixing up
    // width and height would change the result.
    QTest::newRow("larger than the box") << "large.png" << patterned(40, 37) << QImage();
    QTest::newRow("smaller than the box") << "small.bmp" << patterned(10, 6) << QImage();
    QTest::newRow("icon with three sizes") << "three.ico" << QImage() << filled(32, 32, Qt::green);
}

void TestSourceLoading::picturesShowUnscaledAtTheTopLeft() {
    QFETCH(QString, name);
    QFETCH(QImage, picture);
    QFETCH(QImage, shown);
    QObject scope;
    QTemporaryDir folder;
    frmMain window;
    // A null picture in the row means the handmade icon; its expected image then comes from the
    // third column.
    const QString path = picture.isNull() ? threeSizeIcon(folder) : saved(folder, name, picture);
    chooseInNextDialog(&scope, path);
    clickSourceBox(window);
    QCOMPARE(surfaceOf(window), expectedSurface(window, picture.isNull() ? shown : picture));
}

void TestSourceLoading::badFileKeepsThePictureAndSaysWhy_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no picture") << "notes.txt" << QByteArray("just some words\n")
                                << "not a picture Tessarine can read";
    QTest::newRow("damaged JPEG") << "broken.jpg" << damagedJpeg() << "damaged";
    QTest::newRow("huge header") << "huge.gif" << hugeGif() << "too large";
    QTest::newRow("missing") << "gone.jpg" << QByteArray() << "missing";
}

void TestSourceLoading::badFileKeepsThePictureAndSaysWhy() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QObject scope;
    QTemporaryDir folder;
    frmMain window;
    const QString good = saved(folder, QStringLiteral("good.png"), patterned(32, 32));
    chooseInNextDialog(&scope, good);
    clickSourceBox(window);
    const QImage before = surfaceOf(window);

    // Empty content means that no file is written, which makes the "missing" row. A row for an
    // empty file would need another sign.
    const QString bad = content.isEmpty() ? folder.filePath(name) : written(folder, name, content);
    chooseInNextDialog(&scope, bad);
    QString message;
    closeNextMessage(&scope, &message);
    clickSourceBox(window);

    // The message must carry the path of the bad file, not that of the picture still shown.
    QVERIFY2(message.contains(bad) && message.contains(reason), qPrintable(message));
    QCOMPARE(surfaceOf(window), before);
    // The dialog keeps the new name; the window goes on working.
    QCOMPARE(window.FileDialog->FileName(), bad.toStdString());
    chooseInNextDialog(&scope, good);
    clickSourceBox(window);
    QCOMPARE(surfaceOf(window), before);
}

// QTEST_MAIN builds the QApplication that widgets need. The moc file is included after the class
// because the class is declared in this source file and not in a header.
QTEST_MAIN(TestSourceLoading)
#include "test_source_loading.moc"
