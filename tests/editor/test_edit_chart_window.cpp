// The Edit Chart window with the real main window: its tools, one undo step per stroke,
// the Design View, the preview and a saved PDF following an edit, the keyboard, what a
// screen reader reads, and the question before mapping over edits.
#include <memory>

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "app/JobOwner.h"
#include "app/frmMain.h"
#include "editor/ChartGridView.h"
#include "editor/EditChartWindow.h"
#include "job/JobCommands.h"
#include "platform/qt/PictureBox.h"
#include "platform/qt/QtColors.h"
#include "template/frmTemplate.h"
#include "tests/support/DesignView.h"
#include "tests/support/ShownMainWindow.h"

using namespace tessarine;
using editor::Cell;
using editor::ChartGridView;
using editor::EditChartWindow;
using Tool = EditChartWindow::Tool;

// QTest's data columns store their values by meta-type, so the types used in addColumn and QFETCH
// are declared here. The macro specialises a Qt template and therefore has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Tool)
Q_DECLARE_METATYPE(Qt::MouseButton)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)
Q_DECLARE_METATYPE(Cell)

namespace {

// The palette whose chart the tests edit, counted from 1 as in the window title's "Palette 7/16".
constexpr int Edited = 7;

// Sends the context menu event straight to the middle of the widget. sendEvent returns after the
// event is handled, so the popup can be looked up at once; the result is null if none is open or
// if it is not a QMenu.
QMenu* rightClick(QWidget* target) {
    const QPoint inside(target->width() / 2, target->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, target->mapToGlobal(inside));
    QCoreApplication::sendEvent(target, &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The text has to match in full, including the & of the mnemonic and the trailing dots. A null
// menu counts as an empty one, so a caller needs to check only the action.
QAction* itemNamed(QMenu* menu, const QString& text) {
    for (QAction* action : menu != nullptr ? menu->actions() : QList<QAction*>()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

QPoint centre(const ChartGridView& grid, Cell cell) {
    return grid.CellRect(cell).center();
}

int countOf(const chart::ChartDocument& document, int number) {
    return static_cast<int>(std::ranges::count(document.numbers, number));
}

} // namespace

// Each test starts from the state init() builds: a main window with a fresh mapping, the editor
// opened on palette 7 from the preview's menu, the known pattern in the chart and an empty undo
// stack. Expected counts and step numbers in the tests rely on that pattern and that empty stack.
class EditChartWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<frmMain> main_;
    // The pointer clears itself when the window is destroyed, so a test may delete the editor and
    // cleanup() then deletes null, which does nothing.
    QPointer<EditChartWindow> editor_;

    // Goes through main_, so neither this nor chart() may be called once a test has reset main_.
    job::JobSession& session() { return main_->Session(); }
    const chart::ChartDocument& chart() { return session().Current().Chart(Edited); }

    // The chart as a known pattern: columns 1..16 colour 1, 17..32 colour 2, and colour 3
    // down column 8 from row 1 to row 31. It is made with no history behind it.
    void knownChart() {
        std::vector<std::pair<int, int>> cells;
        for (int i = 0; i < chart::GridCells; ++i) {
            const Cell cell = Cell::At(i);
            // The wall is tested first because column 8 would otherwise be taken as part of the
            // left half.
            cells.emplace_back(i, cell.column == 8 && cell.row <= 31 ? 3
                                  : cell.column <= 16                ? 1
                                                                     : 2);
        }
        session().Do(std::make_unique<job::CellsCommand>(
            Edited, job::CellChanges(*session().Current().Charts(), Edited, cells), "Pattern"));
        // The pattern stays in the chart as an edit, but its step is dropped, so the tests count
        // their own steps from 0.
        session().UndoStack().clear();
    }

    // Presses, moves once and releases. The single jump gives the window no positions in between,
    // so the cells between the two ends have to be filled in by the stroke itself. With both ends
    // the same it acts as a click.
    void drag(Cell from, Cell to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ChartGridView& grid = editor_->Grid();
        QTest::mousePress(&grid, Qt::LeftButton, modifiers, centre(grid, from));
        QTest::mouseMove(&grid, centre(grid, to));
        QTest::mouseRelease(&grid, Qt::LeftButton, modifiers, centre(grid, to));
    }

private slots:
    // The order matters. Mapping comes first because it makes the charts to edit, and the pattern
    // comes last because a mapping would replace it. As the editor is open by then, its grid also
    // has to follow the pattern in.
    void init() {
        main_ = testing::ShownMainWindow();
        // Answers yes to any question, so a mapping goes ahead without waiting for a user. The
        // test about the question installs its own handler instead.
        main_->Owner().on_question = [](const QString&) { return true; };
        main_->cmdClosest_Click();
        QMenu* menu = rightClick(main_->picTureD(Edited));
        QAction* edit = itemNamed(menu, QStringLiteral("&Edit Chart..."));
        QVERIFY(edit != nullptr);
        QCOMPARE(edit->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
        edit->trigger();
        // Triggering the action from code does not close the popup, and an open popup would take
        // the mouse and key events that follow.
        menu->close();
        editor_ = EditChartWindow::Existing(session(), Edited);
        QVERIFY(editor_ != nullptr);
        QVERIFY(editor_->windowTitle().startsWith(QStringLiteral("Edit Chart")));
        QVERIFY(editor_->windowTitle().contains(QStringLiteral("Palette 7/16")));
        QVERIFY(!editor_->isModal());
        // Shortcuts and keyboard focus belong to the active window, so the tests wait for the
        // activation here.
        QVERIFY(QTest::qWaitForWindowActive(editor_.data()));
        knownChart();
    }

    // Closes the editor and the Design View before the main window goes, so that no window is left
    // over for the next test or data row.
    void cleanup() {
        delete editor_.data();
        testing::CloseDesignView();
        main_.reset();
    }

    // QTest pairs this with eachToolIsOneStep by its name and runs that test once per row, with
    // init() and cleanup() around each row.
    void eachToolIsOneStep_data() {
        QTest::addColumn<Tool>("tool");
        QTest::addColumn<Cell>("from");
        QTest::addColumn<Cell>("to");
        QTest::addColumn<int>("colour");
        QTest::addColumn<int>("painted");
        QTest::addColumn<QString>("step");
        // Colour 4 is not in the pattern: every cell of it afterwards is the stroke's.
        QTest::newRow("pencil click")
            << Tool::Pencil << Cell{3, 3} << Cell{3, 3} << 4 << 1 << "Pencil";
        // From row 2 to 5 is 3 steps and from column 2 to 12 is 10, one side step per cell, plus
        // the starting cell: 14.
        QTest::newRow("pencil drag")
            << Tool::Pencil << Cell{2, 2} << Cell{5, 12} << 4 << 14 << "Pencil";
        // The fill starts left of the wall and reaches columns 9..16 through row 32, where the
        // wall ends: 512 - 31 = 481 cells.
        QTest::newRow("fill") << Tool::Fill << Cell{10, 3} << Cell{10, 3} << 4 << 16 * 32 - 31
                              << "Fill";
        QTest::newRow("replace") << Tool::Replace << Cell{1, 20} << Cell{1, 20} << 4 << 16 * 32
                                 << "Replace Colour";
        // Dragged from the bottom right corner to the top left: 4 rows by 3 columns make 12 cells.
        QTest::newRow("rectangle")
            << Tool::Rectangle << Cell{4, 3} << Cell{1, 1} << 4 << 12 << "Rectangle";
    }

    void eachToolIsOneStep() {
        QFETCH(Tool, tool);
        QFETCH(Cell, from);
        QFETCH(Cell, to);
        QFETCH(int, colour);
        QFETCH(int, painted);
        QFETCH(QString, step);
        // A copy, not a reference, because chart() refers to the live document, which the stroke
        // is about to change.
        const std::array<int, chart::GridCells> before = chart().numbers;
        editor_->SetTool(tool);
        editor_->SetCurrentColour(colour);
        drag(from, to);
        QCOMPARE(countOf(chart(), colour), painted);
        QCOMPARE(editor_->Grid().Numbers(), chart().numbers);
        // A whole drag is one step however many cells it paints, and that single undo has to
        // restore all of them.
        QCOMPARE(session().UndoStack().count(), 1);
        QCOMPARE(session().UndoStack().undoText(), step);
        // The figures count from index 0 for colour 1, so colour 4 is at index 3.
        QCOMPARE(editor_->Figures().counts[static_cast<std::size_t>(colour - 1)], painted);
        session().UndoStack().undo();
        QVERIFY(chart().numbers == before);
        QCOMPARE(editor_->Grid().Numbers(), before);
    }

    void pickTakesACellsColourWithoutAStep_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("right-click") << Qt::RightButton << Qt::KeyboardModifiers(Qt::NoModifier);
        QTest::newRow("Alt+click") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::AltModifier);
    }

    // Cell {6, 8} is on the wall, so the pick has to give colour 3. Starting from colour 9 shows
    // that the click made the change, and the colour list's row counts from 0, so colour 3 is row
    // 2.
    void pickTakesACellsColourWithoutAStep() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        editor_->SetCurrentColour(9);
        ChartGridView& grid = editor_->Grid();
        QTest::mouseClick(&grid, button, modifiers, centre(grid, {6, 8}));
        QCOMPARE(editor_->CurrentColour(), 3);
        QCOMPARE(editor_->Colours().currentRow(), 2);
        QCOMPARE(session().UndoStack().count(), 0);
    }

    void aPaintOutsideTheGridDoesNothing() {
        ChartGridView& grid = editor_->Grid();
        const QRect first = grid.CellRect({1, 1});
        // Three pixels up and left of the first cell's corner, which is just off the grid.
        QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, first.topLeft() - QPoint(3, 3));
        QCOMPARE(session().UndoStack().count(), 0);
    }

    void anEditReachesTheDesignViewThePreviewAndTheSavedPdf() {
        main_->picTureD_Click(Edited);
        frmTemplate* design = frmTemplate::Existing();
        QVERIFY(design != nullptr);
        editor_->SetCurrentColour(4);
        drag({2, 20}, {2, 22});
        // The Design View's cell labels are numbered from 1, row by row.
        for (int column = 20; column <= 22; ++column) {
            // Cell {2, 20} has index 32 + 19 = 51, so its label is number 52.
            QCOMPARE(design->Label(templates::LabelId::Cell(Cell{2, column}.Index() + 1)).caption,
                     QStringLiteral("4"));
        }
        QVERIFY(design->Commands().Document()->numbers == chart().numbers);
        const RGBValue four = main_->PaletteColors(Edited, 4);
        // The preview's pixels count from 0.
        QCOMPARE(main_->picTureD(Edited)->GetPixel(19, 1), four);
        QCOMPARE(main_->picTureD(Edited)->GetPixel(21, 1), four);
        // Pixel 22 is column 23, the first one past the stroke, so the edit must not have reached
        // it.
        QVERIFY(main_->picTureD(Edited)->GetPixel(22, 1) != four);

        // QSKIP leaves the test at this point, so the checks that need no outside program come
        // first.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            QSKIP("pdftotext (poppler-utils) is not installed; the PDF's text is not read back.");
        }
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("edited.pdf"));
        QVERIFY(design->Commands().SaveChartTo(pdf));
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        // With -layout the text comes padded with spaces and line breaks; simplified() turns each
        // run of white space into one space, so that the phrases can be found.
        const QString words = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        // The copy plan names the three cells of colour 4 where they are.
        const auto step = std::ranges::find(chart().plan.steps, 4, &chart::CopyStep::number);
        QVERIFY(step != chart().plan.steps.end());
        QCOMPARE(step->count, 3);
        QVERIFY2(words.contains(QString::fromStdString(step->Heading())), qPrintable(words));
        QVERIFY(words.contains(QStringLiteral("row 2: 20-22")));
    }

    void theKeyboardMovesPaintsAndChoosesColours() {
        ChartGridView& grid = editor_->Grid();
        grid.setFocus();
        editor_->SetCurrentColour(4);
        QTest::keyClick(&grid, Qt::Key_Right);
        QTest::keyClick(&grid, Qt::Key_Right);
        QTest::keyClick(&grid, Qt::Key_Down);
        // Two steps right and one down from {1, 1}.
        QCOMPARE(grid.CursorCell(), (Cell{2, 3}));
        QTest::keyClick(&grid, Qt::Key_BracketRight);
        QCOMPARE(editor_->CurrentColour(), 5);
        // The closing bracket went from colour 4 to 5; two opening brackets go down from there to
        // 3.
        QTest::keyClick(&grid, Qt::Key_BracketLeft);
        QTest::keyClick(&grid, Qt::Key_BracketLeft);
        QCOMPARE(editor_->CurrentColour(), 3);
        QTest::keyClick(&grid, Qt::Key_Space);
        // The cell was colour 1 in the pattern, so painting it with 3 is a real change and makes
        // the one step expected next.
        QCOMPARE(chart().NumberAt(2, 3), 3);
        QCOMPARE(session().UndoStack().count(), 1);
        // The cursor stays inside the grid.
        for (int i = 0; i < 40; ++i) {
            // 40 presses are more than the grid's 32 rows, so the cursor has to stop at row 1, and
            // it keeps its column.
            QTest::keyClick(&grid, Qt::Key_Up);
        }
        QCOMPARE(grid.CursorCell(), (Cell{1, 3}));
    }

    void aClickOnAColourChoosesIt() {
        QListWidget& colours = editor_->Colours();
        // Item 5 is colour 6, as the rows count from 0. A list view takes its mouse events on the
        // viewport, and the item's rectangle is in the viewport's coordinates too.
        QTest::mouseClick(colours.viewport(), Qt::LeftButton, Qt::NoModifier,
                          colours.visualItemRect(colours.item(5)).center());
        QCOMPARE(editor_->CurrentColour(), 6);
        // Colour 1 has 512 - 31 = 481 cells in the pattern. The check is repeated for a while, so
        // it passes as well if the text is brought up to date a little later.
        QTRY_VERIFY(colours.item(0)->text().contains(QStringLiteral("%1 cells").arg(16 * 32 - 31)));
    }

    void screenReadersReadTheGridAndTheColours() {
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&editor_->Grid());
        QVERIFY(table != nullptr);
        QCOMPARE(table->role(), QAccessible::Table);
        QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Chart"));
        QAccessibleTableInterface* cells = table->tableInterface();
        QVERIFY(cells != nullptr);
        QCOMPARE(cells->rowCount(), 32);
        QCOMPARE(cells->columnCount(), 32);
        struct Expected {
            int row, column;
            const char* name;
        };
        // The accessible table counts rows and columns from 0, while the names count from 1. Row
        // 4, column 7 is therefore read as "row 5, column 8", a cell of the wall, and is child 4 *
        // 32 + 7 = 135.
        for (const Expected& e : {Expected{0, 0, "row 1, column 1: colour 1"},
                                  Expected{4, 7, "row 5, column 8: colour 3"},
                                  Expected{31, 31, "row 32, column 32: colour 2"}}) {
            QAccessibleInterface* cell = cells->cellAt(e.row, e.column);
            QVERIFY(cell != nullptr);
            QCOMPARE(cell->role(), QAccessible::Cell);
            QCOMPARE(cell->text(QAccessible::Name), QString::fromLatin1(e.name));
            QVERIFY(cell->text(QAccessible::Description).startsWith(QStringLiteral("red ")));
            QCOMPARE(table->indexOfChild(cell), e.row * 32 + e.column);
        }
        // An edit is what the cell reads next.
        editor_->SetCurrentColour(12);
        drag({1, 1}, {1, 1});
        // The cell is asked for again after the stroke, through the same table interface as
        // before.
        QCOMPARE(cells->cellAt(0, 0)->text(QAccessible::Name),
                 QStringLiteral("row 1, column 1: colour 12"));

        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&editor_->Colours());
        QVERIFY(list != nullptr);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), 15);
        for (int k = 1; k <= 15; ++k) {
            QAccessibleInterface* item = list->child(k - 1);
            QCOMPARE(item->text(QAccessible::Name), QStringLiteral("colour %1").arg(k));
            QVERIFY(item->text(QAccessible::Description).startsWith(QStringLiteral("red ")));
        }
    }

    void theSourceCanLieOverTheChart() {
        ChartGridView& grid = editor_->Grid();
        const Cell cell{20, 20};
        // A corner of the cell, clear of its number.
        const QPoint corner = grid.CellRect(cell).topLeft() + QPoint(3, 3);
        // Renders the grid afresh at each call. The image is in device pixels, so the corner is
        // scaled by the pixel ratio to hit the same spot on a high-density screen.
        const auto shown = [&] {
            return grid.grab().toImage().pixelColor(corner * grid.devicePixelRatio());
        };
        const QColor own = platform::ToQColor(chart().ColorOf(chart().NumberAt(20, 20)));
        QCOMPARE(shown(), own);
        const QColor pixel = platform::ToQColor(
            session().Current().Mapping()->source[static_cast<std::size_t>(cell.Index())]);
        // Were the source pixel the same as the chart's colour, the overlay would not show and the
        // checks after it would mean nothing.
        QVERIFY(pixel != own);
        editor_->OverlayAction()->trigger();
        QVERIFY(shown() != own);
        // Mostly the source's pixel.
        QVERIFY(std::abs(shown().red() - pixel.red()) <= std::abs(own.red() - pixel.red()));
        // The same action switches the overlay off again and brings back the chart's own colour
        // exactly.
        editor_->OverlayAction()->trigger();
        QCOMPARE(shown(), own);
    }

    void theQuestionComesOnlyOverEdits() {
        QStringList asked;
        bool answer = false;
        // Replaces init()'s handler with one that notes each question and gives whatever answer is
        // set at that moment, so the test can switch from no to yes between two mappings.
        main_->Owner().on_question = [&](const QString& text) {
            asked << text;
            return answer;
        };
        // The pattern is an edit already; undo the mapping's edits back to none.
        session().Do(std::make_unique<job::MappingCommand>(session().Current(),
                                                           session().Current().Mapping()));
        QVERIFY(session().Current().EditedPalettes().empty());
        main_->cmdClosest_Click();
        QVERIFY(asked.isEmpty());

        editor_->SetCurrentColour(4);
        drag({1, 1}, {1, 1});
        const std::array<int, chart::GridCells> edited = chart().numbers;
        // The answer is still no, so the question is asked but the edited chart has to stay
        // exactly as it was.
        main_->cmdClosest_Click();
        QCOMPARE(asked,
                 QStringList{QStringLiteral("Mapping again replaces your edits of palette 7.")});
        QVERIFY(chart().numbers == edited);
        answer = true;
        main_->cmdClosest_Click();
        // Two questions in all, one for the refused mapping and one for the accepted one; the
        // first mapping, with no edits to lose, added none.
        QCOMPARE(asked.size(), 2);
        QVERIFY(!session().Current().HasEdits(Edited));
        // The editor follows the new mapping's chart.
        QCOMPARE(editor_->Grid().Numbers(), chart().numbers);
    }

    void oneWindowPerPaletteFromEveryMenu() {
        main_->picTureD_Click(Edited);
        frmTemplate* design = frmTemplate::Existing();
        QVERIFY(design != nullptr);
        QAction* edit = design->Commands().EditAction();
        QVERIFY(design->Commands().Menu()->actions().contains(edit));
        QCOMPARE(edit->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
        // The editor for this palette is already open, so the command has to lead to that same
        // window and not to a second one.
        edit->trigger();
        QCOMPARE(EditChartWindow::Existing(session(), Edited), editor_.data());

        main_->picTureD_Click(3);
        // The same Design View now shows palette 3, so the same command opens an editor for that
        // palette.
        design->Commands().EditAction()->trigger();
        EditChartWindow* other = EditChartWindow::Existing(session(), 3);
        QVERIFY(other != nullptr);
        QVERIFY(other != editor_.data());
        // cleanup() deletes just the window in editor_, so the extra editors are deleted here.
        delete other;

        // Ctrl+E on a preview with the focus.
        main_->activateWindow();
        // A widget has the keyboard focus only while its window is active, so the wait comes
        // before setFocus and the key press.
        QVERIFY(QTest::qWaitForWindowActive(main_.get()));
        main_->picTureD(5)->setFocus();
        QVERIFY(main_->picTureD(5)->hasFocus());
        QTest::keyClick(main_->picTureD(5), Qt::Key_E, Qt::ControlModifier);
        EditChartWindow* fifth = EditChartWindow::Existing(session(), 5);
        QVERIFY(fifth != nullptr);
        delete fifth;
    }

    void theWindowWorksOnAfterTheMainWindowHasClosed() {
        // Taken before the main window is deleted, since session() needs main_. The editor works
        // on the same session, and this pointer lets the test read the chart afterwards.
        const std::shared_ptr<job::JobSession> shared = main_->SharedSession();
        main_.reset();
        editor_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor_.data()));
        editor_->SetCurrentColour(4);
        drag({1, 1}, {1, 3});
        QCOMPARE(countOf(shared->Current().Chart(Edited), 4), 3);
        // One Ctrl+Z takes back the whole three-cell stroke. The pattern from init() has no step
        // on the stack, so it stays, and the job still has edits when the editor is gone.
        QTest::keyClick(editor_.data(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(countOf(shared->Current().Chart(Edited), 4), 0);
        delete editor_.data();
        // Closing the editor loses nothing: the edits are the job's.
        QVERIFY(shared->Current().HasEdits(Edited));
    }

    void zoomKeepsTheGridSquare() {
        editor_->resize(900, 700);
        // Lets the resize and the layout take effect first, so that the side read next is the one
        // fitted to the new size.
        QCoreApplication::processEvents();
        ChartGridView& grid = editor_->Grid();
        const int fitted = grid.CellSide();
        QTest::keyClick(editor_.data(), Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(grid.CellSide() > fitted);
        // The first Ctrl+Minus takes back the zoom in, and the second goes below the fitted size.
        QTest::keyClick(editor_.data(), Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(editor_.data(), Qt::Key_Minus, Qt::ControlModifier);
        QVERIFY(grid.CellSide() < fitted);
        QTest::keyClick(editor_.data(), Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(grid.CellSide(), fitted);
        // Ctrl+wheel zooms; the wheel alone is the scroll area's.
        const QPointF inside = grid.rect().center();
        // An angle of 120 is one notch of an ordinary wheel, turned away from the user. The event
        // is built by hand so that it carries the Ctrl modifier.
        QWheelEvent wheel(inside, grid.mapToGlobal(inside), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&grid, &wheel);
        QVERIFY(grid.CellSide() > fitted);
        QTest::keyClick(editor_.data(), Qt::Key_0, Qt::ControlModifier);
        // A cell's rectangle and the cell under its centre agree at every size.
        QCOMPARE(grid.CellAt(centre(grid, {17, 9})), (Cell{17, 9}));
    }
};

// Supplies main() with a QApplication and runs the private slots as tests. The .moc file is
// included after it because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(EditChartWindowTest)
#include "test_edit_chart_window.moc"
