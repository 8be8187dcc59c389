// The "Compare Palettes" window, opened from the main window's right-click menus, and the
// mapping it hands back to the previews and the Design View.
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include "app/CompareWindow.h"
#include "app/JobOwner.h"
#include "app/frmMain.h"
#include "job/JobCommands.h"
#include "job/qt/JobSession.h"
#include "palette/Mappings.h"
#include "palette/Recommendation.h"
#include "palette/Score.h"
#include "platform/qt/PictureBox.h"
#include "template/frmTemplate.h"
#include "tests/support/DesignView.h"
#include "tests/support/ShownMainWindow.h"

using namespace tessarine;
using palette::Method;
using palette::Metric;

namespace {

// Palettes are numbered from 1, as in the order that RankByScore returns. The constant can
// therefore be compared with a ranking directly, but needs 1 taken off to index the scores:
// palette 15 is scores[14].
constexpr int GreyPalette = 15;

// A right-click as the window system reports it, and the menu it brings up.
QMenu* rightClick(QWidget* target) {
    // The event carries the same point twice, once in the target's own coordinates and once on the
    // screen. The centre is used so that the point falls inside a target of any size.
    const QPoint inside(target->width() / 2, target->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, target->mapToGlobal(inside));
    // sendEvent delivers before it returns, so a menu that the handler opens without blocking is
    // already the active popup on the next line. With no popup, or one that is not a QMenu, the
    // cast gives null and the caller has to check for it.
    QCoreApplication::sendEvent(target, &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// A control of the Compare window by its object name, which the window keeps for tests and
// assistive tools.
template <typename Control> Control* control(const QWidget& window, const char* name) {
    // The search goes through all descendants, so a control is found however deeply the layout
    // nests it. A wrong name ends the whole run through qFatal instead of returning null, which is
    // why the tests use the result without checking it.
    auto* found = window.findChild<Control*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qFatal("The Compare window has no control named %s", name);
    }
    return found;
}

// Goes the way a user does, from right-click to menu entry, and returns the window that the job's
// owner then reports. The result is null when no menu came up, when the entry is absent or when
// the owner shows no Compare window, so each test verifies the pointer before using it.
CompareWindow* openFromMenu(frmMain& window, QWidget* target) {
    QMenu* menu = rightClick(target);
    if (menu == nullptr) {
        return nullptr;
    }
    // The menu also carries the job's undo and redo, and the other commands of a preview.
    QAction* compare = nullptr;
    // The entry is recognised by its full text, including the ampersand that marks its shortcut
    // letter and the three dots. Rewording the menu entry makes this helper return null.
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("&Compare Palettes...")) {
            compare = action;
        }
    }
    if (compare == nullptr) {
        return nullptr;
    }
    // Triggering an action from code leaves its popup open. The menu is closed by hand so that the
    // next rightClick() cannot pick up this old menu as the active popup.
    compare->trigger();
    menu->close();
    return qobject_cast<CompareWindow*>(window.Owner().CompareWindowShown());
}

} // namespace

// Drives the Compare window through a real main window: most tests open it from a right-click
// menu, pick a mapping by Choose() or by the controls, and compare what is shown or handed back
// with a result computed afresh by the palette functions. The tests share no fixture; each builds
// its own main window. What can outlive a test is the Design View, which is reached through the
// static frmTemplate::Existing() and therefore closed after every test.
class CompareWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and after each data row, also when a check has
    // failed. Tests that expect frmTemplate::Existing() to be null at their start depend on it.
    void cleanup() { testing::CloseDesignView(); }

    // Runs in two halves. Without a mapping, opening the window must change nothing in the main
    // window; with one, a right-click must still build no chart while a left click does.
    void opensFromEveryPreviewAndTheSentenceWithoutTouchingTheLeftClick() {
        auto window = testing::ShownMainWindow();
        // Before any mapping: the right-click opens the window, the previews stay blank and
        // no chart is built.
        const QImage blank = window->picTureD(5)->Surface();
        CompareWindow* compare = openFromMenu(*window, window->picTureD(5));
        QVERIFY(compare != nullptr);
        QVERIFY(compare->isVisible());
        // windowTitle() returns the text as it was set, so the [*] placeholder, which Qt replaces
        // on screen with the mark for unsaved changes, is part of the expected string.
        QCOMPARE(compare->windowTitle(), QStringLiteral("Compare Palettes \u2013 Untitled[*]"));
        QVERIFY(!window->ColorChoice.has_value());
        QCOMPARE(window->picTureD(5)->Surface(), blank);
        QCOMPARE(frmTemplate::Existing(), nullptr);
        QVERIFY(window->MappingName.empty());
        // The same window again, from another preview and from the sentence.
        QCOMPARE(openFromMenu(*window, window->picTureD(16)), compare);
        QCOMPARE(openFromMenu(*window, window->lblBest), compare);
        // A right-button click through the window system builds no chart; the left click does
        // what it did.
        QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        // The mapping chosen just before gives this step its weight: a preview can now be charted,
        // so a right button handled like the left one would leave a Design View behind.
        QTest::mouseClick(window->picTureD(5), Qt::RightButton);
        QCOMPARE(frmTemplate::Existing(), nullptr);
        // Whether a synthetic right-button click also raises a context menu depends on the
        // platform, so a popup is allowed but not required. One that did open has to be closed, or
        // it would take the left click that follows.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            QCOMPARE(popup->objectName(), QStringLiteral("mnuCompare"));
            popup->close();
        }
        QTest::mouseClick(window->picTureD(5), Qt::LeftButton);
        QVERIFY(frmTemplate::Existing() != nullptr);
        QCOMPARE(window->MappingName, std::string("Closest Color"));
    }

    // Checks the ranking first, then the tile texts, the enlarged source and the table, all on the
    // one mapping set by Choose(), until a table cell picks another.
    void showsSixteenResultsSortedByScoreBesideTheSource() {
        auto window = testing::ShownMainWindow();
        CompareWindow* compare = openFromMenu(*window, window->picTureD(1));
        QVERIFY(compare != nullptr);
        const palette::SourcePixels source = palette::ReadSourcePixels(*window->picTureD(0));
        compare->Choose(Method::Closest, Metric::Ciede2000);
        const auto& order = compare->Order();
        const auto& scores = compare->Scores();
        // Order() holds palette numbers from 1, best first, while Scores() is indexed by palette
        // number less one. If order[0] is 16, the best score is scores[15]. Equal scores may stand
        // in either order, hence the comparison with <=.
        for (int rank = 1; rank < palette::PaletteCount; ++rank) {
            QVERIFY(scores[static_cast<std::size_t>(order[rank - 1] - 1)].score <=
                    scores[static_cast<std::size_t>(order[rank] - 1)].score);
        }
        // The same request is mapped and scored again outside the window. Palette 1 alone is
        // compared, which is enough to show that the window scores this source with this request.
        const auto expected = palette::ScorePalettes(
            window->PaletteColors, source,
            palette::MapPicture(window->PaletteColors, source, compare->Request()));
        QCOMPARE(scores[0].score, expected[0].score);
        // Each tile names its rank, palette, score, mean difference, switches and isolated
        // cells; the first is the best.
        const QList<QLabel*> texts = compare->findChildren<QLabel*>(QStringLiteral("tileText"));
        QCOMPARE(texts.size(), palette::PaletteCount);
        const palette::PaletteScore& best = scores[static_cast<std::size_t>(order[0] - 1)];
        const QString first = compare->findChild<QWidget*>(QStringLiteral("tile1"))
                                  ->findChild<QLabel*>(QStringLiteral("tileText"))
                                  ->text();
        // The score is written with one decimal, so 12.34 reads "12.3". Only the start of the text
        // is fixed here; the switches and isolated cells are looked for anywhere after it.
        QVERIFY2(
            first.startsWith(
                QStringLiteral("1. Palette %1: score %2").arg(order[0]).arg(best.score, 0, 'f', 1)),
            qPrintable(first));
        QVERIFY(first.contains(QStringLiteral("switches %1").arg(best.switches)));
        QVERIFY(first.contains(QStringLiteral("isolated %1").arg(best.isolatedCells)));
        // The source at four times its size.
        const QLabel* sourceImage = compare->findChild<QLabel*>(QStringLiteral("sourceImage"));
        const QImage shown = sourceImage->pixmap().toImage();
        // 32 source pixels at four times their size make 128 on each side.
        QCOMPARE(shown.size(), QSize(128, 128));
        // Each source pixel becomes a 4 x 4 block. The probe at x = 30, y = 13 lies inside the
        // block of source pixel (7, 3), since 30 / 4 is 7 and 13 / 4 is 3. An offset into the
        // block, not its corner, also catches smoothing or a shifted picture.
        QCOMPARE(shown.pixel(4 * 7 + 2, 4 * 3 + 1), window->picTureD(0)->Surface().pixel(7, 3));
        // A cell of the table chooses its mapping and measure.
        QTableWidget* table = control<QTableWidget>(*compare, "tblBest");
        QCOMPARE(table->rowCount(), 6);
        QCOMPARE(table->columnCount(), 3);
        // Emitting the signal stands in for a click without having to scroll the cell into view.
        // Both indexes count from 0, so this is the third mapping and the third measure.
        emit table->cellClicked(2, 2);
        QCOMPARE(compare->Request().method, Method::FloydSteinberg);
        QCOMPARE(compare->Request().metric, Metric::Oklab);
        // Floyd-Steinberg takes a strength but uses no seed, and the two spin boxes are enabled to
        // match. Choosing a mapping must update both.
        QVERIFY(control<QSpinBox>(*compare, "spnStrength")->isEnabled());
        QVERIFY(!control<QSpinBox>(*compare, "spnSeed")->isEnabled());
    }

    void theGreyPaletteDoesNotWinTheBuiltInPicture() {
        auto window = testing::ShownMainWindow();
        const palette::SourcePixels source = palette::ReadSourcePixels(*window->picTureD(0));
        // Six mappings times three measures give 18 rankings of the same picture. The grey palette
        // may be neither first nor second in any of them, because those are the two places that
        // the window names in its rankings.
        for (Method method : {Method::Closest, Method::Speckle, Method::FloydSteinberg,
                              Method::Atkinson, Method::Bayer4, Method::Bayer8}) {
            for (Metric metric : {Metric::Rgb, Metric::Ciede2000, Metric::Oklab}) {
                const palette::MappingRequest request{method, metric, 1.0, 1};
                const palette::MappingResult result =
                    palette::MapPicture(window->PaletteColors, source, request);
                const auto scores = palette::ScorePalettes(window->PaletteColors, source, result);
                const auto order = palette::RankByScore(scores);
                // The mapping's title is the failure message, as the line number alone would not
                // tell which of the combinations went wrong.
                QVERIFY2(order[0] != GreyPalette, palette::MappingTitle(request).c_str());
                QVERIFY2(order[1] != GreyPalette, palette::MappingTitle(request).c_str());
            }
        }
        // By mean CIEDE2000 alone the grey palette would come second, behind 16.
        const auto scores =
            palette::ScorePalettes(window->PaletteColors, source,
                                   palette::MapPicture(window->PaletteColors, source,
                                                       {Method::Closest, Metric::Ciede2000}));
        int lowerMeans = 0;
        // Each comparison adds 1 when true. The grey palette is not below itself and adds nothing,
        // so a total of 1 puts it second by mean difference. This shows that the score, and not
        // the mean alone, keeps it out of the first two places.
        for (const palette::PaletteScore& score : scores) {
            lowerMeans += score.meanDeltaE < scores[GreyPalette - 1].meanDeltaE;
        }
        QCOMPARE(lowerMeans, 1);
    }

    // Follows one mapping from the controls of the Compare window through the button into the main
    // window's state, its previews and sentence, and on to the Design View. Everything is held
    // against a result that the test computes itself.
    void useThisMappingFeedsThePreviewsTheSentenceAndTheDesignView() {
        auto window = testing::ShownMainWindow();
        CompareWindow* compare = openFromMenu(*window, window->lblBest);
        QVERIFY(compare != nullptr);
        auto* mappings = control<QComboBox>(*compare, "cmbMapping");
        // findText gives -1 for a name that is not in the list, which would clear the selection.
        // The check of request.method below then shows the mistake.
        mappings->setCurrentIndex(mappings->findText(QStringLiteral("Floyd-Steinberg")));
        auto* measures = control<QComboBox>(*compare, "cmbMeasure");
        // The measure is found by its stored value because the list shows plain words instead of
        // the metric's name.
        measures->setCurrentIndex(measures->findData(static_cast<int>(Metric::Ciede2000)));
        control<QSpinBox>(*compare, "spnStrength")->setValue(80);
        // The request is read before the button is pressed, so the expected result rests on what
        // the controls said and not on what the main window took over. The spin box counts in
        // percent: 80 becomes a strength of 0.8.
        const palette::MappingRequest request = compare->Request();
        QCOMPARE(request.method, Method::FloydSteinberg);
        QCOMPARE(request.strength, 0.8);
        const palette::MappingResult expected = palette::MapPicture(
            window->PaletteColors, palette::ReadSourcePixels(*window->picTureD(0)), request);
        QTest::mouseClick(control<QPushButton>(*compare, "cmdUseMapping"), Qt::LeftButton);

        QVERIFY(window->ColorChoice.has_value());
        QVERIFY(*window->ColorChoice == expected.ColorChoice);
        QVERIFY(*window->PaletteError == expected.PaletteError);
        QCOMPARE(window->MappingName, std::string("Floyd-Steinberg 80%, CIEDE2000"));
        QCOMPARE(window->lblBest->text().toStdString(),
                 palette::RecommendationSentence(palette::BestPalettes(expected.PaletteError)));
        for (int p = 1; p <= palette::PaletteCount; ++p) {
            const QImage preview = window->picTureD(p)->Surface();
            // Samples 7 rows and 11 columns, 77 pixels of each preview, to keep the test quick.
            // The two steps differ and share no factor with 32, so the sample does not follow a
            // pattern that repeats every 4 or 8 pixels.
            for (int row = 1; row <= 32; row += 5) {
                for (int column = 1; column <= 32; column += 3) {
                    // The mapping counts column and row from 1 and takes the column first, while
                    // the image counts from 0. Column 4 in row 6 is therefore pixel (3, 5).
                    QCOMPARE(preview.pixel(column - 1, row - 1),
                             platform::ToQRgb(
                                 window->PaletteColors(p, expected.ColorChoice(p, column, row))));
                }
            }
        }

        // The previews say which mapping they show, to the mouse and to a screen reader.
        const QString named = QStringLiteral("mapped by Floyd-Steinberg 80%, CIEDE2000");
        QVERIFY2(window->picTureD(7)->toolTip().endsWith(named),
                 qPrintable(window->picTureD(7)->toolTip()));
        // The description has to open with the error and close with the mapping. Testing the two
        // ends separately leaves the number between them free.
        QVERIFY2(
            window->picTureD(7)->accessibleDescription().startsWith(QStringLiteral("Error ")) &&
                window->picTureD(7)->accessibleDescription().endsWith(named),
            qPrintable(window->picTureD(7)->accessibleDescription()));

        // A left click on a preview builds the Design View from the mapping used, and the
        // charts it saves name that mapping.
        QTest::mouseClick(window->picTureD(7), Qt::LeftButton);
        frmTemplate* chart = frmTemplate::Existing();
        QVERIFY(chart != nullptr);
        QVERIFY(chart->Commands().Document() != nullptr);
        QCOMPARE(chart->Commands().Document()->caption.mappingName,
                 std::string("Floyd-Steinberg 80%, CIEDE2000"));
        QCOMPARE(chart->Label(chart::LabelId::Colors(0)).caption, QStringLiteral("Palette 7/16"));
        for (int row = 1; row <= 32; ++row) {
            for (int column = 1; column <= 32; ++column) {
                const int n = expected.ColorChoice(7, column, row);
                // Cells are numbered from 1 along the rows: row 1 ends at 32, row 2 starts at 33
                // and the last cell is 1024.
                const TemplateLabel& cell =
                    chart->Label(chart::LabelId::Cell(32 * (row - 1) + column));
                QCOMPARE(cell.backColor, static_cast<std::uint32_t>(window->PaletteColors(7, n)));
                QCOMPARE(cell.caption, QString::number(n));
            }
        }
        // A mapping command afterwards takes over again as before.
        QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        QCOMPARE(window->MappingName, std::string("Closest Color"));
        // The name alone could change while the old colours stayed. Comparing the choices as well
        // proves that the command replaced the mapping itself.
        QVERIFY(!(*window->ColorChoice == expected.ColorChoice));
        // The part that names the mapping must go again, because it belongs only to a mapping
        // handed over from the Compare window.
        QCOMPARE(window->picTureD(7)->toolTip(),
                 QStringLiteral("Click to open the chart of palette 7"));
    }

    // Qt Test pairs this with the test of the same name and runs that once per row. Button 0
    // presses nothing, 1 is cmdClosest and 2 is cmdClosestTwo. Method and metric travel as int, so
    // the enums need not be registered as Qt metatypes.
    void opensOnTheMappingInUse_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("metric");
        // Without a mapping the window keeps its own first choice.
        QTest::newRow("no mapping yet") << 0 << int(Method::Closest) << int(Metric::Ciede2000);
        QTest::newRow("Closest Color") << 1 << int(Method::Closest) << int(Metric::Rgb);
        QTest::newRow("Semi-Random") << 2 << int(Method::Speckle) << int(Metric::Rgb);
    }

    void opensOnTheMappingInUse() {
        QFETCH(int, button);
        QFETCH(int, method);
        QFETCH(int, metric);
        auto window = testing::ShownMainWindow();
        if (button != 0) {
            QTest::mouseClick(button == 1 ? window->cmdClosest : window->cmdClosestTwo,
                              Qt::LeftButton);
        }
        // The mapping has to be made before the window opens, as its starting choice is what is
        // under test.
        CompareWindow* compare = openFromMenu(*window, window->picTureD(3));
        QVERIFY(compare != nullptr);
        QCOMPARE(static_cast<int>(compare->Request().method), method);
        QCOMPARE(static_cast<int>(compare->Request().metric), metric);
    }

    void reopensOnTheMappingItHandedBack() {
        auto window = testing::ShownMainWindow();
        CompareWindow* compare = openFromMenu(*window, window->picTureD(3));
        QVERIFY(compare != nullptr);
        compare->Choose(Method::Atkinson, Metric::Oklab);
        control<QSpinBox>(*compare, "spnStrength")->setValue(60);
        compare->UseShownMapping();
        compare->close();
        // A window that deletes itself on closing does so through a posted event, and no event
        // loop runs here to deliver it. Flushing that event makes sure the next opening creates a
        // new window instead of showing the old one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window->Owner().CompareWindowShown() == nullptr);
        // The old pointer dangles by now and has to be replaced before any further use.
        compare = openFromMenu(*window, window->picTureD(3));
        QVERIFY(compare != nullptr);
        QCOMPARE(compare->Request().method, Method::Atkinson);
        QCOMPARE(compare->Request().metric, Metric::Oklab);
        QCOMPARE(control<QSpinBox>(*compare, "spnStrength")->value(), 60);
        // The reopened window works its mapping out again. Equal choices show that it restored
        // every setting that matters to the result, beyond the three compared above.
        QVERIFY(*window->ColorChoice == compare->Result().ColorChoice);
    }

    void mapsTheJobsSourceAndPalettesOnEachRefresh() {
        auto window = testing::ShownMainWindow();
        CompareWindow* compare = openFromMenu(*window, window->picTureD(2));
        QVERIFY(compare != nullptr);
        // A new picture and a new palette 1 reach the window through the job alone.
        job::JobSession& session = window->Session();
        // The picture and the palette table are taken as copies and changed there. Only the
        // commands passed to Do() bring the changes into the job, one after the other, each built
        // on the state current at that moment.
        job::SourcePicture source = session.Current().Source();
        constexpr RGBValue Teal = 0x808000;
        source.pixels.fill(Teal);
        session.Do(std::make_unique<job::SourceCommand>(session.Current(), source, "Picture"));
        palette::PaletteTable palettes = session.Current().Palettes();
        palettes(1, 1) = Teal;
        session.Do(std::make_unique<job::PalettesCommand>(session.Current(), palettes, "Palettes"));
        compare->Refresh();
        const QImage shown =
            compare->findChild<QLabel*>(QStringLiteral("sourceImage"))->pixmap().toImage();
        // RGBValue keeps red in the lowest byte, so 0x808000 is red 0, green 128 and blue 128.
        // ToQRgb puts the bytes into Qt's order before the comparison.
        QCOMPARE(shown.pixel(5, 9), platform::ToQRgb(Teal));
        compare->Choose(Method::Closest, Metric::Rgb);
        // Every pixel now equals colour 1 of palette 1, so its mean difference is exactly 0 and it
        // must lead the ranking. Any pixel or palette left over from before would spoil one of the
        // two results.
        QCOMPARE(compare->Order().front(), 1);
        QCOMPARE(compare->Scores()[0].meanDeltaE, 0.0);
    }

    void namesBothRankingsInPlainWords() {
        auto window = testing::ShownMainWindow();
        QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        CompareWindow* compare = openFromMenu(*window, window->lblBest);
        QVERIFY(compare != nullptr);
        // On the main window's own mapping the RGB ranking is its sentence's.
        const palette::PalettePair sentence = palette::BestPalettes(*window->PaletteError);
        const QString rankings = control<QLabel>(*compare, "lblRankings")->text();
        QVERIFY2(rankings.contains(QStringLiteral("Closest in RGB numbers: palette %1 or %2")
                                       .arg(sentence.best)
                                       .arg(sentence.second)),
                 qPrintable(rankings));
        QVERIFY2(rankings.contains(QStringLiteral("Looks closest to the eye: palette %1 or %2")
                                       .arg(compare->Order()[0])
                                       .arg(compare->Order()[1])),
                 qPrintable(rankings));
        // The words of the trade stay in the tooltips; what is shown reads plainly.
        QStringList shown{rankings};
        // Collects every visible list entry for the check below and requires a tooltip on each,
        // since that is where the technical term has to be found.
        for (QComboBox* list : {control<QComboBox>(*compare, "cmbMapping"),
                                control<QComboBox>(*compare, "cmbMeasure")}) {
            for (int i = 0; i < list->count(); ++i) {
                shown << list->itemText(i);
                QVERIFY(!list->itemData(i, Qt::ToolTipRole).toString().isEmpty());
            }
        }
        const auto* table = control<QTableWidget>(*compare, "tblBest");
        for (int i = 0; i < table->columnCount(); ++i) {
            shown << table->horizontalHeaderItem(i)->text();
        }
        for (int i = 0; i < table->rowCount(); ++i) {
            shown << table->verticalHeaderItem(i)->text();
        }
        // Takes in the tiles as well, along with accessible names, so that jargon is also kept
        // from those who hear the window instead of seeing it.
        for (const QLabel* label : compare->findChildren<QLabel*>()) {
            shown << label->text() << label->accessibleName();
        }
        // Matching is by part and respects case, so "CIEDE2000" is caught inside a longer text
        // too. A new technical term has to be added here to be kept out of the window.
        for (const QString& jargon :
             {QStringLiteral("\u0394E"), QStringLiteral("p95"), QStringLiteral("CIEDE2000"),
              QStringLiteral("OKLab"), QStringLiteral("Bayer"), QStringLiteral("95%")}) {
            for (const QString& text : shown) {
                QVERIFY2(!text.contains(jargon), qPrintable(text));
            }
        }
        QVERIFY(control<QComboBox>(*compare, "cmbMeasure")
                    ->itemData(1, Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("CIEDE2000")));
        QVERIFY(compare->findChildren<QLabel*>(QStringLiteral("tileText"))
                    .front()
                    ->toolTip()
                    .contains(QStringLiteral("95th percentile")));
        // Screen readers hear what each list chooses.
        QCOMPARE(control<QComboBox>(*compare, "cmbMapping")->accessibleName(),
                 QStringLiteral("Mapping"));
        QCOMPARE(control<QComboBox>(*compare, "cmbMeasure")->accessibleName(),
                 QStringLiteral("Measure"));
    }

    void fitsASmallScreenAndScrollsTheRest() {
        auto window = testing::ShownMainWindow();
        CompareWindow* compare = openFromMenu(*window, window->picTureD(1));
        QVERIFY(compare != nullptr);
        // Opened no larger than the screen's free area, on the smallest common laptop
        // screen too; the content alone is larger than that.
        const QSize room = compare->screen()->availableGeometry().size();
        QVERIFY(compare->width() <= room.width() && compare->height() <= room.height());
        const QSize smallest = compare->minimumSizeHint();
        QVERIFY2(
            smallest.width() <= 1366 && smallest.height() <= 600,
            qPrintable(QStringLiteral("%1 x %2").arg(smallest.width()).arg(smallest.height())));
        // The larger value is taken for each direction by itself: a minimum of 700 x 300 would
        // give 700 x 480. The window is thus never asked to go below its own minimum, and the
        // width expected next follows the same rule.
        compare->resize(smallest.expandedTo(QSize(640, 480)));
        // Resizing and the layout after it may take effect only once events have run, so these
        // checks retry instead of reading the values at once.
        QTRY_COMPARE(compare->width(), std::max(640, smallest.width()));
        auto* scroller = compare->findChild<QScrollArea*>(QStringLiteral("compareScroller"));
        QVERIFY(scroller != nullptr);
        QTRY_VERIFY(scroller->verticalScrollBar()->isVisible());
        QVERIFY(scroller->verticalScrollBar()->maximum() > 0);
        // The buttons stay inside the window, whatever scrolls.
        const QRect inside = compare->rect();
        // geometry() is measured from the button's parent. The comparison with the window's own
        // rectangle holds its meaning as long as the button sits directly in the window and not in
        // the scrolled part.
        QVERIFY(inside.contains(control<QPushButton>(*compare, "cmdUseMapping")->geometry()));
        // Bringing tile 16 into view must move the bar away from 0, which shows that the lower
        // tiles are reached by scrolling.
        scroller->ensureWidgetVisible(compare->findChild<QWidget*>(QStringLiteral("tile16")));
        QVERIFY(scroller->verticalScrollBar()->value() > 0);
    }

    // The window belongs to the job, not to the main window: it stays, still maps the
    // job's picture, and its chosen mapping still becomes the job's.
    void outlivesTheMainWindowAndKeepsTheJob() {
        // Created with new because the main window has to go in the middle of the test, while the
        // Compare window is still open.
        auto* window = new frmMain;
        window->show();
        window->Owner().OpenCompareWindow();
        // QPointer turns null when its object is destroyed, so a Compare window deleted along with
        // the main window shows as a failed check and not as a dangling pointer.
        QPointer<CompareWindow> compare =
            qobject_cast<CompareWindow*>(window->Owner().CompareWindowShown());
        QVERIFY(compare);
        // Sharing the session keeps it readable after the main window is gone, when the result is
        // checked.
        const std::shared_ptr<job::JobSession> session = window->SharedSession();
        delete window;
        QVERIFY(!compare.isNull());
        compare->UseShownMapping();
        QVERIFY(session->Current().Charts().has_value());
        // With the main window gone the test removes the Compare window itself; cleanup() closes
        // only the Design View.
        delete compare.data();
    }
};

// Supplies main() with a QApplication, which widgets need. The class is declared in a source file,
// so the generated moc code has to be included after it.
QTEST_MAIN(CompareWindowTest)
#include "test_compare_window.moc"
