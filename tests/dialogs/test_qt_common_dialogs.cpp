// The colour, font, folder and printer functions of the Qt system with real dialogs,
// and the tables of memory blocks, device contexts and fonts behind them.

#include <algorithm>

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "dialogs/CdlgEx.h"
#include "dialogs/qt/QtSystem.h"
#include "tests/support/DialogDriver.h"

using namespace tessarine::dialogs;
using tessarine::testing::WhenShown;

// Qt Test runs the private slots in the order of declaration, and a slot whose name ends in _data
// fills the table from which its namesake runs once per row. Each test makes its own QtSystem, so
// no handle passes from one test to the next. A dialog call returns only after its dialog has
// closed, so the handler that answers the dialog has to be given to WhenShown before the call.
class QtCommonDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void colorDialogStartsAtAndReturnsRGBValue_data();
    void colorDialogStartsAtAndReturnsRGBValue();
    void fontDialogWritesTheChoiceBack();
    void folderDialogStartsAtItsRootAndReturnsThePath();
    void globalMemoryBlocks();
    void deviceContextsAndFonts();
    void printerErrorWithoutPrinters();
};

// The record goes in with rgbResult 255 in each row. With red in the lowest byte that is
// QColor(255, 0, 0), which shows as the start colour only where flags is 1.
void QtCommonDialogsTest::colorDialogStartsAtAndReturnsRGBValue_data() {
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QColor>("expectedStart");
    QTest::addColumn<qint32>("expectedResult");
    QTest::addColumn<qint32>("expectedReturn");
    // 10 + 256 * 20 + 65536 * 30: red in the lowest byte.
    QTest::newRow("initial colour, OK") << 1u << true << QColor(255, 0, 0) << 1971210 << 1;
    QTest::newRow("no initial colour starts black")
        << 0u << true << QColor(0, 0, 0) << 1971210 << 1;
    // The handler picks the new colour before it rejects, so a result of 255 shows that a cancel
    // drops a choice already made in the dialog.
    QTest::newRow("cancel keeps the record") << 1u << false << QColor(255, 0, 0) << 255 << 0;
}

void QtCommonDialogsTest::colorDialogStartsAtAndReturnsRGBValue() {
    QFETCH(quint32, flags);
    QFETCH(bool, confirm);
    QFETCH(QColor, expectedStart);
    QFETCH(qint32, expectedResult);
    QFETCH(qint32, expectedReturn);

    QtSystem system;
    CustomColorBlock custom;
    // The first custom colour is expected to be white, so the fill counts as bytes: red, green and
    // blue are each 255. A single 32-bit value of 255 would come out as red.
    custom.fill(255);
    CHOOSECOLOR record;
    record.lStructSize = CHOOSECOLOR::RecordSize;
    record.rgbResult = 255;
    record.lpCustColors = &custom;
    record.Flags = flags;
    QColor seenStart;
    QColor seenCustom;
    WhenShown<QColorDialog>([&](QColorDialog* dialog) {
        // The start colour has to be read before setCurrentColor replaces it.
        seenStart = dialog->currentColor();
        // Custom colours belong to QColorDialog as a whole and not to one dialog, hence the static
        // call. Reading them while the dialog is up shows that they were set before it opened.
        seenCustom = QColorDialog::customColor(0);
        dialog->setCurrentColor(QColor(10, 20, 30));
        confirm ? dialog->accept() : dialog->reject();
    });
    QCOMPARE(system.ChooseColor(record), expectedReturn);
    QCOMPARE(seenStart, expectedStart);
    QCOMPARE(seenCustom, QColor(255, 255, 255));
    QCOMPARE(record.rgbResult, expectedResult);
}

namespace {

// Whether the family has a face that is bold and slanted (italic or oblique), so that
// a bold italic choice in the font dialog lands on a real face.
bool hasBoldSlantedFace(const QString& family) {
    // The installed styles are looked at one by one because a QFont accepts bold and italic for
    // any family, and Qt can imitate a face that the family lacks.
    const QStringList styles = QFontDatabase::styles(family);
    return std::any_of(styles.begin(), styles.end(), [&](const QString& style) {
        const QFont face = QFontDatabase::font(family, style, 12);
        return face.weight() == QFont::Bold && face.style() != QFont::StyleNormal;
    });
}

// A family with a bold italic face: DejaVu Sans, which the install step brings, when it
// is there, else the first such family the machine has; empty when there is none.
QString familyWithBoldItalic() {
    const QString preferred = QStringLiteral("DejaVu Sans");
    if (QFontDatabase::hasFamily(preferred) && hasBoldSlantedFace(preferred)) {
        return preferred;
    }
    const QStringList families = QFontDatabase::families();
    const auto found = std::find_if(families.begin(), families.end(), hasBoldSlantedFace);
    return found != families.end() ? *found : QString();
}

} // namespace

void QtCommonDialogsTest::fontDialogWritesTheChoiceBack() {
    // The family is looked up before any dialog opens, so a machine without a suitable font skips
    // the test instead of failing on the weight or slant.
    const QString family = familyWithBoldItalic();
    if (family.isEmpty()) {
        QSKIP("No installed font family has a bold italic or bold oblique face "
              "(fonts-dejavu-extra brings some).");
    }

    QtSystem system;
    LOGFONT logFont;
    logFont.lfHeight = 16; // 12 points at 96 dots per inch
    CHOOSEFONT record;
    record.lStructSize = CHOOSEFONT::RecordSize;
    record.hDC = system.GetDC(NullHandle);
    record.lpLogFont = &logFont;
    record.Flags = 0x141;
    // Point sizes in this record are tenths of a point: 120 goes in for 12 points, and the chosen
    // 15 points come back as 150.
    record.iPointSize = 120;
    record.nFontType = 0x2000;
    double startPoints = 0;
    WhenShown<QFontDialog>([&](QFontDialog* dialog) {
        // This is read before setCurrentFont replaces the font. It shows that the height of 16 in
        // the record reached the dialog as 12 points.
        startPoints = dialog->currentFont().pointSizeF();
        QFont chosen(family);
        chosen.setPointSize(15);
        chosen.setBold(true);
        chosen.setItalic(true);
        chosen.setUnderline(true);
        dialog->setCurrentFont(chosen);
        dialog->accept();
    });
    QCOMPARE(system.ChooseFont(record), 1);
    QCOMPARE(startPoints, 12.0);
    // QFontInfo names the family that Qt really matched, which can differ in spelling from the one
    // asked for, so the expected name goes through the same matching.
    QCOMPARE(QString::fromUtf8(logFont.FaceName()), QFontInfo(QFont(family)).family());
    QCOMPARE(logFont.lfHeight, 20); // 15 points * 96 / 72
    QCOMPARE(record.iPointSize, 150);
    QCOMPARE(logFont.lfWeight, 700);
    QCOMPARE(logFont.lfItalic, 1);
    QCOMPARE(logFont.lfUnderline, 1);
    QCOMPARE(logFont.lfStrikeOut, 0);
    QVERIFY((record.nFontType & 0x100) != 0);
    system.ReleaseDC(NullHandle, record.hDC);
}

void QtCommonDialogsTest::folderDialogStartsAtItsRootAndReturnsThePath() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("chosen")));
    const QString chosen = QDir(root.path()).absoluteFilePath(QStringLiteral("chosen"));

    QtSystem system;
    const Handle rootList = system.ILCreateFromPath(root.path().toStdString());
    QVERIFY(rootList != NullHandle);
    // A path that is not there and a folder that does not exist both give the null handle, so a
    // caller has one value to check.
    QCOMPARE(system.ILCreateFromPath(std::nullopt), NullHandle);
    QCOMPARE(system.ILCreateFromPath(std::string("/no/such/folder/here")), NullHandle);

    BROWSEINFO record;
    record.pidlRoot = rootList;
    record.lpszTitle = std::string("Pick the chart folder");
    record.ulFlags = 1;
    QString startFolder;
    QString title;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        startFolder = dialog->directory().absolutePath();
        title = dialog->windowTitle();
        dialog->setDirectory(chosen); // the user opens the folder, then OK
        // QFileDialog declares accept as protected, so it is called by name through the
        // meta-object system.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const Handle itemList = system.SHBrowseForFolder(record);
    QVERIFY(itemList != NullHandle);
    QCOMPARE(startFolder, QDir(root.path()).absolutePath());
    QCOMPARE(title, QStringLiteral("Pick the chart folder"));

    // The string serves as a fixed buffer of 260 bytes. The path is written at its start and a NUL
    // ends it, while the length of the string stays the same, so the path has to be cut out at the
    // first NUL.
    std::string buffer(260, '\0');
    QCOMPARE(system.SHGetPathFromIDList(itemList, buffer), 1);
    QCOMPARE(buffer.size(), std::size_t{260});
    QCOMPARE(QString::fromStdString(buffer.substr(0, buffer.find('\0'))), chosen);

    // Released item lists name nothing any more; releasing the null list is allowed.
    system.CoTaskMemFree(itemList);
    system.CoTaskMemFree(rootList);
    system.CoTaskMemFree(NullHandle);
    QCOMPARE(system.SHGetPathFromIDList(itemList, buffer), 0);

    // A cancel returns no item list.
    WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    QCOMPARE(system.SHBrowseForFolder(record), NullHandle);
}

// A block is known by its handle, and its bytes are reached only through the address that
// GlobalLock gives. The test follows one block from allocation through two locks to its release,
// then uses the dead handle.
void QtCommonDialogsTest::globalMemoryBlocks() {
    QtSystem system;
    const Handle block = system.GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 122);
    QVERIFY(block != NullHandle);
    std::uint8_t* bytes = system.GlobalLock(block);
    QVERIFY(bytes != nullptr);
    QVERIFY(std::all_of(bytes, bytes + 122, [](std::uint8_t byte) { return byte == 0; }));

    const std::uint8_t written[4] = {1, 2, 3, 4};
    // Offset 118 plus 4 bytes ends exactly at the block's size of 122, so this writes the last
    // four bytes. Byte 118 holds 1, 119 holds 2, 120 holds 3 and 121 holds 4.
    system.MoveMemory(bytes + 118, written, sizeof written);
    std::uint8_t readBack[4] = {};
    system.MoveMemory(readBack, bytes + 118, sizeof readBack);
    QCOMPARE(readBack[3], std::uint8_t{4});
    // Zero means here that no lock is left on the block, not that the call failed.
    QCOMPARE(system.GlobalUnlock(block), 0);

    // The block keeps its bytes between locks.
    QCOMPARE(system.GlobalLock(block)[120], std::uint8_t{3});
    system.GlobalUnlock(block);

    // GlobalFree reports the other way round from most calls: the null handle means success, and
    // getting the same handle back means that nothing was freed. The second call, on the handle
    // just freed, shows the latter.
    QCOMPARE(system.GlobalFree(block), NullHandle);
    QCOMPARE(system.GlobalLock(block), nullptr);
    QCOMPARE(system.GlobalFree(block), block);
    // A request for 2 to the power of 40 bytes has to come back as the null handle, not as an
    // exception.
    QCOMPARE(system.GlobalAlloc(GMEM_MOVEABLE, std::size_t{1} << 40), NullHandle);
}

void QtCommonDialogsTest::deviceContextsAndFonts() {
    QtSystem system;
    const Handle context = system.GetDC(NullHandle);
    QVERIFY(context != NullHandle);
    QCOMPARE(system.GetDeviceCaps(context, LOGPIXELSY), 96);

    LOGFONT logFont;
    const std::string face = QFontInfo(QApplication::font()).family().toStdString();
    // At most 31 bytes are copied, which leaves the last place of the 32-character face name of a
    // Windows LOGFONT for its NUL.
    std::copy(face.begin(), face.begin() + std::min<std::size_t>(face.size(), 31),
              logFont.lfFaceName.begin());
    logFont.lfHeight = 16;
    const Handle font = system.CreateFontIndirect(logFont);
    QVERIFY(font != NullHandle);
    // SelectObject returns the font it replaces. Nothing was selected in a new context, so the
    // first call gives the null handle and the second gives the font itself.
    QCOMPARE(system.SelectObject(context, font), NullHandle);
    QCOMPARE(system.SelectObject(context, font), font);

    std::string buffer(80, '\0');
    // The count passed in includes room for the NUL, while the count returned leaves the NUL out.
    // That is why the byte at the returned position has to be the NUL.
    const std::int32_t count = system.GetTextFace(context, 79, buffer);
    QCOMPARE(buffer.size(), std::size_t{80});
    QCOMPARE(buffer.substr(0, static_cast<std::size_t>(count)), logFont.FaceName());
    QCOMPARE(buffer[static_cast<std::size_t>(count)], '\0');

    // A short count cuts the name and still ends it with a NUL.
    QCOMPARE(system.GetTextFace(context, 3, buffer), 2);
    // For a face named "DejaVu Sans" a count of 3 leaves "De" and a NUL in the first three bytes,
    // and the call returns 2.
    QCOMPARE(buffer.substr(0, 3), face.substr(0, 2) + '\0');

    QCOMPARE(system.DeleteObject(font), 1);
    QCOMPARE(system.ReleaseDC(NullHandle, context), 1);
    // A released context is no longer known, so the same question that gave 96 above now gives 0.
    QCOMPARE(system.GetDeviceCaps(context, LOGPIXELSY), 0);
}

void QtCommonDialogsTest::printerErrorWithoutPrinters() {
    // The error arises only where no printer is installed, so the test is skipped on other
    // machines.
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) {
        QSKIP("A printer is installed here.");
    }
    QtSystem system;
    QVERIFY_THROWS_EXCEPTION(SystemError, system.CurrentPrinterDeviceName());

    // The dialog class shows the reason in its own message box and raises nothing.
    CdlgEx dialogs(system);
    dialogs.CancelError(true);
    QString caption;
    QString text;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        caption = box->windowTitle();
        text = box->text();
        box->accept();
    });
    // CancelError is on, yet the missing printer must not come out as an exception: one that left
    // this call would fail the test before the two comparisons.
    dialogs.ShowPrinter();
    QCOMPARE(caption, QStringLiteral("Printer Error"));
    QCOMPARE(text, QStringLiteral("No printer is installed."));
}

// QTEST_MAIN supplies the main function and the QApplication that widgets need. The moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(QtCommonDialogsTest)
#include "test_qt_common_dialogs.moc"
