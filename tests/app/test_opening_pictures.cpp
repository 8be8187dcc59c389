// The ways a picture comes into the main window besides the click's file dialog: the
// source picture's right-click "Open Picture...", a drop, the command line; a picture that
// is not 32 x 32 goes through the fit window on each of them.
#include <cstdio>

#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "app/CommandLine.h"
#include "app/FitWindow.h"
#include "app/PictureOpenDialog.h"
#include "app/frmMain.h"
#include "picture/qt/PictureFit.h"
#include "platform/qt/PictureBox.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/ShownMainWindow.h"
#include "tests/support/SourcePictureDriver.h"

using namespace tessarine;
using namespace tessarine::testing;

// Keeps no members: the tests make their own windows and folders and share only the support
// functions. Several set up a watcher for a dialog first and then start the action that opens it.
class TestOpeningPictures : public QObject {
    Q_OBJECT

private slots:
    void sourceMenuOffersOpenAndFit();
    void menuOpensInPicturesThenInTheLastFolder();
    void picturesNotThirtyTwoGoThroughTheFit_data();
    void picturesNotThirtyTwoGoThroughTheFit();
    void droppedFileLoadsAsThroughTheDialog();
    void droppedBadFileSaysWhatTheDialogSays();
    void droppedNameThatIsNotUtf8Loads();
    void tooLongPathIsNamedAndThePictureStays();
    void commandLineIsRead_data();
    void commandLineIsRead();
    void namedBadFileSaysWhatTheDialogSays();
    void programAnswersHelpVersionAndWrongOptions();
};

// Checks the place of the two commands in the menu and that the first one opens a dialog, which is
// rejected at once so that no picture is loaded.
void TestOpeningPictures::sourceMenuOffersOpenAndFit() {
    auto window = ShownMainWindow();
    QObject scope;
    bool dialogOpened = false;
    WhenShown<QFileDialog>(&scope, [&](QFileDialog* dialog) {
        dialogOpened = true;
        dialog->reject();
    });
    const QStringList commands = useSourceMenu(*window, QStringLiteral("Open Picture..."));
    // The menu carries the job's undo and redo and other commands too; these two stand
    // together, Open first.
    const qsizetype open = commands.indexOf(QStringLiteral("Open Picture..."));
    // Has to come before the next line: with -1 for a missing entry, open + 1 would be 0 and the
    // first command of the menu would be compared.
    QVERIFY(open >= 0);
    // value() gives an empty string past the end of the list, so a menu ending with the first
    // command fails the comparison and does not stop the program.
    QCOMPARE(commands.value(open + 1), QStringLiteral("Fit Picture to 32 x 32..."));
    QTRY_VERIFY(dialogOpened);
    // The menu's dialog is a friendlier one of its own; the click's dialog object stays
    // as the click leaves it.
    QVERIFY(window->FileDialog == nullptr);
}

// Opens the dialog twice. The first time it must start in the Pictures folder and list only
// pictures; a file is then chosen from another folder, and the second time it must start there.
void TestOpeningPictures::menuOpensInPicturesThenInTheLastFolder() {
    QTemporaryDir home;
    const QString pictures = home.filePath(QStringLiteral("Pictures here"));
    const QString elsewhere = home.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(pictures) && QDir().mkpath(elsewhere));
    // The Pictures folder is the one the user's folder settings name.
    QFile dirs(home.filePath(QStringLiteral("user-dirs.dirs")));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_PICTURES_DIR=\"" + pictures.toUtf8() + "\"\n");
    // Closed before anything asks for the Pictures folder, so that the line is in the file and no
    // longer in the write buffer.
    dirs.close();
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    // A failing check returns from the test early. The guard puts the variable back on that path
    // too, so the tests after this one do not see the temporary folder.
    const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", oldConfig); });
    QCOMPARE(PictureStartFolder(QString()), pictures);
    // The files are empty, as only their names count here. The endings in capitals or mixed case
    // must pass the filter and notes.txt must not, which leaves three.
    for (const char* name : {"upper.PNG", "Mixed.Jpg", "plain.webp", "notes.txt"}) {
        QFile file(QDir(pictures).filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Lies outside the Pictures folder, so the two start folders can be told apart, and is not 32
    // x 32, so the fit window comes up.
    const QString wide = saved(home, QStringLiteral("elsewhere/wide.png"), photo(40, 37));

    auto window = ShownMainWindow();
    QObject scope;
    QString firstFolder;
    QString firstFilter;
    QStringList listed;
    WhenShown<QFileDialog>(&scope, [&](QFileDialog* dialog) {
        firstFolder = dialog->directory().absolutePath();
        firstFilter = dialog->selectedNameFilter();
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        QVERIFY(view != nullptr);
        // The dialog's file model reads the folder in the background, so the count is waited for.
        // A check that fails in here leaves only this handler; the comparisons after it then fail
        // in the test.
        QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 3);
        for (int row = 0; row < 3; ++row) {
            listed.append(view->model()->index(row, 0, view->rootIndex()).data().toString());
        }
        TypeNameAndAccept(dialog, wide);
    });
    bool fitShown = false;
    // Set up before the menu is used, since accepting the file dialog leads straight on to the fit
    // window.
    WhenShown<FitWindow>(&scope, [&](FitWindow* fit) {
        fitShown = true;
        fit->accept();
    });
    useSourceMenu(*window, QStringLiteral("Open Picture..."));
    QTRY_VERIFY(fitShown);
    QCOMPARE(firstFolder, pictures);
    QVERIFY2(firstFilter.startsWith(QStringLiteral("All pictures (*.png *.jpg *.jpeg *.bmp *.gif "
                                                   "*.ico *.webp)")),
             qPrintable(firstFilter));
    // Sorted here so that the order in the dialog's view does not matter. QString sorts by
    // character code, which puts the capital M before p and u.
    listed.sort();
    QCOMPARE(listed, (QStringList{QStringLiteral("Mixed.Jpg"), QStringLiteral("plain.webp"),
                                  QStringLiteral("upper.PNG")}));
    QCOMPARE(window->SourceFileName, wide);
    // The fit window was accepted without a change, so the result has to be the Fill mode with the
    // picture box's back colour.
    QCOMPARE(surfaceOf(*window), picture::FitPicture(picture::LoadForFit(wide).picture,
                                                     picture::FitMode::Fill, backOf(*window)));

    // The next time it starts where the last picture came from.
    QString secondFolder;
    WhenShown<QFileDialog>(&scope, [&](QFileDialog* dialog) {
        secondFolder = dialog->directory().absolutePath();
        dialog->reject();
    });
    useSourceMenu(*window, QStringLiteral("Open Picture..."));
    QTRY_COMPARE(secondFolder, elsewhere);
    // Rejecting the second dialog leaves the loaded picture and its name in place.
    QCOMPARE(window->SourceFileName, wide);
}

// In the two 32 x 32 rows no fit window comes up to be answered. Their ok is false only to choose
// the expected picture, the one loaded without a fit.
void TestOpeningPictures::picturesNotThirtyTwoGoThroughTheFit_data() {
    QTest::addColumn<bool>("byDrop");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("ok");
    QTest::newRow("dropped, OK") << true << QSize(40, 37) << true;
    QTest::newRow("dropped, Cancel") << true << QSize(40, 37) << false;
    QTest::newRow("dropped, smaller, OK") << true << QSize(20, 12) << true;
    QTest::newRow("named, OK") << false << QSize(300, 200) << true;
    QTest::newRow("named, Cancel") << false << QSize(300, 200) << false;
    QTest::newRow("dropped, 32 x 32") << true << QSize(32, 32) << false;
    QTest::newRow("named, 32 x 32") << false << QSize(32, 32) << false;
}

// Runs the same picture through a drop or the command line and answers the fit window with OK or
// Cancel as the row says. The expected surface is worked out from the file on its own.
void TestOpeningPictures::picturesNotThirtyTwoGoThroughTheFit() {
    QFETCH(bool, byDrop);
    QFETCH(QSize, size);
    QFETCH(bool, ok);
    QTemporaryDir folder;
    const QImage picture = photo(size.width(), size.height());
    const QString path = saved(folder, QStringLiteral("picture.png"), picture);
    frmMain window;
    QObject scope;
    int fits = 0;
    // Counts the fit windows instead of noting that one came, so a picture that asks twice fails
    // as well.
    WhenShown<FitWindow>(&scope, [&](FitWindow* fit) {
        ++fits;
        ok ? fit->accept() : fit->reject();
    });
    if (byDrop) {
        dropFile(window, path);
    } else {
        // The first argument stands for the program's own name, as in argv, and is not taken for a
        // picture.
        ApplyCommandLine(window, ParseCommandLine({QStringLiteral("tessarine"), path}));
    }
    QCOMPARE(fits, size == QSize(32, 32) ? 0 : 1);
    const QImage expected = ok ? picture::FitPicture(picture::LoadForFit(path).picture,
                                                     picture::FitMode::Fill, backOf(window))
                               : picture::SourceBoxPicture(picture, backOf(window));
    QCOMPARE(surfaceOf(window), expected);
    // Holds for Cancel too: it declines the fit, not the picture, which is still loaded and named.
    QCOMPARE(window.SourceFileName, path);
}

void TestOpeningPictures::droppedFileLoadsAsThroughTheDialog() {
    QTemporaryDir folder;
    frmMain window;
    const QImage picture = photo(40, 40);
    const QString path = saved(folder, QStringLiteral("dropped.png"), picture);
    // Cancel in the fit window keeps the top-left 32 x 32, as the file dialog loads it.
    QObject scope;
    WhenShown<FitWindow>(&scope, [](FitWindow* fit) { fit->reject(); });
    dropFile(window, path);
    // Of the 40 x 40 pixels, columns and rows 32 to 39 are cut off and nothing is scaled.
    QCOMPARE(surfaceOf(window), picture::SourceBoxPicture(picture, backOf(window)));
    QCOMPARE(window.SourceFileName, path);
}

// "café.png" in Latin-1, its é the one byte 0xE9, as a file manager puts it in the address.
void TestOpeningPictures::droppedNameThatIsNotUtf8Loads() {
    QTemporaryDir folder;
    // Declared after the folder, so it is destroyed before it, while the folder still exists.
    const RemovedByBytes removed(folder.path());
    frmMain window;
    const QImage picture = photo(40, 40);
    const QString plain = saved(folder, QStringLiteral("plain.png"), picture);
    // The escape \xe9 ends at the full stop, which is no hex digit. Followed by a letter from a to
    // f it would take that in as well.
    const QByteArray bytes = QFile::encodeName(folder.path()) + "/caf\xe9.png";
    // Renamed with the C function because the new name has to reach the file system as these
    // bytes. A QString name would be encoded again on the way.
    QVERIFY(::rename(QFile::encodeName(plain).constData(), bytes.constData()) == 0);
    QObject scope;
    WhenShown<FitWindow>(&scope, [](FitWindow* fit) { fit->reject(); });
    // The slashes are left out of the percent encoding so that the path keeps its parts, and the
    // byte 0xE9 goes into the address as %E9.
    dropUrl(window, QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/")));
    QCOMPARE(surfaceOf(window), picture::SourceBoxPicture(picture, backOf(window)));
    // The byte that is not UTF-8 is kept as the lone surrogate 0xDC00 + 0xE9 = 0xDCE9. No valid
    // UTF-8 decodes to that, so the exact byte can be had back from the name.
    QCOMPARE(window.SourceFileName,
             folder.path() + QStringLiteral("/caf") + QChar(0xDCE9) + QStringLiteral(".png"));
}

void TestOpeningPictures::droppedBadFileSaysWhatTheDialogSays() {
    QTemporaryDir folder;
    const QString bad = written(folder, QStringLiteral("broken.jpg"), damagedJpeg());
    // The expected text comes from loading the same file through the dialog, so the wording is not
    // repeated here. The check after it makes sure that a real message was caught, as two empty
    // texts would also be equal.
    const QString expected = messageThroughTheDialog(bad);
    QVERIFY(expected.contains(QStringLiteral("damaged")));

    frmMain window;
    const QImage before = surfaceOf(window);
    QObject scope;
    QString message;
    WhenShown<QMessageBox>(&scope, [&](QMessageBox* box) {
        message = box->text();
        box->accept();
    });
    dropFile(window, bad);
    QCOMPARE(message, expected);
    // A file that cannot be read must leave the window as it was, both the picture and the still
    // empty file name.
    QCOMPARE(surfaceOf(window), before);
    QVERIFY(window.SourceFileName.isEmpty());
}

void TestOpeningPictures::tooLongPathIsNamedAndThePictureStays() {
    QTemporaryDir folder;
    frmMain window;
    // Loaded first so that there is a picture and a name to keep. At 32 x 32 it needs no fit
    // window.
    const QString good = saved(folder, QStringLiteral("good.png"), photo(32, 32));
    QVERIFY(window.LoadSourcePictureFile(good));
    const QImage before = surfaceOf(window);
    // 256 bytes and more do not fit the dialog's 255-byte buffer with its NUL. The file
    // exists, in folders of ordinary name lengths.
    QString deep = folder.path();
    // Three folders of 80 letters, each with its slash, make 243 bytes, and "/picture.png" adds
    // 12. With the temporary folder's own path in front, the total is at least 256, which is
    // checked below before it is relied on.
    for (int level = 0; level < 3; ++level) {
        deep += QStringLiteral("/") + QString(80, QChar(u'a' + level));
    }
    QVERIFY(QDir().mkpath(deep));
    const QString longPath = deep + QStringLiteral("/picture.png");
    QVERIFY(photo(40, 40).save(longPath));
    QVERIFY(longPath.toUtf8().size() >= 256);
    QObject scope;
    WhenShown<QFileDialog>(&scope,
                           [&](QFileDialog* dialog) { TypeNameAndAccept(dialog, longPath); });
    QString message;
    int messages = 0;
    WhenShown<QMessageBox>(&scope, [&](QMessageBox* box) {
        message = box->text();
        ++messages;
        box->accept();
    });
    // The click on the picture opens the older file dialog, the one with the fixed buffer, and not
    // the one from the right-click menu.
    QTest::mouseClick(window.picTureD(0), Qt::LeftButton);
    // The message has to name the whole path, its length in bytes and the limit, so that the user
    // can tell what to shorten. The length is counted in UTF-8 bytes, not in characters.
    QVERIFY2(message.contains(longPath) &&
                 message.contains(QStringLiteral("%1 bytes").arg(longPath.toUtf8().size())) &&
                 message.contains(QStringLiteral("at most 254 bytes")),
             qPrintable(message));
    // The file does exist, so the refusal must not read as though it could not be found.
    QVERIFY(!message.contains(QStringLiteral("missing")));
    QCOMPARE(surfaceOf(window), before);
    QCOMPARE(window.SourceFileName, good);
}

// Only the reading of the arguments is tested, so cat.jpg need not exist. Help and version end the
// program with status 0, wrong use ends it with status 2 and an error text.
void TestOpeningPictures::commandLineIsRead_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("error");
    QTest::newRow("nothing") << QStringList{"tessarine"} << true << 0 << QString() << false;
    QTest::newRow("a picture") << QStringList{"tessarine", "cat.jpg"} << true << 0 << "cat.jpg"
                               << false;
    QTest::newRow("help") << QStringList{"tessarine", "--help"} << false << 0 << QString() << false;
    QTest::newRow("version") << QStringList{"tessarine", "--version"} << false << 0 << QString()
                             << false;
    QTest::newRow("unknown option")
        << QStringList{"tessarine", "--bogus"} << false << 2 << QString() << true;
    QTest::newRow("two pictures") << QStringList{"tessarine", "a.jpg", "b.jpg"} << false << 2
                                  << QString() << true;
}

void TestOpeningPictures::commandLineIsRead() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, starts);
    QFETCH(int, status);
    QFETCH(QString, picture);
    QFETCH(bool, error);
    const CommandLine command = ParseCommandLine(arguments);
    QCOMPARE(command.next == CommandLine::Next::Start, starts);
    QCOMPARE(command.exitStatus, status);
    QCOMPARE(command.picture, picture);
    QCOMPARE(command.textIsError, error);
    // Wrong use must also show how the program is used; for the other rows the text is left
    // unchecked.
    if (error) {
        QVERIFY(command.text.contains(QStringLiteral("Usage:")));
    }
}

void TestOpeningPictures::namedBadFileSaysWhatTheDialogSays() {
    QTemporaryDir folder;
    const QString bad = written(folder, QStringLiteral("broken.jpg"), damagedJpeg());
    const QString expected = messageThroughTheDialog(bad);
    frmMain window;
    // The picture a new window shows before anything is loaded. The bad file must leave it in
    // place.
    const QImage builtIn = surfaceOf(window);
    QObject scope;
    QString message;
    WhenShown<QMessageBox>(&scope, [&](QMessageBox* box) {
        message = box->text();
        box->accept();
    });
    ApplyCommandLine(window, ParseCommandLine({QStringLiteral("tessarine"), bad}));
    QCOMPARE(message, expected);
    QCOMPARE(surfaceOf(window), builtIn);

    const QString good = saved(folder, QStringLiteral("good.png"), photo(32, 32));
    // The same window takes a good file after the failure, so the error leaves nothing behind that
    // blocks the next picture. At 32 x 32 the pixels arrive unchanged.
    ApplyCommandLine(window, ParseCommandLine({QStringLiteral("tessarine"), good}));
    QCOMPARE(surfaceOf(window), photo(32, 32));
}

// Runs the built program as a process of its own, because the exit status and the choice between
// the two output streams can be seen only from outside.
void TestOpeningPictures::programAnswersHelpVersionAndWrongOptions() {
    struct Case {
        QStringList arguments;
        int status;
        const char* out;
        const char* err;
    };
    // No display is needed for any of these.
    const Case cases[] = {
        {{"--help"}, 0, "Usage:", ""},
        {{"--version"}, 0, "tessarine ", ""},
        {{"--bogus"}, 2, "", "Usage:"},
    };
    for (const Case& c : cases) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The platform plugin the tests run under would otherwise be inherited and hide a need for
        // a display. Without DISPLAY as well, a program that starts its windows too early is
        // likely to fail here.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TESSARINE_PROGRAM), c.arguments);
        // Allows 20 seconds, so a program that opens its window instead of answering fails the
        // test and does not hang it.
        QVERIFY(program.waitForFinished(20000));
        // Checked before the exit code, which has no meaning after a crash.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), c.status);
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        // Each text is looked for in its own stream. An empty expected text is found in any
        // output, so for wrong options the check below adds that standard output stays empty.
        QVERIFY2(out.contains(QString::fromLatin1(c.out)), qPrintable(out));
        QVERIFY2(err.contains(QString::fromLatin1(c.err)), qPrintable(err));
        if (c.status != 0) {
            QVERIFY(out.isEmpty());
        }
    }
}

QTEST_MAIN(TestOpeningPictures)
#include "test_opening_pictures.moc"
