// The "Palettes" window and the palette files of the previews' right-click menu: the table
// shown, a colour changed, files imported and exported, the built-in table restored, each
// change one step of the job's history that the previews, the sentence and the charts
// follow.
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "app/JobOwner.h"
#include "app/PalettesWindow.h"
#include "app/frmMain.h"
#include "job/JobCommands.h"
#include "palette/Color.h"
#include "palette/Mappings.h"
#include "palette/PaletteFiles.h"
#include "palette/Recommendation.h"
#include "platform/qt/PictureBox.h"
#include "template/frmTemplate.h"
#include "tests/support/DesignView.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/ShownMainWindow.h"

using namespace tessarine;
using tessarine::testing::TypeNameAndAccept;
using tessarine::testing::WhenShown;
using tessarine::testing::written;

namespace {

// Filled by the palette library's startup function, so the expected table follows the built-in
// colours if they change.
palette::PaletteTable builtInTable() {
    palette::PaletteTable table;
    palette::FillStartupPalettes(table);
    return table;
}

// Every colour of its own, unlike the built-in ones.
palette::PaletteTable otherTable() {
    palette::PaletteTable table;
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
            // Palette 2, colour 3 gives red 51, green 30 and blue 42. Red reaches 15 * 17 = 255
            // and green 16 * 15 = 240, so both fit a byte, and together they make each entry
            // unique.
            table(p, k) = palette::RGBPack(static_cast<std::int16_t>(k * 17),
                                           static_cast<std::int16_t>(p * 15),
                                           static_cast<std::int16_t>((k * p * 7) % 256));
        }
    }
    return table;
}

// The length is passed along because binary formats can contain zero bytes, where a plain C string
// would end.
QByteArray fileOf(const palette::PaletteTable& table, palette::PaletteFileFormat format) {
    const std::string bytes = palette::WritePaletteTable(table, format);
    return {bytes.data(), static_cast<qsizetype>(bytes.size())};
}

// Sends the event and then asks for the active popup, which works because the menu stays open
// after sendEvent returns. The result is null when no menu came up, and the caller has to close
// it.
QMenu* rightClick(QWidget* target) {
    const QPoint inside(target->width() / 2, target->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, target->mapToGlobal(inside));
    QCoreApplication::sendEvent(target, &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The ampersands stay in the texts, so expected strings must contain them too, as in
// "&Palettes...".
QStringList itemTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator()) {
            texts << action->text();
        }
    }
    return texts;
}

// Triggers the item of the preview's menu; what it opens runs inside the trigger.
void chooseFromMenu(QWidget* preview, const QString& item) {
    // A failed check leaves this helper but not the test that called it, so callers still check
    // the outcome they need.
    QMenu* menu = rightClick(preview);
    QVERIFY(menu != nullptr);
    for (QAction* action : menu->actions()) {
        if (action->text() == item) {
            // The popup goes before the command runs, so that it does not hold the mouse and
            // keyboard when a dialog opens. A watcher for that dialog must already be set, since
            // the trigger may not return until it is answered.
            menu->close();
            action->trigger();
            return;
        }
    }
    QFAIL(qPrintable("no menu item " + item));
}

// Returns null when the menu or the window is missing. The number of the preview also decides on
// which palette the window stands.
PalettesWindow* openPalettes(frmMain& window, int preview) {
    chooseFromMenu(window.picTureD(preview), QStringLiteral("&Palettes..."));
    return qobject_cast<PalettesWindow*>(window.Owner().PalettesWindowShown());
}

// The charts keep the numbers they had; the previews show them in the table's colours, and
// each palette's error and the sentence are measured with those colours.
void verifyFollows(const frmMain& window, const palette::PaletteTable& table,
                   const palette::ColorChoiceTable& numbers) {
    // Both values are empty until a picture is mapped, so this must hold before they are
    // dereferenced below.
    QVERIFY(window.ColorChoice.has_value() && window.PaletteError.has_value());
    QVERIFY(window.PaletteColors == table);
    QVERIFY(*window.ColorChoice == numbers);
    const job::MappingRecord& mapping = *window.Session().Current().Mapping();
    palette::PaletteErrorList errors;
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        // Measures the errors afresh from the recorded source and choices, so a value left over
        // from the old colours does not pass.
        errors(p) = palette::ErrorTotal(table, mapping.source, mapping.result.ColorChoice, p);
    }
    QVERIFY(*window.PaletteError == errors);
    // Worked out from the fresh errors, which ties the sentence to the new table as well.
    const palette::PalettePair best = palette::BestPalettes(errors);
    QCOMPARE(window.lblBest->text(),
             QStringLiteral("I think the most accurate palette would be %1 or %2.")
                 .arg(best.best)
                 .arg(best.second));
    // Samples a few previews at the first, a middle and the last cell instead of reading each
    // pixel. With a side of 32, cell 517 is column 6, row 17.
    for (const int p : {1, 2, 9, 16}) {
        for (const int cell : {0, 517, 1023}) {
            const int column = cell % palette::PictureSide + 1;
            const int row = cell / palette::PictureSide + 1;
            // GetPixel counts from 0 and the choice table from 1, hence the two subtractions.
            QCOMPARE(window.picTureD(p)->GetPixel(column - 1, row - 1),
                     table(p, numbers(p, column, row)));
        }
    }
}

void verifyShows(const PalettesWindow& palettes, const palette::PaletteTable& table) {
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
            // Table items count from 0 while palettes and colours count from 1, so palette 2,
            // colour 15 is item (1, 14).
            const QTableWidgetItem* item = palettes.tblPalettes->item(p - 1, k - 1);
            QCOMPARE(item->text(), HexCode(table(p, k)));
            const QColor colour = item->background().color();
            // Packs the background colour the way the palette table does, so a cell with the right
            // code but the wrong colour fails.
            QCOMPARE(palette::RGBPack(static_cast<std::int16_t>(colour.red()),
                                      static_cast<std::int16_t>(colour.green()),
                                      static_cast<std::int16_t>(colour.blue())),
                     table(p, k));
        }
    }
}

// Answers the next message box and keeps its text.
void answerMessage(QObject* scope, QString* text) {
    // Must be called before the step that opens the box. The text is written through the pointer
    // when the box appears, so the string has to outlive that moment.
    WhenShown<QMessageBox>(scope, [text](QMessageBox* box) {
        *text = box->text();
        box->accept();
    });
}

} // namespace

// The tests share just the temporary folder. Each one makes its own main window, which goes when
// the function ends and takes its job and undo history along.
class PalettesWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(folder_.isValid()); }

    void previewsOfferThePaletteCommandsAndTheSentenceDoesNot() {
        auto window = testing::ShownMainWindow();
        // The three commands must stand next to each other in this order. The test finds the first
        // and compares the slice that begins there.
        const QStringList commands{"&Palettes...", "&Import Palettes...", "&Export Palettes..."};
        QMenu* menu = rightClick(window->picTureD(3));
        QVERIFY(menu != nullptr);
        const QStringList preview = itemTexts(*menu);
        const qsizetype first = preview.indexOf(commands.front());
        // indexOf gives -1 when the command is missing, and a slice from there would compare the
        // wrong items. The message lists the menu that was found.
        QVERIFY2(first >= 0, qPrintable(preview.join(", ")));
        QCOMPARE(preview.mid(first, commands.size()), commands);
        // Closed before the next right-click, because rightClick returns whichever popup is active
        // and could hand back this one.
        menu->close();
        menu = rightClick(window->lblBest);
        QVERIFY(menu != nullptr);
        const QStringList sentence = itemTexts(*menu);
        QVERIFY(sentence.contains("&Compare Palettes..."));
        for (const QString& command : commands) {
            QVERIFY(!sentence.contains(command));
        }
        menu->close();
    }

    void showsTheSixteenPalettesWithNumbersAndHexCodes() {
        auto window = testing::ShownMainWindow();
        PalettesWindow* palettes = openPalettes(*window, 7);
        QVERIFY(palettes != nullptr);
        QVERIFY(palettes->isVisible());
        QCOMPARE(palettes->windowTitle(), QStringLiteral("Palettes \u2013 Untitled[*]"));
        QCOMPARE(palettes->tblPalettes->rowCount(), 16);
        QCOMPARE(palettes->tblPalettes->columnCount(), 15);
        QCOMPARE(palettes->tblPalettes->verticalHeaderItem(0)->text(), QStringLiteral("Palette 1"));
        QCOMPARE(palettes->tblPalettes->verticalHeaderItem(15)->text(),
                 QStringLiteral("Palette 16"));
        QCOMPARE(palettes->tblPalettes->horizontalHeaderItem(14)->text(), QStringLiteral("15"));
        // A literal code with three different channels: if red and blue were swapped both in the
        // table and in HexCode, the comparison through verifyShows alone would not notice.
        QCOMPARE(palettes->tblPalettes->item(0, 0)->text(), QStringLiteral("#F50207"));
        QCOMPARE(palettes->tblPalettes->item(1, 14)->text(), QStringLiteral("#FFFFFF"));
        verifyShows(*palettes, builtInTable());
        // Opened from preview 7, the window stands on palette 7; the whole table shows.
        QCOMPARE(palettes->CurrentPalette(), 7);
        // With no horizontal scroll bar the fifteen columns fit the window as it first opens.
        QVERIFY(!palettes->tblPalettes->horizontalScrollBar()->isVisible());
        // Restoring is offered only when the table differs from the built-in one; it becomes
        // enabled after a change in the next test.
        QVERIFY(!palettes->cmdRestore->isEnabled());
        // The same window again, on another palette.
        QCOMPARE(openPalettes(*window, 12), palettes);
        QCOMPARE(palettes->CurrentPalette(), 12);
    }

    void aColourChangedThroughTheColourDialogIsOneUndoableStep() {
        auto window = testing::ShownMainWindow();
        // Maps the picture first, since the charts and errors compared below do not exist without
        // a mapping.
        QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        // Copies, because the window's own values change with the colours.
        const palette::MappingResult before{*window->ColorChoice, *window->PaletteError};
        PalettesWindow* palettes = openPalettes(*window, 2);
        QVERIFY(palettes != nullptr);
        // Chooses palette 2, colour 15, which is white in the built-in table, so the new dark
        // colour is a real change.
        palettes->SetCurrent(2, 15);
        QObject scope;
        // Set before the click, because the dialog is answered while the click is still being
        // handled. When mouseClick returns, the change is made.
        WhenShown<QColorDialog>(&scope, [](QColorDialog* dialog) {
            dialog->setCurrentColor(QColor(10, 20, 30));
            dialog->accept();
        });
        QTest::mouseClick(palettes->cmdChangeColour, Qt::LeftButton);

        palette::PaletteTable changed = builtInTable();
        changed(2, 15) = palette::RGBPack(10, 20, 30);
        verifyShows(*palettes, changed);
        // The old numbers are passed as expected: the new colour must repaint the chart, not map
        // the picture again.
        verifyFollows(*window, changed, before.ColorChoice);
        // Only palette 2's colour changed: every other palette's error stays exactly.
        for (int p = 1; p <= palette::PaletteCount; ++p) {
            if (p != 2) {
                // Compared for equality and not within a tolerance, since the other palettes'
                // colours and numbers are the same as before.
                QCOMPARE((*window->PaletteError)(p), before.PaletteError(p));
            }
        }
        QVERIFY(palettes->cmdRestore->isEnabled());
        job::JobHistory& history = window->Session().UndoStack();
        QCOMPARE(history.undoText(), QStringLiteral("Change Colour"));

        // Undo has to bring back the errors too, although they depend on the colours and not just
        // on the stored numbers. Redo then has to reach the same state as the first change.
        history.undo();
        verifyShows(*palettes, builtInTable());
        QVERIFY(*window->ColorChoice == before.ColorChoice);
        QVERIFY(*window->PaletteError == before.PaletteError);
        history.redo();
        verifyFollows(*window, changed, before.ColorChoice);
        verifyShows(*palettes, changed);
    }

    void theKeyboardReachesTheColourDialogAndTheUndo() {
        auto window = testing::ShownMainWindow();
        PalettesWindow* palettes = openPalettes(*window, 5);
        QVERIFY(palettes != nullptr);
        palettes->tblPalettes->setFocus();
        // The window opens on the first colour of palette 5, so one step to the right stands on
        // colour 2, as the dialog's title then confirms.
        QTest::keyClick(palettes->tblPalettes, Qt::Key_Right);
        QCOMPARE(palettes->CurrentColour(), 2);
        QObject scope;
        QString title;
        WhenShown<QColorDialog>(&scope, [&title](QColorDialog* dialog) {
            title = dialog->windowTitle();
            dialog->setCurrentColor(QColor(1, 2, 3));
            dialog->accept();
        });
        QTest::keyClick(palettes->tblPalettes, Qt::Key_Return);
        QCOMPARE(title, QStringLiteral("Palette 5, Colour 2"));
        QCOMPARE(window->PaletteColors(5, 2), palette::RGBPack(1, 2, 3));
        // Ctrl+Z in the window takes the step back.
        palettes->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(palettes));
        QTest::keyClick(palettes->tblPalettes, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(window->PaletteColors == builtInTable());
        verifyShows(*palettes, builtInTable());
    }

    void aTableFileReplacesTheColoursAndKeepsTheSpeckle() {
        auto window = testing::ShownMainWindow();
        // Uses the speckled mapping because its numbers would be hard to get again by mapping with
        // other colours, so keeping them shows that nothing was mapped.
        QTest::mouseClick(window->cmdClosestTwo, Qt::LeftButton);
        const palette::ColorChoiceTable speckle = *window->ColorChoice;
        PalettesWindow* palettes = openPalettes(*window, 1);
        QVERIFY(palettes != nullptr);
        // The expected table is written by the library's own writer, so the import reads a
        // complete file of this format.
        const QString path = written(
            folder_, "other.ase", fileOf(otherTable(), palette::PaletteFileFormat::SwatchExchange));
        QVERIFY(palettes->ImportFrom(path));
        verifyShows(*palettes, otherTable());
        verifyFollows(*window, otherTable(), speckle);
        // The name of the mapping stays as well, as the numbers still come from it.
        QCOMPARE(window->MappingName, std::string("Semi-Random (Speckly)"));
        QCOMPARE(window->Session().UndoStack().undoText(), QStringLiteral("Import Palettes"));

        // Restoring is a step of its own and not an undo of the import, so it has its own undo
        // text. The speckle must survive this change too.
        QTest::mouseClick(palettes->cmdRestore, Qt::LeftButton);
        verifyShows(*palettes, builtInTable());
        verifyFollows(*window, builtInTable(), speckle);
        QVERIFY(!palettes->cmdRestore->isEnabled());
        QCOMPARE(window->Session().UndoStack().undoText(),
                 QStringLiteral("Restore Built-in Palettes"));
    }

    // A chart built after an import keeps its numbers, in the imported table's colours,
    // cell by cell and in the legend.
    void theDesignViewOfAnImportedTableShowsItsColours() {
        auto window = testing::ShownMainWindow();
        QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        // Taken before the import, so the chart's numbers are compared with those mapped with the
        // built-in colours.
        const palette::MappingResult expected{*window->ColorChoice, *window->PaletteError};
        constexpr int Palette = 9;
        // Looks the design view up at each call and checks its cells and legend against the given
        // table. The numbers are the same in the three calls; the colours are what changes.
        const auto verifyChart = [&](const palette::PaletteTable& table) {
            frmTemplate* chart = frmTemplate::Existing();
            QVERIFY(chart != nullptr);
            for (int cell = 0; cell < palette::PictureSide * palette::PictureSide; ++cell) {
                // Column and row count from 1. Cell 33 is column 2, row 2 and belongs to label 34.
                const int number = expected.ColorChoice(Palette, cell % palette::PictureSide + 1,
                                                        cell / palette::PictureSide + 1);
                const TemplateLabel& label = chart->Label(chart::LabelId::Cell(cell + 1));
                QCOMPARE(label.backColor, static_cast<std::uint32_t>(table(Palette, number)));
                QCOMPARE(label.caption, QString::number(number));
            }
            for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
                QCOMPARE(chart->Label(chart::LabelId::Colors(k)).backColor,
                         static_cast<std::uint32_t>(table(Palette, k)));
            }
        };
        // The import comes before the chart is opened, so the first check covers a chart built
        // from the new table and the later ones a chart that is updated.
        QVERIFY(window->Owner().ReplacePalettes(otherTable(), QStringLiteral("Import Palettes")));
        QTest::mouseClick(window->picTureD(Palette), Qt::LeftButton);
        verifyChart(otherTable());
        // A chart already open follows the colours, undo and redo included.
        window->Session().UndoStack().undo();
        verifyChart(builtInTable());
        window->Session().UndoStack().redo();
        verifyChart(otherTable());
        // The design view is a window found through a static lookup, so it is closed here and not
        // left for the next test to find.
        testing::CloseDesignView();
    }

    void aFileOfOnePaletteReplacesTheOneTheUserNames() {
        auto window = testing::ShownMainWindow();
        PalettesWindow* palettes = openPalettes(*window, 4);
        QVERIFY(palettes != nullptr);
        // Colour k is (k, 0, 0), so a colour in the wrong place or a channel in the wrong order
        // shows. The name after the tab must be skipped even though it ends in a number.
        QByteArray gimp = "GIMP Palette\nName: one\n";
        for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
            gimp += QByteArray::number(k) + " 0 0\tred " + QByteArray::number(k) + "\n";
        }
        const QString path = written(folder_, "one.gpl", gimp);
        QObject scope;
        QString offered;
        // Fifteen colours make one palette, and the file does not say which, so the import asks.
        // The watcher must be set before ImportFrom, which returns after the answer.
        WhenShown<QInputDialog>(&scope, [&offered](QInputDialog* dialog) {
            offered = dialog->textValue();
            // Names another palette than the one offered, so the test can tell that the answer
            // decides and not the window's selection.
            dialog->setTextValue(QStringLiteral("Palette 9"));
            dialog->accept();
        });
        QVERIFY(palettes->ImportFrom(path));
        // The question offered the window's palette first.
        QCOMPARE(offered, QStringLiteral("Palette 4"));
        palette::PaletteTable expected = builtInTable();
        for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
            // Palette 9 alone differs from the built-in table, which also shows that the offered
            // palette 4 stays as it was.
            expected(9, k) = palette::RGBPack(static_cast<std::int16_t>(k), 0, 0);
        }
        QVERIFY(window->PaletteColors == expected);
        verifyShows(*palettes, expected);
        QCOMPARE(window->Session().UndoStack().undoText(), QStringLiteral("Import Palette 9"));

        // Cancelled, nothing changes.
        WhenShown<QInputDialog>(&scope, [](QInputDialog* dialog) { dialog->reject(); });
        QVERIFY(!palettes->ImportFrom(path));
        QVERIFY(window->PaletteColors == expected);
    }

    void aRefusedFileIsNamedWithItsLineAndChangesNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("out of range")
            << "range.gpl" << QByteArray("GIMP Palette\n1 2 3\n4 300 6\n")
            << "range.gpl, line 3: 300 is out of range; a channel is 0 to 255.";
        QTest::newRow("wrong count") << "count.hex" << QByteArray("010203\n").repeated(20)
                                     << "count.hex, line 20: 20 colours; Tessarine reads 240 "
                                        "(every palette) or 15 (one palette).";
        QTest::newRow("binary") << "picture.pal" << QByteArray("JASC-PAL\n\0\0", 11)
                                << "picture.pal, line 2: binary data, not the text of a "
                                   "palette file.";
    }

    void aRefusedFileIsNamedWithItsLineAndChangesNothing() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        auto window = testing::ShownMainWindow();
        QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        // Copied along with the number of undo steps below, so the test can show that a refused
        // file leaves no trace in the charts or the history.
        const palette::ColorChoiceTable choices = *window->ColorChoice;
        PalettesWindow* palettes = openPalettes(*window, 1);
        QVERIFY(palettes != nullptr);
        const int steps = window->Session().UndoStack().count();
        QObject scope;
        QString told;
        // Must be ready before the import, which shows its message before it returns false.
        answerMessage(&scope, &told);
        QVERIFY(!palettes->ImportFrom(written(folder_, name, bytes)));
        // The data rows hold the part that names the file and the line; the closing sentence is
        // the same for each refusal.
        QCOMPARE(told, message + "\n\nThe palettes have not changed.");
        QVERIFY(window->PaletteColors == builtInTable());
        QVERIFY(*window->ColorChoice == choices);
        QCOMPARE(window->Session().UndoStack().count(), steps);
    }

    // New colours never touch a chart's numbers, hand edits or marks; mapping one palette
    // again is its own step, which asks first and leaves the other palettes alone.
    void aPaletteChangeKeepsTheWorkAndMapAgainAsksFirst() {
        auto window = testing::ShownMainWindow();
        QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        job::JobSession& session = window->Session();
        // Changes one cell as the pencil would, as its own undo step. Cells count from 0 along the
        // rows, so cell 40 is column 9, row 2.
        const auto editCell = [&](int palette, int cell) {
            const int column = cell % palette::PictureSide + 1;
            const int row = cell / palette::PictureSide + 1;
            const int old = (*window->ColorChoice)(palette, column, row);
            // The change holds the cell, its old number and its new one. A 1 becomes 2 and other
            // numbers become 1, so the cell really changes and counts as an edit.
            session.Do(std::make_unique<job::CellsCommand>(
                palette,
                std::vector<job::CellChange>{{cell, static_cast<std::int16_t>(old),
                                              static_cast<std::int16_t>(old == 1 ? 2 : 1)}},
                "Pencil"));
        };
        // Two edits in palette 3 and one in palette 7: the first is mapped again later, the second
        // shows that the others are left alone.
        editCell(3, 0);
        editCell(3, 40);
        editCell(7, 5);
        // The same two marks go to both palettes, on cells that were not edited, so marks and
        // edits can be counted apart.
        job::DoneCells marks;
        marks.set(2);
        marks.set(900);
        session.Do(std::make_unique<job::ProgressCommand>(session.Current(), 3, marks, "Mark"));
        session.Do(std::make_unique<job::ProgressCommand>(session.Current(), 7, marks, "Mark"));
        // Taken after the edits, so the comparisons below include them.
        const palette::ColorChoiceTable charts = *window->ColorChoice;
        const std::vector<job::CellChange> edits7 = session.Current().Edits(7);
        int asked = 0;
        QString question;
        bool agree = false;
        // Answers the question in place of a dialog, counting the calls and keeping the text.
        // Because agree is captured by reference, the test can turn the answer from No to Yes
        // later on.
        window->Owner().on_question = [&](const QString& text) {
            ++asked;
            question = text;
            return agree;
        };

        palette::PaletteTable changed = builtInTable();
        changed(3, 4) = palette::RGBPack(200, 10, 10);
        QVERIFY(window->Owner().ReplacePalettes(changed, QStringLiteral("Change Colour")));
        // New colours lose no work, so they must go through without a question.
        QCOMPARE(asked, 0);
        verifyFollows(*window, changed, charts);
        QCOMPARE(session.Current().Edits(3).size(), std::size_t{2});
        QVERIFY(session.Current().Edits(7) == edits7);
        QCOMPARE(session.Current().Done(3), marks);
        QCOMPARE(session.Current().Done(7), marks);

        // Map Again asks, naming both; No changes nothing.
        const int steps = session.UndoStack().count();
        // The answer is still No, so the call returns false and the number of undo steps stays the
        // same.
        QVERIFY(!window->Owner().MapPaletteAgain(3));
        QCOMPARE(
            question,
            QStringLiteral("Mapping palette 3 again replaces its 2 hand edits and 2 copy marks."));
        QCOMPARE(session.UndoStack().count(), steps);
        agree = true;
        QVERIFY(window->Owner().MapPaletteAgain(3));
        QCOMPARE(session.UndoStack().count(), steps + 1);
        // The expected chart: the recorded source mapped with the changed table and a default
        // request, which must match what cmdClosest asks for.
        const palette::MappingResult fresh =
            palette::MapPicture(changed, session.Current().Mapping()->source, {});
        for (int p = 1; p <= palette::PaletteCount; ++p) {
            // Palette 3 must equal the fresh mapping and the others the edited charts from before.
            // The message names the palette that differs.
            const bool same = std::ranges::equal(window->ColorChoice->Palette(p),
                                                 (p == 3 ? fresh.ColorChoice : charts).Palette(p));
            QVERIFY2(same, qPrintable(QStringLiteral("palette %1").arg(p)));
        }
        QCOMPARE((*window->PaletteError)(3), fresh.PaletteError(3));
        QVERIFY(!session.Current().HasEdits(3));
        QVERIFY(session.Current().Done(3).none());
        QVERIFY(session.Current().Edits(7) == edits7);
        QCOMPARE(session.Current().Done(7), marks);

        // One undo brings palette 3's chart, edits and marks back.
        session.UndoStack().undo();
        QVERIFY(*window->ColorChoice == charts);
        QCOMPARE(session.Current().Done(3), marks);
        session.UndoStack().undo();
        QVERIFY(window->PaletteColors == builtInTable());
        QVERIFY(*window->ColorChoice == charts);
    }

    void theMenuExportsAndImportsThroughTheFileDialog() {
        auto window = testing::ShownMainWindow();
        // No picture is mapped in this test, so it also shows that palettes can be replaced
        // without charts.
        window->Owner().ReplacePalettes(otherTable(), QStringLiteral("Import Palettes"));
        const QString path = folder_.filePath("exported.json");
        QObject scope;
        // Set before the menu item is chosen, because the file dialog opens inside the trigger.
        // Each dialog in this test gets its own watcher.
        WhenShown<QFileDialog>(&scope,
                               [&path](QFileDialog* dialog) { TypeNameAndAccept(dialog, path); });
        chooseFromMenu(window->picTureD(1), QStringLiteral("&Export Palettes..."));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The ending .json picks the format, and the file must equal the library's output byte for
        // byte.
        QCOMPARE(file.readAll(), fileOf(otherTable(), palette::PaletteFileFormat::Json));

        // A name without a palette ending gets the ending of the chosen file type.
        const QString bare = folder_.filePath("swatches");
        WhenShown<QFileDialog>(&scope, [&bare](QFileDialog* dialog) {
            // The filter is chosen before the name is typed, since it decides which ending is
            // added: swatches becomes swatches.ase.
            dialog->selectNameFilter(QStringLiteral("Adobe swatch exchange (*.ase)"));
            TypeNameAndAccept(dialog, bare);
        });
        chooseFromMenu(window->picTureD(1), QStringLiteral("&Export Palettes..."));
        QFile swatches(bare + ".ase");
        QVERIFY(swatches.open(QIODevice::ReadOnly));
        QCOMPARE(swatches.readAll(),
                 fileOf(otherTable(), palette::PaletteFileFormat::SwatchExchange));

        // The job holds the other table at this point, so reading the built-in colours from a file
        // is a real change.
        const QString builtIn = written(folder_, "builtin.pal",
                                        fileOf(builtInTable(), palette::PaletteFileFormat::Jasc));
        WhenShown<QFileDialog>(
            &scope, [&builtIn](QFileDialog* dialog) { TypeNameAndAccept(dialog, builtIn); });
        chooseFromMenu(window->picTureD(1), QStringLiteral("&Import Palettes..."));
        QVERIFY(window->PaletteColors == builtInTable());
        // Before any mapping the previews stay blank.
        QVERIFY(!window->ColorChoice.has_value());
    }

private:
    // Kept for the whole run and removed with the test object, together with the files the tests
    // wrote, which carry different names.
    QTemporaryDir folder_;
};

// Provides main() with the application object that the windows and dialogs need, then runs the
// slots in the order they are declared.
QTEST_MAIN(PalettesWindowTest)
#include "test_palettes_window.moc"
