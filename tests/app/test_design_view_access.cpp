// What a screen reader finds in the "Design View" once a preview has been charted: the
// chart as a table of 32 x 32 cells, the legend as a list and the caption.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "app/frmMain.h"
#include "platform/qt/PictureBox.h"
#include "template/TemplateAccessible.h"
#include "template/TemplateCommands.h"
#include "template/frmTemplate.h"
#include "tests/support/DesignView.h"

using namespace tessarine;

namespace {

// Takes the two steps that lead to a chart, in the order they need: a mapping first, then a left
// click on the preview of the given palette. Without a chart the run ends, because a reference
// cannot tell the caller that there is none.
frmTemplate& chartOf(frmMain& window, int palette) {
    QTest::mouseClick(window.cmdClosest, Qt::LeftButton);
    QTest::mouseClick(window.picTureD(palette), Qt::LeftButton);
    frmTemplate* chart = frmTemplate::Existing();
    if (chart == nullptr) {
        qFatal("no chart was built");
    }
    return *chart;
}

} // namespace

// Reads the Design View as a screen reader would, from the window's accessible interface down to
// its chart, legend and caption, and compares the answers with the main window's mapping and
// palettes. Most tests get their chart from chartOf(); the last one looks at a window without a
// chart. The interfaces belong to one Design View and lose their meaning once it is closed.
class DesignViewAccessTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each data row too, so the numbered and the unnumbered chart are each built in a
    // new window. The test's own main window has already been destroyed by then.
    void cleanup() { testing::CloseDesignView(); }

    void theWindowHasAChartALegendAndACaption_data() {
        QTest::addColumn<bool>("numbers");
        QTest::newRow("numbered") << true;
        QTest::newRow("without numbers") << false;
    }

    void theWindowHasAChartALegendAndACaption() {
        QFETCH(bool, numbers);
        constexpr int Palette = 5;
        frmMain window;
        window.show();
        // Set before the chart is built, so that the choice is in force when the cells get their
        // captions.
        window.chkNumbers->setChecked(numbers);
        frmTemplate& chart = chartOf(window, Palette);

        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&chart);
        QVERIFY(view != nullptr);
        QCOMPARE(view->role(), QAccessible::Window);
        QCOMPARE(view->text(QAccessible::Name), QStringLiteral("Design View"));
        QCOMPARE(view->childCount(), 3);

        QAccessibleInterface* table = view->child(TemplateAccessible::Chart);
        QCOMPARE(table->role(), QAccessible::Table);
        QCOMPARE(table->parent(), view);
        // The chart is the first child, a position that a later test uses by its bare number.
        QCOMPARE(view->indexOfChild(table), 0);
        QAccessibleTableInterface* cells = table->tableInterface();
        QVERIFY(cells != nullptr);
        QCOMPARE(cells->rowCount(), 32);
        QCOMPARE(cells->columnCount(), 32);
        QCOMPARE(table->childCount(), 1024);
        for (int row = 1; row <= 32; ++row) {
            for (int column = 1; column <= 32; ++column) {
                // The table interface counts from 0, while the mapping and the spoken name count
                // from 1. Row 1, column 1 of the name is cellAt(0, 0).
                QAccessibleInterface* cell = cells->cellAt(row - 1, column - 1);
                QVERIFY(cell != nullptr);
                QCOMPARE(cell->role(), QAccessible::Cell);
                const int choice = (*window.ColorChoice)(Palette, column, row);
                const QString prefix =
                    QStringLiteral("row %1, column %2: colour ").arg(row).arg(column);
                const QString name = cell->text(QAccessible::Name);
                QVERIFY2(name.startsWith(prefix), qPrintable(name));
                // Without numbers the colour is found through the legend, where two equal
                // colours of a palette could trade numbers; the colour itself must match.
                const int named = name.mid(prefix.size()).toInt();
                if (numbers) {
                    QCOMPARE(named, choice);
                } else {
                    QCOMPARE(window.PaletteColors(Palette, named),
                             window.PaletteColors(Palette, choice));
                }
                QAccessibleTableCellInterface* place = cell->tableCellInterface();
                QVERIFY(place != nullptr);
                QCOMPARE(place->rowIndex(), row - 1);
                QCOMPARE(place->columnIndex(), column - 1);
                QCOMPARE(place->table(), table);
                // A child's index runs along the rows from 0: row 2, column 3 is 32 + 2 = 34, and
                // the last cell is 1023.
                QCOMPARE(table->indexOfChild(cell), (row - 1) * 32 + column - 1);
            }
        }
        // A cell's rectangle is the cell's place on the screen.
        const TemplateLabel& first = chart.Label(chart::LabelId::Cell(1));
        // Accessible rectangles are in screen coordinates, the label's position is in the
        // window's. Mapping the corner to the screen makes the two comparable.
        QCOMPARE(cells->cellAt(0, 0)->rect().topLeft(),
                 chart.mapToGlobal(QPointF(first.left, first.top).toPoint()));

        QAccessibleInterface* legend = view->child(TemplateAccessible::Legend);
        QCOMPARE(legend->role(), QAccessible::List);
        QCOMPARE(legend->childCount(), 15);
        // Colours are numbered from 1 but children from 0, so colour 15 is child 14.
        for (int k = 1; k <= 15; ++k) {
            QAccessibleInterface* entry = legend->child(k - 1);
            QCOMPARE(entry->role(), QAccessible::ListItem);
            QCOMPARE(entry->text(QAccessible::Name), QStringLiteral("colour %1").arg(k));
            // The palette value holds red in its lowest byte, then green, then blue. 0xFF8040 is
            // read as red 64, green 128, blue 255, which is the order the description speaks them
            // in.
            const QColor colour(qRgb(window.PaletteColors(Palette, k) & 0xFF,
                                     (window.PaletteColors(Palette, k) >> 8) & 0xFF,
                                     (window.PaletteColors(Palette, k) >> 16) & 0xFF));
            QCOMPARE(entry->text(QAccessible::Description),
                     QStringLiteral("red %1, green %2, blue %3")
                         .arg(colour.red())
                         .arg(colour.green())
                         .arg(colour.blue()));
            QCOMPARE(entry->parent(), legend);
        }

        QAccessibleInterface* caption = view->child(TemplateAccessible::Caption);
        QCOMPARE(caption->role(), QAccessible::StaticText);
        QCOMPARE(caption->text(QAccessible::Name), QStringLiteral("Palette 5/16"));
        // The table must name the very same interface as its caption, so that the two are linked
        // for a screen reader and not merely alike in text.
        QCOMPARE(cells->caption(), caption);

        // A point on a cell finds that cell.
        const QPoint middle = cells->cellAt(3, 7)->rect().center();
        QCOMPARE(view->childAt(middle.x(), middle.y()), cells->cellAt(3, 7));
    }

    // The Design View takes the focus, with a cursor on one cell of its chart that the
    // arrow keys move; that cell has the focus for a screen reader and reads on its own.
    // The cursor shows only once a key has moved it.
    void theChartIsReadCellByCellFromTheKeyboard() {
        frmMain window;
        window.show();
        frmTemplate& chart = chartOf(window, 5);
        // Keyboard focus goes only to a widget in the active window, so the test waits for
        // activation and then for the focus before it sends a key.
        chart.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&chart));
        QTRY_COMPARE(QApplication::focusWidget(), &chart);
        // Taken before the first key, while the cursor is not yet drawn, as the picture to compare
        // with at the end.
        const QImage untouched = chart.grab().toImage();
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&chart);
        QAccessibleTableInterface* cells = view->child(TemplateAccessible::Chart)->tableInterface();
        // Row and column are where the cursor must stand after the key, counted from 0.
        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int row;
            int column;
        };
        // The steps build on each other, so their order matters. Repeated keys test the edges: the
        // second Left stays at row 1, column 0 instead of wrapping to the row above, and Down in
        // the last row stays there. End and Home move within the row; with Ctrl they go to the
        // last and the first cell of the chart.
        const Step steps[] = {
            {Qt::Key_Right, {}, 0, 1},
            {Qt::Key_Down, {}, 1, 1},
            {Qt::Key_Left, {}, 1, 0},
            {Qt::Key_Left, {}, 1, 0},
            {Qt::Key_Up, {}, 0, 0},
            {Qt::Key_Up, {}, 0, 0},
            {Qt::Key_End, {}, 0, 31},
            {Qt::Key_End, Qt::ControlModifier, 31, 31},
            {Qt::Key_Down, {}, 31, 31},
            {Qt::Key_Home, {}, 31, 0},
            {Qt::Key_Home, Qt::ControlModifier, 0, 0},
        };
        for (const Step& step : steps) {
            QTest::keyClick(&chart, step.key, step.modifiers);
            // CursorCell() counts from 0 along the rows: End in the first row gives 31, Ctrl+End
            // gives 31 * 32 + 31 = 1023. LabelId::Cell counts from 1.
            QCOMPARE(chart.CursorCell(), step.row * 32 + step.column);
            QAccessibleInterface* focused = view->focusChild();
            QCOMPARE(focused, cells->cellAt(step.row, step.column));
            QVERIFY(focused->state().focusable && focused->state().focused);
            const QString name = focused->text(QAccessible::Name);
            QVERIFY2(name.startsWith(QStringLiteral("row %1, column %2: colour ")
                                         .arg(step.row + 1)
                                         .arg(step.column + 1)),
                     qPrintable(name));
            // A neighbour must not claim the focus as well. The remainder keeps the column in
            // range: next to column 31 the test looks at column 0.
            QAccessibleInterface* other = cells->cellAt(step.row, (step.column + 1) % 32);
            QVERIFY(!other->state().focused);
        }
        // Only the cell under the cursor looks different.
        const QImage moved = chart.grab().toImage();
        QVERIFY(moved != untouched);
        const TemplateLabel& first = chart.Label(templates::LabelId::Cell(1));
        // The rectangle is widened to whole pixels and then by 2 on each side, leaving room for a
        // cursor frame drawn just outside the cell.
        const QRect around = QRectF(first.left, first.top, first.width, first.height)
                                 .toAlignedRect()
                                 .adjusted(-2, -2, 2, 2);
        for (int y = 0; y < moved.height(); ++y) {
            for (int x = 0; x < moved.width(); ++x) {
                if (!around.contains(x, y) && moved.pixel(x, y) != untouched.pixel(x, y)) {
                    QFAIL(qPrintable(QStringLiteral("changed at %1, %2").arg(x).arg(y)));
                }
            }
        }
    }

    // The Menu key opens the window's menu every time, also after one of its commands was
    // chosen: the window keeps the focus, where the key is sent.
    void theMenuKeyOpensTheMenuEveryTime() {
        frmMain window;
        window.show();
        frmTemplate& chart = chartOf(window, 5);
        chart.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&chart));
        QMenu* menu = chart.Commands().Menu();
        // Three rounds, because the first could pass even if choosing a command took the focus
        // away; only the next press of the key would show it.
        for (int round = 0; round < 3; ++round) {
            QTRY_COMPARE(QApplication::focusWidget(), &chart);
            QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                  chart.mapToGlobal(QPoint(5, 5)));
            // The event goes to the native window's handle, not to the widget, so Qt passes it on
            // by its own rules to the widget with the focus. Sent to the chart directly, it would
            // arrive even if the focus had been lost.
            QCoreApplication::sendEvent(chart.windowHandle(), &key);
            QTRY_VERIFY(menu->isVisible());
            // Return triggers the active entry and closes the menu, which is the way a keyboard
            // user leaves it. The command itself is not checked.
            menu->setActiveAction(chart.Commands().MarkCopiedAction());
            QTest::keyClick(menu, Qt::Key_Return);
            QTRY_VERIFY(!menu->isVisible());
        }
    }

    void aRebuildIsReadAfresh() {
        frmMain window;
        window.show();
        frmTemplate& chart = chartOf(window, 2);
        // The same interface is kept across the rebuild. It has to read the caption from the
        // window each time it is asked, as a copy made earlier would still say palette 2.
        QAccessibleInterface* caption =
            QAccessible::queryAccessibleInterface(&chart)->child(TemplateAccessible::Caption);
        QCOMPARE(caption->text(QAccessible::Name), QStringLiteral("Palette 2/16"));
        QTest::mouseClick(window.picTureD(11), Qt::LeftButton);
        QCOMPARE(frmTemplate::Existing(), &chart);
        QCOMPARE(caption->text(QAccessible::Name), QStringLiteral("Palette 11/16"));
    }

    void aClosedWindowTakesItsPartsAlong() {
        frmMain window;
        window.show();
        frmTemplate& chart = chartOf(window, 1);
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&chart);
        // Ids are kept instead of pointers, because looking up the id of a deleted interface gives
        // null, while a kept pointer would dangle.
        const QAccessible::Id tableId = QAccessible::uniqueId(view->child(0));
        const QAccessible::Id cellId =
            QAccessible::uniqueId(view->child(0)->tableInterface()->cellAt(31, 31));
        // Shows that the id is known while the window is open; otherwise the null expected after
        // closing would prove nothing.
        QVERIFY(QAccessible::accessibleInterface(cellId) != nullptr);
        testing::CloseDesignView();
        QCOMPARE(frmTemplate::Existing(), nullptr);
        QCOMPARE(QAccessible::accessibleInterface(tableId), nullptr);
        QCOMPARE(QAccessible::accessibleInterface(cellId), nullptr);
    }

    void aFreshWindowHasAnEmptyTable() {
        // Gets a Design View without any chart having been built, so the parts must exist and be
        // empty instead of missing.
        frmTemplate& fresh = frmTemplate::HideInstance();
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&fresh);
        QCOMPARE(view->child(TemplateAccessible::Chart)->tableInterface()->rowCount(), 0);
        QCOMPARE(view->child(TemplateAccessible::Chart)->childCount(), 0);
        QCOMPARE(view->child(TemplateAccessible::Legend)->childCount(), 0);
        // Even the first cell lies outside a table without rows, and the answer has to be null.
        QCOMPARE(view->child(TemplateAccessible::Chart)->tableInterface()->cellAt(0, 0), nullptr);
        fresh.close();
        // Delivers the pending deletion at once, so that the window does not linger into whatever
        // runs next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(DesignViewAccessTest)
#include "test_design_view_access.moc"
