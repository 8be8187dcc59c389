/*
 * Tests file choosing at three levels: the helpers that turn Windows-style filters and indexes
 * into Qt's, the dialog call that takes a request, and the record calls and CdlgEx class above it.
 * Each dialog blocks its caller, so a test first registers a handler with WhenShown, then makes
 * the call, and checks afterwards what the handler saw and what came back. A path travels from the
 * name box into an optional QString, or into fixed buffers ended by a NUL, or into the properties
 * of CdlgEx. The last tests cover the message box, starting a process and a few values taken from
 * Qt.
 */
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "dialogs/CdlgEx.h"
#include "dialogs/qt/QtFileDialog.h"
#include "dialogs/qt/QtSystem.h"
#include "tests/support/DialogDriver.h"

using namespace tessarine::dialogs;
using namespace tessarine::testing;

namespace {

// The bytes of a literal with its NULs, without the one that ends the literal.
template <std::size_t N> QByteArray bytes(const char (&text)[N]) {
    // The length has to be passed: built from the pointer alone, the array would stop at the first
    // NUL and keep only "*.jpg" of the filter below.
    return QByteArray(text, N - 1);
}

// The list alternates description and pattern, each ended by a NUL, and an empty string closes it.
// Of the two NULs at the end, the first ends the last pattern and the second ends the list.
const QByteArray ProgramFilter =
    bytes("*.jpg\0*.jpg\0*.bmp\0*.bmp\0*.gif\0*.gif\0*.ico\0*.ico\0All files\0*.*\0\0");

} // namespace

// The class holds no data. Folders, systems and records are locals of each slot, and a
// QTemporaryDir removes its folder when the slot ends.
class TestQtFileDialog : public QObject {
    Q_OBJECT

private slots:
    void nameFiltersFromPairs_data();
    void nameFiltersFromPairs();
    void filterIndexIsOneBasedWithZeroForTheFirst();
    void openShowsFiltersFolderAndReturnsTheTypedPath();
    void cancelReturnsNothing();
    void pathMustExistKeepsTheDialogOpen();
    void typedNameWithADoubleQuoteIsOneName_data();
    void typedNameWithADoubleQuoteIsOneName();
    void missingNameWithADoubleQuoteCannotBeOpened();
    void recordGetsPathNameAndOffsets();
    void pathThatDoesNotFitTheBufferFails();
    void ownerHandleBecomesTheParent();
    void showOpenWritesFileNameAndCancelKeepsIt();
    void showOpenTreatsATooLongPathAsACancel();
    void warningMessageBox();
    void startProcessRunsNoShell();
    void toolkitValues();
};

void TestQtFileDialog::nameFiltersFromPairs_data() {
    QTest::addColumn<QByteArray>("pairs");
    QTest::addColumn<QStringList>("filters");
    // The pattern "*.*" has to become "*": in Qt it would match only names with a dot in them,
    // while on Windows it stands for all files.
    QTest::newRow("the program's five pairs")
        << ProgramFilter
        << QStringList{"*.jpg (*.jpg)", "*.bmp (*.bmp)", "*.gif (*.gif)", "*.ico (*.ico)",
                       "All files (*)"};
    // Windows separates the patterns of one filter with semicolons, Qt with spaces inside the
    // parentheses.
    QTest::newRow("several patterns")
        << bytes("Text\0*.txt;*.log\0\0") << QStringList{"Text (*.txt *.log)"};
    QTest::newRow("empty list") << bytes("\0\0") << QStringList{};
    // A description whose pattern is missing gives no filter at all, rather than one that matches
    // nothing.
    QTest::newRow("description without pattern") << bytes("Text\0\0") << QStringList{};
    QTest::newRow("UTF-8 description") << bytes("Bilder \xc3\xa4\0*.png\0\0")
                                       << QStringList{QString::fromUtf8("Bilder \xc3\xa4 (*.png)")};
}

void TestQtFileDialog::nameFiltersFromPairs() {
    QFETCH(QByteArray, pairs);
    QFETCH(QStringList, filters);
    QCOMPARE(NameFiltersFromPairs(pairs), filters);
}

// The index counts from one, so 3 of 5 gives position 2. Zero, a negative index and one past the
// end, such as 6 of 5, all fall back to position 0, so the result can be used as a list position
// as long as there is a filter.
void TestQtFileDialog::filterIndexIsOneBasedWithZeroForTheFirst() {
    QCOMPARE(FilterFromIndex(0, 5), 0);
    QCOMPARE(FilterFromIndex(1, 5), 0);
    QCOMPARE(FilterFromIndex(3, 5), 2);
    QCOMPARE(FilterFromIndex(5, 5), 4);
    QCOMPARE(FilterFromIndex(6, 5), 0);
    QCOMPARE(FilterFromIndex(-1, 5), 0);
}

void TestQtFileDialog::openShowsFiltersFolderAndReturnsTheTypedPath() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    FileDialogRequest request;
    request.initialFolder = folder.path();
    request.nameFilters = NameFiltersFromPairs(ProgramFilter);
    // Index 2 is position 1, the "*.bmp" filter, which the combo box and the file model have to
    // show below.
    request.selectedFilter = FilterFromIndex(2, request.nameFilters.size());

    QString seenFolder;
    QString seenFilter;
    QStringList seenPatterns;
    QString seenTitle;
    bool native = true;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        seenFolder = dialog->directory().absolutePath();
        // The object name belongs to Qt's own file dialog. A native dialog has no such child
        // widgets, which is one reason why the test also checks that the native one is off.
        seenFilter = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText();
        // The combo box shows only the label of the filter. The patterns in the model show that
        // the filter really narrows the listing.
        seenPatterns = dialog->findChild<QFileSystemModel*>()->nameFilters();
        seenTitle = dialog->windowTitle();
        native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
        TypeNameAndAccept(dialog, QStringLiteral("cat.bmp"));
    });
    const std::optional<QString> chosen = ShowFileDialog(request);

    QCOMPARE(seenFolder, QDir(folder.path()).absolutePath());
    QCOMPARE(seenFilter, QStringLiteral("*.bmp"));
    QCOMPARE(seenPatterns, QStringList{QStringLiteral("*.bmp")});
    QCOMPARE(seenTitle, QStringLiteral("Open"));
    QVERIFY(!native);
    QVERIFY(chosen.has_value());
    // No cat.bmp exists in the folder. Without the flag that asks for an existing file, the typed
    // path is returned all the same.
    QCOMPARE(*chosen, folder.filePath(QStringLiteral("cat.bmp")));
}

void TestQtFileDialog::cancelReturnsNothing() {
    WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    FileDialogRequest request;
    request.title = QStringLiteral("Pick one");
    QVERIFY(!ShowFileDialog(request).has_value());
}

// Typing a path in a missing folder has to bring up a warning and leave the dialog open. The
// handlers are nested in the order of events: the one for the file dialog registers the one for
// the warning and only then types the name that causes it.
void TestQtFileDialog::pathMustExistKeepsTheDialogOpen() {
    QTemporaryDir folder;
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.initialFolder = folder.path();
    request.flags = FileDialogOption::PathMustExist;

    bool warned = false;
    bool stillOpen = false;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        WhenShown<QMessageBox>([&, dialog](QMessageBox* box) {
            warned = box->text().contains(QStringLiteral("does not exist")) &&
                     box->textFormat() == Qt::PlainText;
            box->accept();
            // While this handler runs, the warning is still up and the dialog behind it is visible
            // in any case. The zero timer puts the check off until the handler has returned, and
            // then ends the dialog so that ShowFileDialog can return.
            QTimer::singleShot(0, [&, dialog] {
                stillOpen = dialog->isVisible();
                dialog->reject();
            });
        });
        // The path starts the message; markup in it must not turn the message into rich text.
        TypeNameAndAccept(dialog, folder.filePath(QStringLiteral("<i>no/such/folder/x.txt")));
    });
    QVERIFY(!ShowFileDialog(request).has_value());
    // Both flags start as false, so the test also fails if the warning never appears.
    QVERIFY(warned);
    QVERIFY(stillOpen);
}

void TestQtFileDialog::typedNameWithADoubleQuoteIsOneName_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // relative to the folder
    // The kind goes through the table as an int and is cast back to the enum in the test, which
    // spares registering the enum with Qt's meta-type system.
    const auto open = static_cast<int>(FileDialogKind::Open);
    const auto save = static_cast<int>(FileDialogKind::Save);
    QTest::newRow("open") << open << quint32{0} << QStringLiteral("quote\"name.png")
                          << QStringLiteral("quote\"name.png");
    QTest::newRow("open, file must exist")
        << open << quint32{FileDialogOption::FileMustExist} << QStringLiteral("quote\"name.png")
        << QStringLiteral("quote\"name.png");
    // The quotes are part of the file name here. The test also creates a plain name.png, so
    // stripping the quotes would give a different path to a file that exists.
    QTest::newRow("quotes around the name")
        << open << quint32{0} << QStringLiteral("\"name.png\"") << QStringLiteral("\"name.png\"");
    QTest::newRow("in a folder") << open << quint32{FileDialogOption::FileMustExist}
                                 << QStringLiteral("sub/a\"b.png")
                                 << QStringLiteral("sub/a\"b.png");
    // This name is not among the files the test creates, so a save must accept it as new, and
    // there is no file to ask about overwriting.
    QTest::newRow("save, new name")
        << save << quint32{FileDialogOption::OverwritePrompt} << QStringLiteral("new\"chart.svg")
        << QStringLiteral("new\"chart.svg");
}

// QFileDialog alone reads quote"name.png as the name name.png; a name typed whole must
// come back whole, whether the user presses Return in the name box or clicks Open.
void TestQtFileDialog::typedNameWithADoubleQuoteIsOneName() {
    QFETCH(int, kind);
    QFETCH(quint32, flags);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The subfolder has to exist first, since opening a file for writing does not create missing
    // folders.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub")));
    // The list holds the names that the rows expect to exist and also the pieces that a wrong
    // reading would yield, "name.png" and "quote". With those present, a split name would still
    // find a file and the returned path would show the mistake.
    for (const QString& name :
         {QStringLiteral("quote\"name.png"), QStringLiteral("name.png"), QStringLiteral("quote"),
          QStringLiteral("\"name.png\""), QStringLiteral("sub/a\"b.png")}) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    FileDialogRequest request;
    request.kind = static_cast<FileDialogKind>(kind);
    request.initialFolder = folder.path();
    request.flags = flags;

    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        QLineEdit* nameBox = FileNameBox(dialog);
        // In QFileDialog the selection in the views and the text in the name box follow each
        // other. Clearing both leaves the key strokes as the only source of the name.
        for (auto* view : dialog->findChildren<QAbstractItemView*>()) {
            view->clearSelection();
        }
        nameBox->clear();
        // The user types into the name box, which has the focus meanwhile.
        dialog->activateWindow();
        nameBox->setFocus();
        // The window system activates a window in its own time, so the test waits for the focus
        // instead of taking it for granted right after setFocus.
        QVERIFY(QTest::qWaitFor([nameBox] { return nameBox->hasFocus(); }));
        QTest::keyClicks(nameBox, typed);
        // Checking the text before Return is pressed tells a fault in the typing apart from a
        // fault in how the dialog reads the name.
        QCOMPARE(nameBox->text(), typed);
        QTest::keyClick(nameBox, Qt::Key_Return);
        // A dialog that did not take the name would stay open and fail the test here.
        QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
    });
    const std::optional<QString> chosen = ShowFileDialog(request);
    QVERIFY(chosen.has_value());
    QCOMPARE(*chosen, QDir(folder.path()).filePath(expected));
}

// With only existing files allowed, a missing name with a quote in it leaves the Open
// button off, as any missing name does.
void TestQtFileDialog::missingNameWithADoubleQuoteCannotBeOpened() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    FileDialogRequest request;
    request.initialFolder = folder.path();
    request.flags = FileDialogOption::FileMustExist;
    // It starts as true, the opposite of what is expected, so the test cannot pass if the handler
    // never runs.
    bool openEnabled = true;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        dialog->activateWindow();
        FileNameBox(dialog)->setFocus();
        QVERIFY(QTest::qWaitFor([dialog] { return FileNameBox(dialog)->hasFocus(); }));
        QTest::keyClicks(FileNameBox(dialog), QStringLiteral("no\"such.png"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        // The state of the button is read while the name is still in the box and before reject
        // closes the dialog.
        openEnabled = buttons->button(QDialogButtonBox::Open)->isEnabled();
        dialog->reject();
    });
    QVERIFY(!ShowFileDialog(request).has_value());
    QVERIFY(!openEnabled);
}

namespace {

// An open-file record as the dialog class prepares it: 255-byte buffers.
OPENFILENAME fileRecord(const QString& folder) {
    OPENFILENAME record;
    record.lStructSize = OPENFILENAME::RecordSize;
    record.lpstrFile = std::string(255, '\0');
    record.nMaxFile = 255;
    record.lpstrFileTitle = std::string(255, '\0');
    record.nMaxFileTitle = 255;
    record.lpstrInitialDir = folder.toStdString();
    // toStdString copies by length, so the NULs between the parts of the filter survive.
    record.lpstrFilter = ProgramFilter.toStdString();
    return record;
}

// The buffer must hold a value, since it is dereferenced without a check. fileRecord gives both of
// its text buffers one.
std::string upToNul(const OptionalText& buffer) {
    return TextUpToNul(*buffer);
}

} // namespace

void TestQtFileDialog::recordGetsPathNameAndOffsets() {
    QTemporaryDir folder;
    QtSystem system;
    OPENFILENAME record = fileRecord(folder.path());
    WhenShown<QFileDialog>(
        [](QFileDialog* dialog) { TypeNameAndAccept(dialog, QStringLiteral("cat.bmp")); });
    QCOMPARE(system.GetOpenFileName(record), 1);

    const std::string path = folder.filePath(QStringLiteral("cat.bmp")).toStdString();
    QCOMPARE(upToNul(record.lpstrFile), path);
    QCOMPARE(record.lpstrFile->size(), std::size_t{255});
    QCOMPARE(upToNul(record.lpstrFileTitle), std::string("cat.bmp"));
    // The offsets count bytes from the start of the path. For "/tmp/a/cat.bmp", 14 bytes long, the
    // name begins at 14 - 7 = 7 and the extension, without its dot, at 14 - 3 = 11.
    QCOMPARE(std::size_t{record.nFileOffset}, path.size() - 7);
    QCOMPARE(std::size_t{record.nFileExtension}, path.size() - 3);
}

void TestQtFileDialog::pathThatDoesNotFitTheBufferFails() {
    QTemporaryDir folder;
    QtSystem system;
    OPENFILENAME record = fileRecord(folder.path());
    const std::string path = folder.filePath(QStringLiteral("cat.bmp")).toStdString();
    // The path fills the buffer exactly, leaving no room for its NUL.
    record.nMaxFile = static_cast<std::uint32_t>(path.size());
    record.lpstrFile = std::string(record.nMaxFile, '\0');
    WhenShown<QFileDialog>(
        [](QFileDialog* dialog) { TypeNameAndAccept(dialog, QStringLiteral("cat.bmp")); });
    QCOMPARE(system.GetOpenFileName(record), 0);
    // A failed call leaves both buffers as they were, so a caller never sees part of a path.
    QCOMPARE(*record.lpstrFile, std::string(record.nMaxFile, '\0'));
    QCOMPARE(upToNul(record.lpstrFileTitle), std::string());

    // One byte more and it fits.
    record.nMaxFile += 1;
    WhenShown<QFileDialog>(
        [](QFileDialog* dialog) { TypeNameAndAccept(dialog, QStringLiteral("cat.bmp")); });
    // Only nMaxFile has grown since the failed call, while the string still has its old length. So
    // nMaxFile alone decides whether the path fits.
    QCOMPARE(system.GetOpenFileName(record), 1);
    QCOMPARE(upToNul(record.lpstrFile), path);
}

void TestQtFileDialog::ownerHandleBecomesTheParent() {
    QtSystem system;
    // No window gives the null handle, the same value that stands for no owner.
    QCOMPARE(system.RegisterWindow(nullptr), NullHandle);
    // The handle is declared outside the block so that it outlives the window and can be looked up
    // after the window is destroyed.
    Handle handle = NullHandle;
    {
        QWidget owner;
        handle = system.RegisterWindow(&owner);
        QVERIFY(handle != NullHandle);
        // Registering the same window again gives the handle it already has, so handles can be
        // compared to tell whether two windows are the same.
        QCOMPARE(system.RegisterWindow(&owner), handle);
        QCOMPARE(system.WindowFromHandle(handle), &owner);

        OPENFILENAME record = fileRecord(QString());
        record.hwndOwner = handle;
        QWidget* parent = nullptr;
        WhenShown<QFileDialog>([&](QFileDialog* dialog) {
            parent = dialog->parentWidget();
            dialog->reject();
        });
        QCOMPARE(system.GetSaveFileName(record), 0);
        QCOMPARE(parent, &owner);
    }
    // A window that is gone no longer owns anything.
    QCOMPARE(system.WindowFromHandle(handle), nullptr);
    QCOMPARE(system.WindowFromHandle(12345), nullptr);
}

void TestQtFileDialog::showOpenWritesFileNameAndCancelKeepsIt() {
    QTemporaryDir folder;
    QtSystem system;
    CdlgEx dialog(system);
    dialog.InitDir(folder.path().toStdString());
    // CdlgEx takes the pairs with a bar between the parts where the record uses NULs. These are
    // the same five pairs as in ProgramFilter.
    dialog.Filter("*.jpg|*.jpg|*.bmp|*.bmp|*.gif|*.gif|*.ico|*.ico|All files|*.*");

    WhenShown<QFileDialog>(
        [](QFileDialog* shown) { TypeNameAndAccept(shown, QStringLiteral("cat.bmp")); });
    dialog.ShowOpen();
    const std::string path = folder.filePath(QStringLiteral("cat.bmp")).toStdString();
    QCOMPARE(dialog.FileName(), path);
    QCOMPARE(dialog.FileTitle(), std::string("cat.bmp"));

    // The next dialog starts with the chosen file in its name box; a cancel keeps it.
    QString shownName;
    WhenShown<QFileDialog>([&](QFileDialog* shown) {
        shownName = FileNameBox(shown)->text();
        shown->reject();
    });
    dialog.ShowOpen();
    QCOMPARE(shownName, QStringLiteral("cat.bmp"));
    // FileName and FileTitle are checked again after the cancel, since the second dialog starts
    // from them and must not empty them.
    QCOMPARE(dialog.FileName(), path);
    QCOMPARE(dialog.FileTitle(), std::string("cat.bmp"));
}

void TestQtFileDialog::showOpenTreatsATooLongPathAsACancel() {
    QTemporaryDir folder;
    QtSystem system;
    CdlgEx dialog(system);
    dialog.InitDir(folder.path().toStdString());
    dialog.FileName("earlier.jpg");
    // A name of 250 bytes in any folder makes a path beyond the 254 bytes that fit the
    // 255-byte buffer with their NUL.
    const QString longName = QString(246, u'n') + QStringLiteral(".jpg");
    // The name has 246 + 4 = 250 bytes. In a folder such as "/tmp/abcd/" the path comes to 260
    // bytes, six more than fit.
    WhenShown<QFileDialog>([&](QFileDialog* shown) { TypeNameAndAccept(shown, longName); });
    dialog.ShowOpen();
    // With CancelError off the failure passes silently: the name set earlier stays and the title
    // is still empty, because setting FileName gave it none.
    QCOMPARE(dialog.FileName(), std::string("earlier.jpg"));
    QCOMPARE(dialog.FileTitle(), std::string());

    // With CancelError on, the same path that does not fit raises a DialogError, and its number
    // tells the caller that the path was the trouble.
    dialog.CancelError(true);
    WhenShown<QFileDialog>([&](QFileDialog* shown) { TypeNameAndAccept(shown, longName); });
    try {
        dialog.ShowOpen();
        QFAIL("a path that does not fit raised nothing");
    } catch (const DialogError& error) {
        QCOMPARE(error.Number(), InvalidArgumentError);
    }
}

void TestQtFileDialog::warningMessageBox() {
    QtSystem system;
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        box->accept();
    });
    // The text is handed over as UTF-8 bytes, and the box has to show the two bytes c3 a4 as one
    // letter.
    system.WarningMessageBox("No printer \xc3\xa4", "Printer Error");
    QCOMPARE(text, QString::fromUtf8("No printer \xc3\xa4"));
    QCOMPARE(title, QStringLiteral("Printer Error"));
    QCOMPARE(icon, QMessageBox::Warning);
}

void TestQtFileDialog::startProcessRunsNoShell() {
    QTemporaryDir folder;
    QtSystem system;
    // Quotes group words, but nothing else of a shell applies: "$(id)" stays a name.
    const QString target = folder.filePath(QStringLiteral("made by $(id) here"));
    // The quotes make the path a single argument in spite of its spaces. A shell would replace
    // "$(id)" even inside double quotes, and the file would then have another name.
    const std::optional<std::int64_t> task =
        system.StartProcess("touch \"" + target.toStdString() + "\"", WindowStyle::NormalFocus);
    QVERIFY(task.has_value());
    QVERIFY(*task > 0);
    // The call returns without waiting for the program to finish, so the test keeps looking for
    // the file until it appears or the time runs out.
    QTRY_VERIFY(QFile::exists(target));

    // A program that cannot be started and a command line of nothing but blanks both give an empty
    // optional, not an exception.
    QVERIFY(!system.StartProcess("/no/such/program --help", WindowStyle::NormalFocus));
    QVERIFY(!system.StartProcess("   ", WindowStyle::NormalFocus));
}

void TestQtFileDialog::toolkitValues() {
    QtSystem system;
    QVERIFY(system.ModuleInstance() != NullHandle);
    QCOMPARE(system.ExecutableFolder(), QCoreApplication::applicationDirPath().toStdString());
    // The addresses are compared, so this shows that each call returns the same object.
    QCOMPARE(&DefaultSystem(), &DefaultSystem());
}

QTEST_MAIN(TestQtFileDialog)
#include "test_qt_file_dialog.moc"
