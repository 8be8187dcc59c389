// The "Compare Palettes" window's tidy switch on the real widgets: the results shown are
// the mappings tidied in the core, ranked by their own scores, with each palette's figures
// before and after; the budget tidies again; switching off brings the mappings back.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QtTest>

#include "app/CompareWindow.h"
#include "chart/Tidy.h"
#include "job/JobCommands.h"
#include "job/qt/JobSession.h"
#include "palette/Mappings.h"
#include "palette/Score.h"

using namespace tessarine;

namespace {

// Waves of colour with a grain, so that the nearest colour flickers into confetti.
palette::SourcePixels grainySource() {
    // The seed is fixed, so every call gives the same picture. expectTidied relies on this: it
    // builds the picture again instead of taking it from the session.
    palette::SourcePixels source{};
    std::uint32_t state = 99;
    for (int y = 0; y < palette::PictureSide; ++y) {
        for (int x = 0; x < palette::PictureSide; ++x) {
            // Unsigned arithmetic wraps at 32 bits, which keeps the sequence the same on every
            // platform. One step is taken per pixel, so its three channels share one grain.
            state = state * 1664525u + 1013904223u;
            // The top five bits give 0 to 31, so the grain runs from -16 to 15. The first state is
            // 1178692198, whose top bits are 8: grain -8, and pixel (0, 0) gets channels 0, 0 and
            // 120.
            const int grain = static_cast<int>(state >> 27) - 16;
            // Clamping keeps each channel within one byte, so the packed sum below cannot carry
            // into the next channel.
            const auto channel = [&](int base) { return std::clamp(base + grain, 0, 255); };
            source[static_cast<std::size_t>(y * palette::PictureSide + x)] =
                channel(x * 8) + 256 * channel(y * 8) + 65536 * channel(128 + (x - y) * 3);
        }
    }
    return source;
}

// A control of the Compare window by its object name.
template <typename Control> Control* control(const QWidget& window, const char* name) {
    auto* found = window.findChild<Control*>(QString::fromLatin1(name));
    if (found == nullptr) {
        // qFatal ends the program, so callers may use the returned pointer without a check.
        qFatal("The Compare window has no control named %s", name);
    }
    return found;
}

// Tiles are numbered by rank from 1, not by palette. The label is looked up inside its tile,
// because its name does not carry the rank.
QString tileText(const CompareWindow& window, int rank) {
    return window.findChild<QWidget*>(QStringLiteral("tile%1").arg(rank))
        ->findChild<QLabel*>(QStringLiteral("tileText"))
        ->text();
}

} // namespace

class TestCompareTidy : public QObject {
    Q_OBJECT

private:
    palette::PaletteTable palettes_;

    // What the window should show tidied within budget.
    void expectTidied(const CompareWindow& window, double budget) {
        // The expectation is worked out by the core functions from the window's current request,
        // so the same check serves whichever mapping the window has chosen.
        const palette::SourcePixels source = grainySource();
        const palette::MappingResult mapped =
            palette::MapPicture(palettes_, source, window.Request());
        const chart::TidiedMapping tidied =
            chart::TidyMapping(palettes_, source, mapped.ColorChoice, budget);
        QVERIFY(window.Result().ColorChoice == tidied.choices);
        // Only the choices are the tidied ones; the palette errors stay those of the plain
        // mapping.
        palette::MappingResult expected;
        expected.ColorChoice = tidied.choices;
        expected.PaletteError = mapped.PaletteError;
        const auto scores = palette::ScorePalettes(palettes_, source, expected);
        QCOMPARE(window.Order(), palette::RankByScore(scores));
        const auto plainScores = palette::ScorePalettes(palettes_, source, mapped);
        for (int rank = 1; rank <= palette::PaletteCount; ++rank) {
            // Ranks and palette numbers count from 1, the arrays from 0: if palette 4 comes first,
            // Order()[0] is 4 and its score is at index 3.
            const int p = window.Order()[static_cast<std::size_t>(rank - 1)];
            const auto& before = plainScores[static_cast<std::size_t>(p - 1)];
            const auto& after = scores[static_cast<std::size_t>(p - 1)];
            QCOMPARE(window.Scores()[static_cast<std::size_t>(p - 1)].isolatedCells,
                     after.isolatedCells);
            QCOMPARE(window.UntidiedScore(p).isolatedCells, before.isolatedCells);
            QCOMPARE(window.TidiedCells(p), tidied.tidiedCells[static_cast<std::size_t>(p - 1)]);
            const QString text = tileText(window, rank);
            // An unchanged count is shown once, as "isolated 12,", and a changed one as "isolated
            // 12 → 5,". The comma ends the number, so 12 cannot match the start of 120.
            const QString isolated = before.isolatedCells == after.isolatedCells
                                         ? QStringLiteral("isolated %1,").arg(after.isolatedCells)
                                         : QStringLiteral("isolated %1 \u2192 %2,")
                                               .arg(before.isolatedCells)
                                               .arg(after.isolatedCells);
            QVERIFY2(text.contains(isolated), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("colour difference %1 \u2192 %2")
                                       .arg(before.meanDeltaE, 0, 'f', 2)
                                       .arg(after.meanDeltaE, 0, 'f', 2)),
                     qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("%1 tidied")
                                       .arg(tidied.tidiedCells[static_cast<std::size_t>(p - 1)])),
                     qPrintable(text));
        }
    }

private slots:
    void initTestCase() { palette::FillStartupPalettes(palettes_); }

    void tidySwitchShowsTheTidiedResultsWithBothFigures() {
        // The window reads the job: a session holding the palettes and the grainy picture.
        auto session = std::make_shared<job::JobSession>();
        session->Do(
            std::make_unique<job::PalettesCommand>(session->Current(), palettes_, "Palettes"));
        job::SourcePicture picture;
        picture.pixels = grainySource();
        session->Do(std::make_unique<job::SourceCommand>(session->Current(), picture, "Picture"));
        CompareWindow window(session, {});
        window.show();
        // A copy from before any tidying, compared again at the end of the test.
        const palette::MappingResult plain = window.Result();
        QVERIFY(!control<QDoubleSpinBox>(window, "spnTidyBudget")->isEnabled());
        // The click lands near the left edge at mid-height, on the box itself: a check box ignores
        // clicks beyond its box and caption, where the middle of a wide one may lie.
        QTest::mouseClick(control<QCheckBox>(window, "chkTidy"), Qt::LeftButton, Qt::NoModifier,
                          QPoint(4, control<QCheckBox>(window, "chkTidy")->height() / 2));
        QVERIFY(control<QCheckBox>(window, "chkTidy")->isChecked());
        QVERIFY(control<QDoubleSpinBox>(window, "spnTidyBudget")->isEnabled());
        QCOMPARE(control<QDoubleSpinBox>(window, "spnTidyBudget")->value(),
                 chart::DefaultTidyBudget);
        expectTidied(window, chart::DefaultTidyBudget);
        // The picture has to be grainy enough for tidying to change something; otherwise a switch
        // without effect would pass the checks above.
        QVERIFY(!(window.Result().ColorChoice == plain.ColorChoice));

        // Another mapping, then another budget: tidied again.
        window.Choose(palette::Method::FloydSteinberg, palette::Metric::Oklab);
        expectTidied(window, chart::DefaultTidyBudget);
        // Setting the value signals the change just as typing would, so the window has to tidy
        // again without a further click.
        control<QDoubleSpinBox>(window, "spnTidyBudget")->setValue(2.5);
        expectTidied(window, 2.5);

        // Back to the mapping the window opened with, since plain was taken from that one; tidying
        // is still on until the next line.
        window.Choose(palette::Method::Closest, palette::Metric::Ciede2000);
        control<QCheckBox>(window, "chkTidy")->setChecked(false);
        QVERIFY(window.Result().ColorChoice == plain.ColorChoice);
        QVERIFY(!tileText(window, 1).contains(QStringLiteral("tidied")));
    }
};

QTEST_MAIN(TestCompareTidy)
#include "test_compare_tidy.moc"
