/*
 * Runs the mosaic window inside a real main window and compares what it shows with the results of
 * the core fitting and mosaic functions on the same input. The usual path is openOn, which saves a
 * generated picture, loads it as the source and opens the mosaic window; a test then changes
 * settings or opens a tile and reads the window, the design view or the job session. The main
 * window is made anew before a test and dropped after it, while the temporary folder is shared by
 * the whole run. The design view is reached through a static lookup, so cleanup has to close it
 * before the main window goes.
 */
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "app/JobOwner.h"
#include "app/MosaicPreview.h"
#include "app/MosaicWindow.h"
#include "app/PictureSelector.h"
#include "app/frmMain.h"
#include "chart/Mosaic.h"
#include "editor/CopyModeWindow.h"
#include "editor/EditChartWindow.h"
#include "job/Job.h"
#include "job/JobCommands.h"
#include "picture/qt/PictureFit.h"
#include "platform/qt/PictureBox.h"
#include "template/TemplateCommands.h"
#include "template/frmTemplate.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/ShownMainWindow.h"

using namespace tessarine;
using namespace tessarine::testing;

namespace {

// A photo-like picture: smooth colours that differ everywhere, so any shift shows.
QImage photo(int width, int height) {
    // Red grows with x, green with y, and blue wraps round along the diagonals, so a tile cut one
    // pixel off gets other colours.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // In a 300 pixel wide picture, x = 150 gives red 127 by integer division. Blue jumps
            // back at x + y = 86, where 258 % 256 is 2.
            image.setPixel(x, y, qRgb((x * 255) / width, (y * 255) / height, ((x + y) * 3) % 256));
        }
    }
    return image;
}

// Right-clicks the source picture and clicks the command in its menu.
void useSourceMenu(frmMain& window, const QString& command) {
    // The watcher has to be in place before the event is sent, so that it is there when the menu
    // appears. It captures by reference, which holds because the function waits before returning.
    QObject scope;
    WhenShown<QMenu>(&scope, [&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            // Menu texts carry an ampersand for the shortcut letter. It is removed from a
            // temporary copy, so callers pass the visible text and the action keeps its own.
            if (action->text().remove(u'&') == command) {
                // A click at the centre of the item takes the user's path through the menu, where
                // trigger() would pass it by.
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                                  menu->actionGeometry(action).center());
                return;
            }
        }
        // Without a match the menu is closed, so no popup stays in the way and the caller's own
        // check reports the missing command.
        menu->close();
    });
    platform::PictureBox* box = window.picTureD(0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(box, &event);
    // Runs the event loop for a moment, so that work queued by the menu or its command is done
    // before the caller looks for the window.
    QTest::qWait(50);
}

// Copies the pixels row by row, so pixel (x, y) lands at y * width + x: in a 96 x 64 picture, (5,
// 2) is entry 197. The outer loop must stay the one over y.
picture::PixelGrid gridOf(const QImage& image) {
    picture::PixelGrid grid{image.width(), image.height(), {}};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            grid.pixels.push_back(image.pixel(x, y));
        }
    }
    return grid;
}

} // namespace

// Qt Test calls the private slots by itself: init and cleanup run around each test and each data
// row, and a slot ending in _data supplies the rows for the test of the same name.
class TestMosaicWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensFromTheSourcePictureMenu();
    void showsTheCoreMosaicOfTheFittedPicture_data();
    void showsTheCoreMosaicOfTheFittedPicture();
    void ruleChoosesAgainWithoutMapping();
    void newPalettesMakeTheMosaicAgain();
    void clickOnATileOpensItsChartInTheDesignView();
    void designViewOffersTheEditorForPalettesNotTiles();
    void tileMenuOffersTheChartTheEditorAndCopyMode();
    void keyboardMovesToATileAndOpensIt();
    void editChartAndCopyModeWorkOnATile_data();
    void editChartAndCopyModeWorkOnATile();
    void savesOnePdfOrAFilePerTile();
    void smallPictureIsEnlargedAndSaysSo();
    void aUsedMosaicIsPartOfTheJob();

private:
    // Returns null when the picture does not load, no mosaic window appears or it is not exposed
    // in time. Tests check the result with QVERIFY before using it, and they do not delete it.
    MosaicWindow* openOn(const QImage& picture);

    // Lives as long as the test object, so pictures named photo.png from different tests share one
    // path.
    QTemporaryDir folder_;
    std::unique_ptr<frmMain> main_;
};

// A failed check here makes Qt Test skip the test function, so no test body runs without its
// folder.
void TestMosaicWindow::init() {
    QVERIFY(folder_.isValid());
    main_ = ShownMainWindow();
}

// Runs after a failed test too. The design view is closed first, while the main window it was
// opened from still exists; left open, Existing() would hand it to the next test with an old tile
// in it.
void TestMosaicWindow::cleanup() {
    if (frmTemplate* chart = frmTemplate::Existing()) {
        chart->close();
    }
    main_.reset();
}

// Goes through the file loader and the main window's command, so the mosaic window gets its
// picture from the job as it does in use.
MosaicWindow* TestMosaicWindow::openOn(const QImage& picture) {
    const QString path = saved(folder_, QStringLiteral("photo.png"), picture);
    if (!main_->LoadSourcePictureFile(path)) {
        return nullptr;
    }
    main_->OpenMosaicWindow();
    // The cast gives null both for no window and for a window of another type, so one check covers
    // the two.
    auto* window = qobject_cast<MosaicWindow*>(main_->Owner().MosaicWindowShown());
    if (window != nullptr) {
        // Room for at least one screen pixel per cell of the largest design tested.
        window->resize(1100, 620);
        // Tests click at tile positions and read drawn pixels, which need a window that is on
        // screen with its final size.
        if (!QTest::qWaitForWindowExposed(window)) {
            return nullptr;
        }
    }
    return window;
}

void TestMosaicWindow::opensFromTheSourcePictureMenu() {
    QVERIFY(
        main_->LoadSourcePictureFile(saved(folder_, QStringLiteral("photo.png"), photo(300, 200))));
    useSourceMenu(*main_, QStringLiteral("Make a Mosaic..."));
    auto* window = qobject_cast<MosaicWindow*>(main_->Owner().MosaicWindowShown());
    QVERIFY(window != nullptr);
    QVERIFY(window->isVisible());
    // The [*] is Qt's marker for the place of the modified sign. windowTitle() returns it as it
    // was set, so it belongs in the expected text.
    QCOMPARE(window->windowTitle(), QStringLiteral("Make a Mosaic \u2013 Untitled[*]"));
    // Three by two to begin with, the rectangle of that shape, as large as the picture allows.
    QCOMPARE(window->Tiles(), (chart::MosaicSize{3, 2}));
    // 300 x 200 already has the shape 3 : 2, so the selection is the whole picture. The fitted
    // size follows from 32 cells a side: 3 * 32 = 96 and 2 * 32 = 64.
    QCOMPARE(window->Selection(), QRectF(0, 0, 300, 200));
    QCOMPARE(window->Fitted().size(), QSize(96, 64));
    QVERIFY(window->Note().isEmpty());
    QVERIFY(window->lblNote->isHidden());
    // Another shape: the largest rectangle of it at the centre, and the arrow keys step by
    // one pixel of the fitted picture, 300 / 128 of the photo's.
    window->SetTiles({4, 1});
    // At 4 : 1 the full width of 300 allows a height of 75, and centring leaves (200 - 75) / 2 =
    // 62.5 above it.
    QCOMPARE(window->Selection(), QRectF(0, 62.5, 300, 75));
    window->selector->setFocus();
    // The selector needs the focus first. One step down is 300 / 128 = 2.34375 photo pixels, which
    // moves the top from 62.5 to 64.84375.
    QTest::keyClick(window->selector, Qt::Key_Down);
    QCOMPARE(window->Selection(), QRectF(0, 62.5 + 300.0 / 128, 300, 75));
    QCOMPARE(window->Fitted().size(), QSize(128, 32));
    // Asking again brings the same window forward.
    main_->OpenMosaicWindow();
    // Compares pointers, so a second window with equal settings would not pass.
    QCOMPARE(main_->Owner().MosaicWindowShown(), window);
}

// The rows vary shape, fit mode and mapping method together instead of trying each combination.
// Enum values travel as int and are cast back in the test.
void TestMosaicWindow::showsTheCoreMosaicOfTheFittedPicture_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("method");
    QTest::newRow("4 x 1, fill, closest")
        << 4 << 1 << int(picture::FitMode::Fill) << int(palette::Method::Closest);
    QTest::newRow("2 x 3, fit, speckle")
        << 2 << 3 << int(picture::FitMode::Fit) << int(palette::Method::Speckle);
    QTest::newRow("1 x 1, stretch, Atkinson")
        << 1 << 1 << int(picture::FitMode::Stretch) << int(palette::Method::Atkinson);
}

// Checks in stages: the fitted picture first, then the mosaic computed from it, then the labels
// and pixels on screen. A failure thus points to the stage that went wrong.
void TestMosaicWindow::showsTheCoreMosaicOfTheFittedPicture() {
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, mode);
    QFETCH(int, method);
    const QImage picture = photo(300, 200);
    MosaicWindow* window = openOn(picture);
    QVERIFY(window != nullptr);
    // Sets the tile counts through the spin boxes, so their connection to the mosaic is tested as
    // well.
    window->spnColumns->setValue(columns);
    window->spnRows->setValue(rows);
    window->SetMode(static_cast<picture::FitMode>(mode));
    window->SetMapping(static_cast<palette::Method>(method), palette::Metric::Oklab);

    const chart::MosaicSize size{columns, rows};
    // Repeats the fitting with the window's own selection, so this compares the scaling and the
    // background colour, not the choice of rectangle.
    const QImage fitted = picture::FitPictureToBox(
        picture, static_cast<picture::FitMode>(mode), main_->picTureD(0)->BackColor().rgb(),
        QSize(32 * columns, 32 * rows), window->Selection());
    QCOMPARE(window->Fitted(), fitted);
    // The test sets no rule on the window, so the expected mosaic uses Each, the rule a new window
    // must start with.
    const chart::Mosaic expected =
        chart::MakeMosaic(main_->PaletteColors, gridOf(fitted), size, window->Request(),
                          chart::TilePaletteRule::Each);
    const chart::Mosaic& shown = window->CurrentMosaic();
    // QCOMPARE leaves the test on a mismatch, which keeps the index below within both lists.
    QCOMPARE(shown.tiles.size(), expected.tiles.size());
    for (std::size_t t = 0; t < expected.tiles.size(); ++t) {
        QVERIFY(shown.tiles[t].mapping.ColorChoice == expected.tiles[t].mapping.ColorChoice);
        QCOMPARE(shown.tiles[t].palette, expected.tiles[t].palette);
    }
    // Every tile labelled with its number and palette, in the palette's colours.
    const QImage drawn = window->preview->grab().toImage();
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const chart::MosaicTile& tile = shown.Tile(column, row);
            // Tiles are numbered along the rows from 1. With 2 columns, column 2 of row 3 is (3 -
            // 1) * 2 + 2 = 6.
            QCOMPARE(window->preview->TileLabel(column, row),
                     QStringLiteral("%1\nP%2").arg((row - 1) * columns + column).arg(tile.palette));
            // The middle of the fourth cell of the fourth row, away from the lines.
            const QRectF area = window->preview->TileArea(column, row);
            // A tile is 32 cells wide and its cells are square, so one size serves both
            // directions. With 6 pixels a cell the sample lies 21 pixels in from the left and the
            // top.
            const double cell = area.width() / 32;
            // Below one screen pixel a cell has no pixel of its own to sample. The size set in
            // openOn keeps this true for the shapes in the data rows.
            QVERIFY(cell >= 1.0);
            const QRgb pixel =
                drawn.pixel(QPoint(int(area.left() + 3.5 * cell), int(area.top() + 3.5 * cell)));
            // Two lookups: the mapping gives the number of the colour at column 4, row 4, and the
            // palette table turns that number into a colour.
            const RGBValue colour =
                main_->PaletteColors(tile.palette, tile.mapping.ColorChoice(tile.palette, 4, 4));
            // RGBValue holds red in the lowest byte while QRgb holds it above green and blue, so
            // the pixel is packed again: 10, 20, 30 becomes 10 + 5120 + 1966080 = 1971210.
            QCOMPARE(qRed(pixel) + 256 * qGreen(pixel) + 65536 * qBlue(pixel), colour);
        }
    }
}

void TestMosaicWindow::ruleChoosesAgainWithoutMapping() {
    MosaicWindow* window = openOn(photo(300, 200));
    QVERIFY(window != nullptr);
    // A copy, because SetRule changes the window's current mosaic and the old mappings are needed
    // for the comparison.
    const chart::Mosaic each = window->CurrentMosaic();
    window->SetRule(chart::TilePaletteRule::Same);
    const chart::Mosaic& same = window->CurrentMosaic();
    QCOMPARE(same.rule, chart::TilePaletteRule::Same);
    for (std::size_t t = 0; t < same.tiles.size(); ++t) {
        // The colour numbers stay the same for each tile; what the rule changes is which palette a
        // tile uses.
        QVERIFY(same.tiles[t].mapping.ColorChoice == each.tiles[t].mapping.ColorChoice);
        QCOMPARE(same.tiles[t].palette, same.BestCommonPalette());
    }
    QVERIFY(window->lblSummary->text().contains(
        QStringLiteral("palette %1.").arg(same.BestCommonPalette())));
}

void TestMosaicWindow::newPalettesMakeTheMosaicAgain() {
    MosaicWindow* window = openOn(photo(300, 200));
    QVERIFY(window != nullptr);
    palette::PaletteTable reversed = main_->Session().Current().Palettes();
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        for (int colour = 1; colour <= palette::ColorsPerPalette; ++colour) {
            // Inverts the three channels at once. No byte borrows from the next, since 0xFF is at
            // least as large as what is taken away: 0x0A141E becomes 0xF5EBE1.
            reversed(p, colour) = 0x00FFFFFF - reversed(p, colour);
        }
    }
    // The change goes to the job session and not to the window, so the window has to notice it by
    // itself.
    main_->Session().Do(std::make_unique<job::PalettesCommand>(main_->Session().Current(), reversed,
                                                               "Import Palettes"));
    // The fitted picture and the request are read from the window after the change; the new table
    // is what sets this mosaic apart from the first one.
    const chart::Mosaic expected =
        chart::MakeMosaic(reversed, gridOf(window->Fitted()), window->Tiles(), window->Request(),
                          chart::TilePaletteRule::Each);
    for (std::size_t t = 0; t < expected.tiles.size(); ++t) {
        QVERIFY(window->CurrentMosaic().tiles[t].mapping.ColorChoice ==
                expected.tiles[t].mapping.ColorChoice);
    }
}

void TestMosaicWindow::clickOnATileOpensItsChartInTheDesignView() {
    MosaicWindow* window = openOn(photo(300, 200));
    QVERIFY(window != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // TileArea is in the preview's coordinates, and so is the click. Columns and rows count from
    // 1, so this is the second tile of the top row.
    QTest::mouseClick(window->preview, Qt::LeftButton, Qt::NoModifier,
                      window->preview->TileArea(2, 1).center().toPoint());
    frmTemplate* chart = frmTemplate::Existing();
    QVERIFY(chart != nullptr);
    QVERIFY(chart->isVisible());
    const chart::ChartDocument* document = chart->Commands().Document();
    QVERIFY(document != nullptr);
    const chart::ChartDocument& tile = window->Design().Tile(2, 1);
    // The same numbers are compared in the opened document and in the window's own design, so the
    // tile must reach the design view unmapped and unshifted.
    QCOMPARE(document->numbers, tile.numbers);
    QCOMPARE(document->caption.palette, window->CurrentMosaic().Tile(2, 1).palette);
    QVERIFY(
        QString::fromStdString(document->caption.pictureName).contains("Tile 2 (column 2, row 1)"));
    // The chart window's cell labels carry the tile's colours.
    for (int row = 1; row <= 32; ++row) {
        for (int column = 1; column <= 32; ++column) {
            const auto colour =
                static_cast<std::uint32_t>(tile.ColorOf(tile.NumberAt(row, column)));
            // Cell labels run along the rows from 1: row 2, column 1 is 32 * 1 + 1 = 33. The
            // colour was cast to an unsigned type because QCOMPARE wants both sides alike.
            QCOMPARE(chart->Label(chart::LabelId::Cell(32 * (row - 1) + column)).backColor, colour);
        }
    }
}

void TestMosaicWindow::designViewOffersTheEditorForPalettesNotTiles() {
    MosaicWindow* window = openOn(photo(300, 200));
    QVERIFY(window != nullptr);
    // Maps the source picture, so that preview 3 has a chart to open further down.
    main_->cmdClosest_Click();
    // Keeps the first word of each item and a dash for each separator, which compares the order
    // and number of items while ignoring what an undo text names.
    const auto menuShape = [] {
        QStringList texts;
        for (QAction* action : frmTemplate::Existing()->Commands().Menu()->actions()) {
            // "Undo Closest Color" becomes "Undo Make Mosaic" once the tile is opened.
            texts << (action->isSeparator() ? QStringLiteral("-")
                                            : action->text().section(QLatin1Char(' '), 0, 0));
        }
        return texts;
    };
    main_->picTureD_Click(3);
    // This reference is used again after a tile and then a palette are opened, so the test relies
    // on the design view being reused and not replaced.
    TemplateCommands& commands = frmTemplate::Existing()->Commands();
    QVERIFY(commands.EditAction()->isEnabled());
    QVERIFY(commands.CopyModeAction()->isEnabled());
    const QStringList paletteMenu = menuShape();

    window->OpenTile(1, 1);
    // For a tile the two commands are switched off, because the editor and copy mode work on a
    // palette's chart in the job.
    QVERIFY(!commands.EditAction()->isEnabled());
    QVERIFY(!commands.CopyModeAction()->isEnabled());

    // A palette's chart again: the editor is offered again, on a menu of the same shape.
    main_->picTureD_Click(3);
    QVERIFY(commands.EditAction()->isEnabled());
    QCOMPARE(menuShape(), paletteMenu);
}

void TestMosaicWindow::tileMenuOffersTheChartTheEditorAndCopyMode() {
    MosaicWindow* window = openOn(photo(300, 200));
    QVERIFY(window != nullptr);
    QObject scope;
    QStringList texts;
    // Collects the texts before it clicks, since the click on the first item closes the menu. The
    // list lives in the test, so it can be checked afterwards.
    WhenShown<QMenu>(&scope, [&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            texts << action->text().remove(u'&');
        }
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(menu->actions().constFirst()).center());
    });
    const QPoint at = window->preview->TileArea(2, 2).center().toPoint();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, window->preview->mapToGlobal(at));
    QApplication::sendEvent(window->preview, &event);
    // Polls while events run, as the chart may open only after sendEvent has returned.
    QTRY_VERIFY(frmTemplate::Existing() != nullptr);
    QCOMPARE(texts, (QStringList{"Open Chart", "Edit Chart...", "Copy Mode..."}));
    QCOMPARE(frmTemplate::Existing()->Commands().Document()->numbers,
             window->Design().Tile(2, 2).numbers);
}

void TestMosaicWindow::keyboardMovesToATileAndOpensIt() {
    MosaicWindow* window = openOn(photo(300, 200));
    QVERIFY(window != nullptr);
    window->preview->setFocus();
    // Right twice and down once, and a step past the edge that stays on the edge.
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down}) {
        QTest::keyClick(window->preview, key);
    }
    QCOMPARE(window->preview->CurrentTile(), (std::pair<int, int>{3, 2}));
    QTest::keyClick(window->preview, Qt::Key_Return);
    QVERIFY(frmTemplate::Existing() != nullptr);
    QCOMPARE(frmTemplate::Existing()->Commands().Document()->numbers,
             window->Design().Tile(3, 2).numbers);
}

void TestMosaicWindow::editChartAndCopyModeWorkOnATile_data() {
    QTest::addColumn<int>("work");
    QTest::newRow("Edit Chart") << int(TileWork::EditChart);
    QTest::newRow("Copy Mode") << int(TileWork::CopyMode);
}

void TestMosaicWindow::editChartAndCopyModeWorkOnATile() {
    QFETCH(int, work);
    MosaicWindow* window = openOn(photo(300, 200));
    QVERIFY(window != nullptr);
    // The tiles use Speckle and the photo below uses Closest, so the photo's charts are not easily
    // mistaken for the tile's.
    window->SetMapping(palette::Method::Speckle, palette::Metric::Rgb);
    main_->cmdClosest_Click();
    job::JobSession& session = main_->Session();
    // Both are copies, because working on a tile replaces the picture and the charts in the job.
    // Charts() can be dereferenced here because the photo has just been mapped.
    const palette::SourcePixels photoPixels = session.Current().Source().pixels;
    const palette::ColorChoiceTable photoCharts = *session.Current().Charts();

    window->WorkOnTile(3, 2, static_cast<TileWork>(work));
    const chart::MosaicTile& tile = window->CurrentMosaic().Tile(3, 2);
    // The tile is the job's chart now: its picture, its mapping as the mosaic drew it.
    QCOMPARE(session.Current().Source().pixels, tile.source);
    QVERIFY(*session.Current().Charts() == tile.mapping.ColorChoice);
    // Column 3 of row 2 with three columns is (2 - 1) * 3 + 3 = 6.
    QVERIFY(QString::fromStdString(session.Current().Chart(tile.palette).caption.pictureName)
                .endsWith("Tile 6 (column 3, row 2)"));
    // The design view now follows a palette's chart in the job, unlike a tile that was merely
    // opened.
    QCOMPARE(frmTemplate::Existing()->FollowedPalette(), tile.palette);
    if (static_cast<TileWork>(work) == TileWork::EditChart) {
        QVERIFY(editor::EditChartWindow::Existing(session, tile.palette) != nullptr);
    } else {
        QVERIFY(editor::CopyModeWindow::Existing(session, tile.palette) != nullptr);
    }
    // One step takes it all back.
    QCOMPARE(session.UndoStack().undoText(), QStringLiteral("Work on Tile 6 (column 3, row 2)"));
    // Picture and charts must come back together from a single undo; two separate steps would
    // leave one of them changed.
    session.UndoStack().undo();
    QCOMPARE(session.Current().Source().pixels, photoPixels);
    QVERIFY(*session.Current().Charts() == photoCharts);
    // The editors are top-level windows, so they are found among the application's widgets and
    // closed before the next row. The loop runs over a returned list, which closing a window does
    // not alter.
    for (QWidget* shown : QApplication::topLevelWidgets()) {
        if (qobject_cast<editor::EditChartWindow*>(shown) != nullptr ||
            qobject_cast<editor::CopyModeWindow*>(shown) != nullptr) {
            shown->close();
        }
    }
}

void TestMosaicWindow::savesOnePdfOrAFilePerTile() {
    MosaicWindow* window = openOn(photo(300, 200));
    QVERIFY(window != nullptr);
    const QString pdf = folder_.filePath("mosaic.pdf");
    // Takes the path directly, so no file dialog has to be answered. The first five bytes show
    // that a PDF was written.
    QVERIFY(window->SavePdfTo(pdf));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(5), QByteArray("%PDF-"));

    const QString tiles = folder_.filePath("tiles");
    // The test does not make this folder; saving has to create it.
    QVERIFY(window->SaveFilesTo(tiles, chart::ChartFormat::Png));
    QStringList names = QDir(tiles).entryList(QDir::Files);
    // Sorting by name makes the comparison independent of the order in which the files were
    // written. The names carry column, then row.
    names.sort();
    QCOMPARE(names, (QStringList{"photo-c1-r1.png", "photo-c1-r2.png", "photo-c2-r1.png",
                                 "photo-c2-r2.png", "photo-c3-r1.png", "photo-c3-r2.png"}));
}

void TestMosaicWindow::smallPictureIsEnlargedAndSaysSo() {
    MosaicWindow* window = openOn(photo(45, 30));
    QVERIFY(window != nullptr);
    // 45 x 30 in 96 x 64: two steps, 90 x 60, centred with the back colour around.
    QVERIFY(!window->Note().isEmpty());
    QVERIFY(!window->lblNote->isHidden());
    const QRgb back = main_->picTureD(0)->BackColor().rgb();
    // The picture leaves a border of (96 - 90) / 2 = 3 columns and (64 - 60) / 2 = 2 rows, so the
    // corner shows the background.
    QCOMPARE(window->Fitted().pixel(0, 0), back);
    // (3, 2) is the first pixel inside the border. Doubling turns each photo pixel into a 2 x 2
    // block, so (4, 3) below must repeat the same colour without blending.
    QCOMPARE(window->Fitted().pixel(3, 2), photo(45, 30).pixel(0, 0));
    QCOMPARE(window->Fitted().pixel(4, 3), photo(45, 30).pixel(0, 0));
}

void TestMosaicWindow::aUsedMosaicIsPartOfTheJob() {
    MosaicWindow* window = openOn(photo(300, 200));
    QVERIFY(window != nullptr);
    QVERIFY(!main_->Session().Current().Mosaic().has_value());
    window->SetTiles({2, 2});
    window->SetRule(chart::TilePaletteRule::Same);
    // Looking changes nothing in the job; opening a tile keeps the mosaic in it.
    QVERIFY(!main_->Session().Current().Mosaic().has_value());
    window->OpenTile(1, 2);
    // Used before the undo below and not after it; the later checks ask the session again, because
    // undo changes the current job.
    const std::optional<job::MosaicRecord>& kept = main_->Session().Current().Mosaic();
    QVERIFY(kept.has_value());
    QCOMPARE(kept->size, (chart::MosaicSize{2, 2}));
    QCOMPARE(kept->rule, chart::TilePaletteRule::Same);
    QCOMPARE(kept->originalPath, folder_.filePath("photo.png").toStdString());
    // The job's own tiles must agree with the window's, which shows that the stored record is
    // enough to make the mosaic again.
    const chart::Mosaic& tiles = main_->Session().Current().MosaicTiles();
    for (std::size_t t = 0; t < tiles.tiles.size(); ++t) {
        QVERIFY(tiles.tiles[t].mapping.ColorChoice ==
                window->CurrentMosaic().tiles[t].mapping.ColorChoice);
    }
    // Opening another tile of the same mosaic adds nothing to undo.
    const int steps = main_->Session().UndoStack().count();
    // Size, rule and picture are the same as for the first tile, so the job already holds this
    // mosaic.
    window->OpenTile(2, 2);
    QCOMPARE(main_->Session().UndoStack().count(), steps);
    QCOMPARE(main_->Session().UndoStack().undoText(), QStringLiteral("Make Mosaic"));
    main_->Session().UndoStack().undo();
    QVERIFY(!main_->Session().Current().Mosaic().has_value());
    main_->Session().UndoStack().redo();
    QVERIFY(main_->Session().Current().Mosaic().has_value());

    // A window opened again on the picture shows the job's mosaic.
    window->close();
    // The window may leave its owner only once the event loop runs, so the test waits. Opening too
    // early could bring back the old window and prove nothing about the record.
    QTRY_VERIFY(main_->Owner().MosaicWindowShown() == nullptr);
    main_->OpenMosaicWindow();
    auto* again = qobject_cast<MosaicWindow*>(main_->Owner().MosaicWindowShown());
    QVERIFY(again != nullptr);
    QCOMPARE(again->Tiles(), (chart::MosaicSize{2, 2}));
    QCOMPARE(again->CurrentMosaic().rule, chart::TilePaletteRule::Same);
    // Compares the whole record, so settings not checked one by one above must survive as well.
    QCOMPARE(again->Record(), *main_->Session().Current().Mosaic());
}

// Creates the application object that widgets need and runs the tests. The .moc include below is
// required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestMosaicWindow)
#include "test_mosaic_window.moc"
