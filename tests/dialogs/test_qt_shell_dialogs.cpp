// The shell functions of the Qt system: format, icons, about, find files, run and
// object properties.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include "dialogs/qt/FindFilesWindow.h"
#include "dialogs/qt/ObjectPropertiesDialog.h"
#include "dialogs/qt/PickIconDialog.h"
#include "dialogs/qt/QtSystem.h"
#include "dialogs/qt/RunDialog.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/FixtureFiles.h"

using namespace tessarine::dialogs;
using tessarine::testing::WhenShown;
using tessarine::testing::written;

namespace {

// The low byte goes first, as icon files require on any machine: 0x0128 is written as 28 01.
void Append16(QByteArray& bytes, quint16 value) {
    bytes.append(static_cast<char>(value & 0xFF)).append(static_cast<char>(value >> 8));
}

// The low half goes first, so that together with Append16 all four bytes run from lowest to
// highest.
void Append32(QByteArray& bytes, quint32 value) {
    Append16(bytes, static_cast<quint16>(value & 0xFFFF));
    Append16(bytes, static_cast<quint16>(value >> 16));
}

// An icon file drawn at 16 pixels in red and at 32 pixels in blue: a six-byte header,
// a 16-byte entry per picture, then each picture as a 32-bit bitmap (its header gives
// twice the height, for the colour rows and the transparency mask rows).
QByteArray TwoSizeIcon() {
    struct Picture {
        int side;
        QRgb color;
    };
    // Each size has its own colour, so a test can tell from a single pixel which picture it was
    // given.
    const Picture pictures[] = {{16, qRgb(255, 0, 0)}, {32, qRgb(0, 0, 255)}};
    QList<QByteArray> bitmaps;
    for (const Picture& picture : pictures) {
        QByteArray bitmap;
        // The header states its own length: three fields of 4 bytes, two of 2 and six more of 4
        // make 40.
        Append32(bitmap, 40);
        Append32(bitmap, static_cast<quint32>(picture.side));
        Append32(bitmap, static_cast<quint32>(2 * picture.side));
        Append16(bitmap, 1);  // planes
        Append16(bitmap, 32); // bits per pixel
        for (int field = 0; field < 6; ++field) {
            Append32(bitmap, 0); // compression, size, resolutions, colours
        }
        // Pixels are stored as blue, green, red and alpha, here fully opaque. The order of the
        // rows makes no difference because each picture has a single colour, and rows of 4-byte
        // pixels need no padding.
        for (int pixel = 0; pixel < picture.side * picture.side; ++pixel) {
            bitmap.append(static_cast<char>(qBlue(picture.color)))
                .append(static_cast<char>(qGreen(picture.color)))
                .append(static_cast<char>(qRed(picture.color)))
                .append(static_cast<char>(0xFF));
        }
        // The mask has one bit per pixel and each row is filled up to a multiple of 4 bytes. A
        // side of 16 gives (16 + 31) / 32 = 1 group, a side of 32 gives 63 / 32 = 1, so both have
        // rows of 4 bytes. Zero bits leave the pixels visible.
        const int maskRowBytes = (picture.side + 31) / 32 * 4;
        bitmap.append(QByteArray(maskRowBytes * picture.side, '\0'));
        bitmaps.append(bitmap);
    }
    QByteArray file;
    Append16(file, 0);
    Append16(file, 1); // an icon
    Append16(file, 2); // two pictures
    // The first picture starts after the header and the two entries, at 6 + 32 = 38. It takes 40 +
    // 1024 + 64 = 1128 bytes, so the second starts at 1166.
    quint32 offset = 6 + 16 * 2;
    for (int index = 0; index < 2; ++index) {
        // Width and height take one byte each in an entry. Two zero bytes, two 16-bit fields and
        // two 32-bit fields bring the entry to its 16 bytes.
        file.append(static_cast<char>(pictures[index].side))
            .append(static_cast<char>(pictures[index].side));
        file.append('\0').append('\0');
        Append16(file, 1);
        Append16(file, 32);
        Append32(file, static_cast<quint32>(bitmaps[index].size()));
        Append32(file, offset);
        offset += static_cast<quint32>(bitmaps[index].size());
    }
    // The pictures must follow in the order of their entries, because the offsets above were added
    // up in that order.
    for (const QByteArray& bitmap : bitmaps) {
        file.append(bitmap);
    }
    return file;
}

} // namespace

class QtShellDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void formatOffersNothingAndReturnsAtOnce();
    void iconsComeOutAtBothSizesAndShowInTheAboutBox();
    void findFilesSearchesBelowTheFolder();
    void findFilesLooksAtABoundedNumberOfEntriesPerTurn();
    void runRefusesWhatCannotStart();
    void propertiesOfAFile();
    void pickIconLabelLeadsToThePath();
};

void QtShellDialogsTest::formatOffersNothingAndReturnsAtOnce() {
    QtSystem system;
    bool shown = false;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        shown = true;
        box->accept();
    });
    // The "drive cannot be formatted" answer, not the one for a format that failed.
    QCOMPARE(system.SHFormatDrive(NullHandle, 0, 0, 0), 0xFFFFFFFDu);
    // The user has to be told as well: the return value alone would leave them with no sign that
    // nothing was formatted.
    QVERIFY(shown);
}

void QtShellDialogsTest::iconsComeOutAtBothSizesAndShowInTheAboutBox() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("two.ico"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(TwoSizeIcon());
    // Closing the file writes out its buffer, so the whole icon is on disk before ExtractIconEx
    // opens the path by itself.
    file.close();

    QtSystem system;
    Handle large = NullHandle;
    Handle small = NullHandle;
    // Index -1 with a count of 0 asks how many icons the file has. The answer is 1, since the two
    // pictures are sizes of one icon, and for that reason index 1 below finds nothing.
    QCOMPARE(system.ExtractIconEx(path.toStdString(), -1, large, small, 0), 1u);
    QCOMPARE(system.ExtractIconEx(path.toStdString(), 1, large, small, 1), 0u);
    QCOMPARE(system.ExtractIconEx(folder.filePath(QStringLiteral("none.ico")).toStdString(), 0,
                                  large, small, 1),
             0u);
    // One extraction yields two handles, the large one for the 32-pixel picture and the small one
    // for the 16-pixel picture. Each has to be destroyed on its own.
    QCOMPARE(system.ExtractIconEx(path.toStdString(), 0, large, small, 1), 1u);
    QVERIFY(large != NullHandle && small != NullHandle && large != small);
    const Handle copy = system.CopyIcon(large);
    QVERIFY(copy != NullHandle);
    // The original is destroyed before the copy is used, so the about box can show the copy only
    // if it does not depend on the original. A second destroy of the same handle returns 0.
    QCOMPARE(system.DestroyIcon(large), 1);
    QCOMPARE(system.DestroyIcon(large), 0);

    // The about box shows the icon it is given: the copy of the large, blue picture.
    const auto lookAtAboutBox = [&](Handle icon) {
        QString title;
        QImage picture;
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            title = box->windowTitle();
            // The picture is copied out while the box is still open, since the box pointer is of
            // use only inside the handler.
            picture = box->iconPixmap().toImage();
            box->accept();
        });
        system.ShellAbout(NullHandle, "Tessarine", "A chart of colours", icon);
        return std::pair(title, picture);
    };
    const auto [title, largePicture] = lookAtAboutBox(copy);
    QCOMPARE(title, QStringLiteral("About Tessarine"));
    QCOMPARE(largePicture.size(), QSize(32, 32));
    QCOMPARE(largePicture.pixel(16, 16), qRgb(0, 0, 255));
    const QImage smallPicture = lookAtAboutBox(small).second;
    QCOMPARE(smallPicture.size(), QSize(16, 16));
    QCOMPARE(smallPicture.pixel(8, 8), qRgb(255, 0, 0));

    QCOMPARE(system.DestroyIcon(small), 1);
    QCOMPARE(system.DestroyIcon(copy), 1);
}

void QtShellDialogsTest::findFilesSearchesBelowTheFolder() {
    QTemporaryDir folder;
    QDir root(folder.path());
    // mkpath creates both levels at once. They have to be there before the files below them can be
    // opened for writing.
    QVERIFY(root.mkpath(QStringLiteral("deeper/still")));
    for (const char* name : {"top.txt", "deeper/still/low.txt", "deeper/other.png"}) {
        QFile file(root.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    FindFilesWindow window;
    // The window lives on the stack, so it must not delete itself when it is closed.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.setStartFolder(folder.path());
    window.setNamePattern(QStringLiteral("*.txt"));
    // The spy has to be connected before the search starts, or it could miss the signal.
    QSignalSpy finished(&window, &FindFilesWindow::searchFinished);
    window.startSearch();
    QVERIFY(window.isSearching()); // the search runs on from the event loop
    QVERIFY(finished.wait(5000));
    QStringList found = window.results();
    // The order in which a folder is walked is not fixed, so the results are sorted before they
    // are compared.
    found.sort();
    QCOMPARE(found, QStringList({root.filePath(QStringLiteral("deeper/still/low.txt")),
                                 root.filePath(QStringLiteral("top.txt"))}));

    // A bare word finds names that contain it; a missing folder says so and finds nothing.
    window.setNamePattern(QStringLiteral("other"));
    window.startSearch();
    QVERIFY(finished.wait(5000));
    QCOMPARE(window.results(), QStringList({root.filePath(QStringLiteral("deeper/other.png"))}));
    window.setStartFolder(root.filePath(QStringLiteral("missing")));
    window.startSearch();
    // A missing folder ends the search inside startSearch itself, without a turn of the event
    // loop. The match from the search before must be gone from the results too.
    QVERIFY(!window.isSearching());
    QVERIFY(window.results().isEmpty());
}

void QtShellDialogsTest::findFilesLooksAtABoundedNumberOfEntriesPerTurn() {
    // More names than one turn looks at, none of them matching: a turn that walked until
    // the next match would walk the whole tree at once, and below a large folder the
    // window would freeze.
    QTemporaryDir folder;
    QDir root(folder.path());
    // Three turns' worth of files leaves two thirds of them unseen after the first turn. If a turn
    // took 100 entries, there would be 300 files and 200 still to look at.
    for (int index = 0; index < 3 * FindFilesWindow::EntriesPerTurn; ++index) {
        QFile file(root.filePath(QStringLiteral("chart%1.txt").arg(index)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    FindFilesWindow window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.setStartFolder(folder.path());
    window.setNamePattern(QStringLiteral("*.png"));
    QSignalSpy finished(&window, &FindFilesWindow::searchFinished);
    window.startSearch();
    // The search advances on a timer that is a child of the window. Finding it lets the test set
    // off a turn by hand.
    auto* turn = window.findChild<QTimer*>();
    QVERIFY(turn != nullptr && turn->isActive());

    // Exactly one turn, run here rather than from the event loop.
    QMetaObject::invokeMethod(turn, "timeout", Qt::DirectConnection);
    // The direct connection ran the turn to its end before the call returned, so the search is now
    // exactly one turn old. It has to be still going and must not have reported an end.
    QVERIFY(window.isSearching());
    QCOMPARE(finished.count(), 0);

    // The remaining turns run from the event loop while the spy waits.
    QVERIFY(finished.wait(5000));
    QVERIFY(window.results().isEmpty());
}

void QtShellDialogsTest::runRefusesWhatCannotStart() {
    QVERIFY(!RunCommandLine(QStringLiteral("   ")).started);
    // The program name is looked for in the message, so that the user learns which word of the
    // command line could not be started.
    const RunOutcome missing = RunCommandLine(QStringLiteral("tessarine-no-such-program --now"));
    QVERIFY(!missing.started);
    QVERIFY(missing.problem.contains(QStringLiteral("tessarine-no-such-program")));
}

void QtShellDialogsTest::propertiesOfAFile() {
    QTemporaryDir folder;
    const QString path = written(folder, QStringLiteral("chart.txt"), QByteArray("12345"));

    QString problem;
    // The dialog that forFile returns belongs to the caller, and the unique_ptr deletes it at the
    // end of the test.
    std::unique_ptr<ObjectPropertiesDialog> dialog(ObjectPropertiesDialog::forFile(path, problem));
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->value(QStringLiteral("Name:")), QStringLiteral("chart.txt"));
    QVERIFY(dialog->value(QStringLiteral("Size:")).contains(QStringLiteral("5 bytes")));
    QVERIFY(!dialog->value(QStringLiteral("Type:")).isEmpty());
    // Nine characters are three each for owner, group and others, as in "rwxr-xr-x".
    QCOMPARE(dialog->value(QStringLiteral("Permissions:")).size(), 9);

    // A name that looks like markup is shown as it is, not rendered.
    const QString markupName = QStringLiteral("<i>chart.txt");
    QFile markupFile(folder.filePath(markupName));
    QVERIFY(markupFile.open(QIODevice::WriteOnly));
    markupFile.close();
    std::unique_ptr<ObjectPropertiesDialog> markup(
        ObjectPropertiesDialog::forFile(markupFile.fileName(), problem));
    QVERIFY(markup != nullptr);
    QCOMPARE(markup->value(QStringLiteral("Name:")), markupName);
    for (const QLabel* label : markup->findChildren<QLabel*>()) {
        if (label->text() == markupName) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
    }

    // When there is nothing to show, forFile returns null and puts the reason into problem. That
    // holds for an empty path and for a file that does not exist, whose name has to appear in the
    // reason.
    QVERIFY(ObjectPropertiesDialog::forFile(QString(), problem) == nullptr);
    QVERIFY(!problem.isEmpty());
    QVERIFY(ObjectPropertiesDialog::forFile(folder.filePath(QStringLiteral("gone")), problem) ==
            nullptr);
    QVERIFY(problem.contains(QStringLiteral("gone")));
}

// The label's ampersand marks its shortcut: Alt+L goes to the path box and no ampersand
// shows.
void QtShellDialogsTest::pickIconLabelLeadsToThePath() {
    PickIconDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLabel* label = nullptr;
    for (QLabel* candidate : dialog.findChildren<QLabel*>()) {
        // The text is compared with its ampersand, since QLabel keeps the mark in its text and
        // leaves it out only when it draws.
        if (candidate->text() == QStringLiteral("&Look for icons in this file:")) {
            label = candidate;
        }
    }
    QVERIFY(label != nullptr);
    // A label cannot take the input itself. Qt passes its shortcut on to its buddy, so the buddy
    // has to be the path box.
    auto* pathEdit = qobject_cast<QLineEdit*>(label->buddy());
    QVERIFY(pathEdit != nullptr);
    auto* iconList = dialog.findChild<QListWidget*>();
    QVERIFY(iconList != nullptr);
    dialog.activateWindow();
    // The focus starts on the icon list, so that only the shortcut can bring it to the path box.
    iconList->setFocus();
    QVERIFY(!pathEdit->hasFocus());
    // The key goes to the dialog and not to the path box, so it takes effect only through the
    // label's shortcut.
    QTest::keyClick(&dialog, Qt::Key_L, Qt::AltModifier);
    QVERIFY(pathEdit->hasFocus());
}

QTEST_MAIN(QtShellDialogsTest)
#include "test_qt_shell_dialogs.moc"
