// The main window and the Design View as views of one job: every mapping, load and edit is
// a step that undo and redo take back and make again exactly, and every window that shows
// a chart reads the job's one document of it.
#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/JobOwner.h"
#include "app/frmMain.h"
#include "job/JobCommands.h"
#include "palette/Mappings.h"
#include "platform/RandomGenerator.h"
#include "platform/qt/PictureBox.h"
#include "template/frmTemplate.h"
#include "tests/support/DesignView.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/ShownMainWindow.h"

using namespace tessarine;

namespace {

// What the main window shows of a job.
struct Shown {
    // Index 0 is the source picture and 1 to PaletteCount are the previews of the palettes.
    std::vector<QImage> boxes;
    QString sentence;
    std::optional<palette::ColorChoiceTable> choices;
    std::optional<palette::PaletteErrorList> errors;
    std::string mappingName;
    QString sourceFile;

    // Compares member by member, the images by their pixels. A single pixel or character that undo
    // fails to restore makes two states differ.
    bool operator==(const Shown&) const = default;
};

// Takes copies, so a snapshot stays as it was while the window goes on changing. The loop runs up
// to and including PaletteCount because index 0 is taken by the source.
Shown shown(const frmMain& window) {
    Shown state;
    for (int index = 0; index <= palette::PaletteCount; ++index) {
        state.boxes.push_back(window.picTureD(index)->Surface());
    }
    state.sentence = window.lblBest->text();
    state.choices = window.ColorChoice;
    state.errors = window.PaletteError;
    state.mappingName = window.MappingName;
    state.sourceFile = window.SourceFileName;
    return state;
}

QImage stripes(QColor first, QColor second) {
    QImage image(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Bands four pixels wide: columns 0 to 3 take the first colour, 4 to 7 the second,
            // which gives eight bands across the 32 columns.
            image.setPixelColor(x, y, (x / 4) % 2 == 0 ? first : second);
        }
    }
    return image;
}

// Finds an action by its object name and gives null when there is none. The callers use the result
// without checking it.
QAction* action(QWidget& window, const char* name) {
    return window.findChild<QAction*>(QString::fromLatin1(name));
}

// Sends the event to the middle of the widget and returns the menu it opened. This works only with
// a menu that opens without a loop of its own, since sendEvent must return while the menu is still
// up. Null means that no menu is open.
QMenu* rightClick(QWidget* target) {
    const QPoint inside(target->width() / 2, target->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, target->mapToGlobal(inside));
    QCoreApplication::sendEvent(target, &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

} // namespace

class JobViewsTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testing::CloseDesignView(); }

    // One table of every step a user can take in the main window: each is undone to the
    // state before it and redone to the state after it, exactly.
    void everyStepUndoesAndRedoesExactly_data() {
        // The row's text also steers the test, which compares it in full and by its parts, so a
        // new row needs matching branches there.
        QTest::addColumn<QString>("step");
        QTest::newRow("first closest") << "first closest";
        QTest::newRow("closest after speckle") << "closest after speckle";
        QTest::newRow("speckle after closest") << "speckle after closest";
        QTest::newRow("load picture") << "load picture";
        QTest::newRow("use this mapping") << "use this mapping";
        QTest::newRow("edit") << "edit";
    }
    void everyStepUndoesAndRedoesExactly() {
        QFETCH(QString, step);
        QTemporaryDir folder;
        const QString picture =
            testing::saved(folder, QStringLiteral("stripes.png"), stripes(Qt::red, Qt::blue));
        auto window = testing::ShownMainWindow();
        job::JobSession& session = window->Session();
        // Sets up the state before the step. "closest after speckle" starts from a speckle
        // mapping, "first closest" from an unmapped window, and the other rows from a closest
        // mapping.
        if (step == QLatin1String("closest after speckle")) {
            QTest::mouseClick(window->cmdClosestTwo, Qt::LeftButton);
        } else if (step != QLatin1String("first closest")) {
            QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        }
        const Shown before = shown(*window);

        // Two rows map with closest here. "speckle after closest" also contains the word, so it is
        // ruled out by how it starts.
        if (step.contains(QLatin1String("closest")) && !step.startsWith(QLatin1String("speckle"))) {
            QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        } else if (step.startsWith(QLatin1String("speckle"))) {
            QTest::mouseClick(window->cmdClosestTwo, Qt::LeftButton);
        } else if (step == QLatin1String("load picture")) {
            QVERIFY(window->LoadSourcePictureFile(picture));
        } else if (step == QLatin1String("use this mapping")) {
            const palette::MappingRequest request{.method = palette::Method::FloydSteinberg,
                                                  .metric = palette::Metric::Ciede2000};
            // The mapping is worked out here and handed over with its request, so the owner takes
            // a finished result. Box 0 supplies the source pixels.
            window->Owner().UseMapping(
                request,
                palette::MapPicture(window->PaletteColors,
                                    palette::ReadSourcePixels(*window->picTureD(0)), request));
        } else {
            // Cells count from 0 along rows of 32, so 33 is the second cell of the second row.
            // CellChanges is given the present table so that the command also knows the old
            // numbers.
            session.Do(std::make_unique<job::CellsCommand>(
                4, job::CellChanges(*window->ColorChoice, 4, {{0, 15}, {33, 14}}), "Pencil"));
        }
        const Shown after = shown(*window);
        // A step that changed nothing would pass all the checks below without testing anything.
        QVERIFY(!(after == before));

        // Neither undo nor redo draws from the program's generator.
        const std::uint64_t draws = platform::ProgramRandom().DrawsSinceSeed();
        // Undo and the first redo go through the keys. The job is then undone through its stack,
        // so that Ctrl+Y, the other key for redo, has something to make again.
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(shown(*window) == before);
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(shown(*window) == after);
        session.UndoStack().undo();
        QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(shown(*window) == after);
        // A redo that mapped afresh with random numbers would raise this count and could give
        // another picture, so the kept result has to be put back.
        QCOMPARE(platform::ProgramRandom().DrawsSinceSeed(), draws);
    }

    void undoingTheFirstMappingEmptiesThePreviewsAndTheSentence() {
        auto window = testing::ShownMainWindow();
        // The snapshot of the window before any mapping is what the undo must lead back to, with
        // no choices, errors or mapping name left over.
        const Shown fresh = shown(*window);
        QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        QVERIFY(window->ColorChoice.has_value());
        window->Session().UndoStack().undo();
        QVERIFY(shown(*window) == fresh);
        QVERIFY(window->lblBest->text().isEmpty());
        // And a click on a preview builds nothing, as before any mapping.
        QTest::mouseClick(window->picTureD(3), Qt::LeftButton);
        // The click finds no numbers to show, so no Design View may exist after it.
        QVERIFY(frmTemplate::Existing() == nullptr);
    }

    void aTextBoxKeepsCtrlZForItsOwnText() {
        auto window = testing::ShownMainWindow();
        QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        window->txtCellSide->setFocus();
        QTest::keyClicks(window->txtCellSide, QStringLiteral("5"));
        // The box held 12 and the typed digit goes to its end. The undo below must take back just
        // that digit.
        QCOMPARE(window->txtCellSide->text(), QStringLiteral("125"));
        QTest::keyClick(window->txtCellSide, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(window->txtCellSide->text(), QStringLiteral("12"));
        // The mapping is still there, so the key was used up by the text box and did not reach the
        // job's undo.
        QVERIFY(window->ColorChoice.has_value());
    }

    void theMenusOfferUndoAndRedoAtTheirTop() {
        auto window = testing::ShownMainWindow();
        QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        // The casts give the list one element type, since the preview and the sentence are
        // different widget classes.
        for (QWidget* target :
             {static_cast<QWidget*>(window->picTureD(5)), static_cast<QWidget*>(window->lblBest)}) {
            QMenu* menu = rightClick(target);
            QVERIFY(menu != nullptr);
            QVERIFY(menu->actions().size() >= 2);
            // Undo names the step it would take back. Redo stands alone because nothing has been
            // undone yet.
            QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Undo Closest Color"));
            QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("Redo"));
            // The menu is closed before the next target is tried, or the search for an open popup
            // could find this one again.
            menu->close();
        }
        QVERIFY(action(*window, "actionUndo")->isEnabled());
        QVERIFY(!action(*window, "actionRedo")->isEnabled());
    }

    // The Design View's cells and the document it saves are one: an edit reaches both, and
    // the preview, at once.
    void anEditReachesTheDesignViewItsDocumentAndThePreview() {
        auto window = testing::ShownMainWindow();
        QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        QTest::mouseClick(window->picTureD(7), Qt::LeftButton);
        frmTemplate* chart = frmTemplate::Existing();
        QVERIFY(chart != nullptr);
        // The table is read as palette, column, row: palette 7, column 3, row 2, all counted from
        // 1.
        const int before = (*window->ColorChoice)(7, 3, 2);
        const int after = before % 15 + 1;
        // The same cell counted from 0 along the rows: 1 * 32 + 2 = 34. Labels count from 1, so
        // its label below is cell + 1 = 35.
        const int cell = (2 - 1) * 32 + (3 - 1);
        window->Session().Do(std::make_unique<job::CellsCommand>(
            7, job::CellChanges(*window->ColorChoice, 7, {{cell, after}}), "Pencil"));

        const RGBValue colour = window->PaletteColors(7, after);
        const TemplateLabel& label = chart->Label(chart::LabelId::Cell(cell + 1));
        QCOMPARE(label.backColor, static_cast<std::uint32_t>(colour));
        QCOMPARE(label.caption, QString::number(after));
        // The document takes the row first and then the column, the reverse of the table above.
        QCOMPARE(chart->Commands().Document()->NumberAt(2, 3), after);
        // Pixels count from 0 as x and y, so column 3 of row 2 is at (2, 1).
        QCOMPARE(window->picTureD(7)->GetPixel(2, 1), colour);
        // RGBValue has red in its lowest byte, while Qt's pixel has blue there, so the outer bytes
        // change places: 0x112233 becomes 0x332211. The mask drops Qt's alpha byte, which RGBValue
        // lacks.
        QCOMPARE(chart->PictureSurface().pixel(2, 1) & 0xFFFFFFU,
                 static_cast<unsigned>(((colour & 0xFF) << 16) | (colour & 0xFF00) |
                                       ((colour >> 16) & 0xFF)));

        // Undone, all three go back.
        QTest::keyClick(chart, Qt::Key_Z, Qt::ControlModifier);
        // The key went to the Design View, not to the main window, yet the job's single undo stack
        // puts the label, the document and the preview back together.
        QCOMPARE(chart->Label(chart::LabelId::Cell(cell + 1)).caption, QString::number(before));
        QCOMPARE(chart->Commands().Document()->NumberAt(2, 3), before);
        QCOMPARE(window->picTureD(7)->GetPixel(2, 1), window->PaletteColors(7, before));
    }

    // A chart names the picture its numbers came from, not a picture loaded since.
    void aChartNamesThePictureItsNumbersCameFrom() {
        QTemporaryDir folder;
        const QString first =
            testing::saved(folder, QStringLiteral("first.png"), stripes(Qt::red, Qt::blue));
        const QString second =
            testing::saved(folder, QStringLiteral("second.png"), stripes(Qt::green, Qt::black));
        auto window = testing::ShownMainWindow();
        QVERIFY(window->LoadSourcePictureFile(first));
        QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        // The second picture is loaded after the mapping and no new mapping follows, so the
        // numbers still belong to the first.
        QVERIFY(window->LoadSourcePictureFile(second));
        QTest::mouseClick(window->picTureD(2), Qt::LeftButton);
        frmTemplate* chart = frmTemplate::Existing();
        QVERIFY(chart != nullptr);
        // The caption holds the file's name without its folder. The chart was opened after the
        // second load, so a name taken from the current source would read second.png.
        QCOMPARE(chart->Commands().Document()->caption.pictureName, std::string("first.png"));
    }
};

QTEST_MAIN(JobViewsTest)
#include "test_job_views.moc"
