// Copy Mode: following a chart run by run, marking what is done, in either order, with the
// marks kept as the job's progress and shared with the Copy Plan window's ticks.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "app/frmMain.h"
#include "chart/qt/ChartPainter.h"
#include "chart/qt/CopyPlanWindow.h"
#include "editor/ChartGridView.h"
#include "editor/CopyModeWindow.h"
#include "platform/qt/PictureBox.h"
#include "template/frmTemplate.h"
#include "tests/support/DesignView.h"
#include "tests/support/ShownMainWindow.h"

using namespace tessarine;
using editor::CopyModeWindow;

namespace {

constexpr int Palette = 6;

// Read from the job, not from the Copy Mode window, so the tests see whether a mark reached the
// shared progress.
std::size_t doneCount(const frmMain& window) {
    return window.Session().Current().Done(Palette).count();
}

CopyModeWindow* openCopyMode(frmMain& window) {
    QTest::mouseClick(window.cmdClosest, Qt::LeftButton);
    CopyModeWindow* copy = CopyModeWindow::Open(window.SharedSession(), Palette);
    copy->setAttribute(Qt::WA_DeleteOnClose, false);
    // The keys are the active window's.
    if (!QTest::qWaitForWindowActive(copy)) {
        qFatal("Copy Mode did not become the active window");
    }
    return copy;
}

} // namespace

class CopyModeTest : public QObject {
    Q_OBJECT

private slots:
    // Each test opens its windows where they open the first time.
    void init() {
        QSettings(QStringLiteral("tessarine"), QStringLiteral("tessarine"))
            .remove(QStringLiteral("windows"));
    }
    void cleanup() { testing::CloseDesignView(); }

    void marksRunsAndCellsAndTakesThemBack() {
        auto window = testing::ShownMainWindow();
        std::unique_ptr<CopyModeWindow> copy(openCopyMode(*window));
        QVERIFY(copy->windowTitle().startsWith(QStringLiteral("Copy Mode")));
        QVERIFY(copy->windowTitle().contains(QStringLiteral("6/16")));
        QCOMPARE(copy->ProgressText(), QStringLiteral("0 of 1024 cells done"));

        // Layered, by colour: the first run is the fill of the commonest colour.
        const job::CopyRun first = copy->Route().front();
        QVERIFY(first.wholeGrid);
        QVERIFY(copy->RunText().startsWith(QStringLiteral("Colour %1: ").arg(first.number)));
        // Space marks the current run and moves on to the next, so the current index becomes 1.
        QTest::keyClick(copy.get(), Qt::Key_Space);
        QCOMPARE(doneCount(*window), first.cells.size());
        QCOMPARE(copy->CurrentRun(), std::size_t{1});
        QCOMPARE(copy->ProgressText(),
                 QStringLiteral("%1 of 1024 cells done").arg(first.cells.size()));
        // The label says so at once, to a screen reader too.
        auto* progress = copy->findChild<QLabel*>(QStringLiteral("Progress"));
        QCOMPARE(progress->accessibleName(), copy->ProgressText());

        const job::CopyRun second = copy->Route()[1];
        QTest::keyClick(copy.get(), Qt::Key_Return);
        // The counts add up only if the two runs share no cell, so the fill's list leaves out the
        // cells that the second run paints over it.
        QCOMPARE(doneCount(*window), first.cells.size() + second.cells.size());
        QTest::keyClick(copy.get(), Qt::Key_Backspace);
        QCOMPARE(doneCount(*window), first.cells.size());
        // Backspace unmarks the run marked last and makes it the current one again, here index 1.
        QCOMPARE(copy->CurrentRun(), std::size_t{1});

        // A click on a cell marks it, a second click unmarks it.
        editor::ChartGridView& grid = copy->Grid();
        const editor::Cell cell = editor::Cell::At(second.cells.front());
        // This cell of the second run is unmarked again since Backspace, so the first click adds
        // exactly one to the count.
        QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.CellRect(cell).center());
        QCOMPARE(doneCount(*window), first.cells.size() + 1);
        QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.CellRect(cell).center());
        QCOMPARE(doneCount(*window), first.cells.size());

        // Marks are steps of the job: Ctrl+Z takes back the fill's mark.
        QTest::keyClick(copy.get(), Qt::Key_Z, Qt::ControlModifier);
        // There is one press for each of the five actions above: Space, Return, Backspace and the
        // two clicks. Unmarking is thus a step of its own, just as marking is.
        QTest::keyClick(copy.get(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(copy.get(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(copy.get(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(copy.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(doneCount(*window), std::size_t{0});
        // The undos stop short of the mapping: its result is still there.
        QVERIFY(window->ColorChoice.has_value());
    }

    void movesBetweenRunsAndColours() {
        auto window = testing::ShownMainWindow();
        std::unique_ptr<CopyModeWindow> copy(openCopyMode(*window));
        copy->SetLayering(job::Layering::CellsOnly);
        const std::vector<job::CopyRun>& route = copy->Route();
        QVERIFY(route.size() > 3);
        QTest::keyClick(copy.get(), Qt::Key_Right);
        QCOMPARE(copy->CurrentRun(), std::size_t{1});
        QTest::keyClick(copy.get(), Qt::Key_Left);
        QCOMPARE(copy->CurrentRun(), std::size_t{0});
        QTest::keyClick(copy.get(), Qt::Key_N);
        const std::size_t nextColour = copy->CurrentRun();
        // This check also protects the next line: a different colour means the index is not 0, so
        // nextColour - 1 cannot wrap around.
        QVERIFY(route[nextColour].number != route[0].number);
        QCOMPARE(route[nextColour - 1].number, route[0].number);
        QTest::keyClick(copy.get(), Qt::Key_P);
        // From the first run of the second colour, P goes back to the start of the first colour,
        // not just one run back.
        QCOMPARE(copy->CurrentRun(), std::size_t{0});
    }

    // The keys that follow the chart act wherever the focus is in the window: on the lists
    // and on the tool bar's buttons too, and leave those controls as they were.
    void keysActWhereverTheFocusIs() {
        auto window = testing::ShownMainWindow();
        std::unique_ptr<CopyModeWindow> copy(openCopyMode(*window));
        copy->SetLayering(job::Layering::CellsOnly);
        const std::vector<job::CopyRun>& route = copy->Route();
        auto* tools = copy->findChild<QToolBar*>(QStringLiteral("CopyModeTools"));
        std::vector<QWidget*> stops = {copy->findChild<QLabel*>(QStringLiteral("RunLine")),
                                       tools->widgetForAction(copy->StayOnTopAction()),
                                       tools->widgetForAction(copy->CompactAction())};
        for (QComboBox* list : copy->findChildren<QComboBox*>()) {
            stops.push_back(list);
        }
        for (QWidget* stop : stops) {
            stop->setFocus();
            QCOMPARE(QApplication::focusWidget(), stop);
            const auto* list = qobject_cast<QComboBox*>(stop);
            const int chosen = list != nullptr ? list->currentIndex() : -1;
            QTest::keyClick(stop, Qt::Key_Right);
            QCOMPARE(copy->CurrentRun(), std::size_t{1});
            QTest::keyClick(stop, Qt::Key_Left);
            QCOMPARE(copy->CurrentRun(), std::size_t{0});
            QTest::keyClick(stop, Qt::Key_N);
            QVERIFY(route[copy->CurrentRun()].number != route[0].number);
            QTest::keyClick(stop, Qt::Key_P);
            QCOMPARE(copy->CurrentRun(), std::size_t{0});
            QTest::keyClick(stop, Qt::Key_Space);
            QCOMPARE(doneCount(*window), route[0].cells.size());
            QTest::keyClick(stop, Qt::Key_Backspace);
            QCOMPARE(doneCount(*window), std::size_t{0});
            QCOMPARE(QApplication::focusWidget(), stop);
            if (list != nullptr) {
                QCOMPARE(list->currentIndex(), chosen);
            }
            QVERIFY(!copy->StayOnTopAction()->isChecked());
            QVERIFY(!copy->CompactAction()->isChecked());
        }
    }

    // Compact keeps the run line, the progress and the tool bar's buttons; leaving it
    // brings back the size from before.
    void leavingCompactBringsBackTheSizeFromBefore() {
        auto window = testing::ShownMainWindow();
        std::unique_ptr<CopyModeWindow> copy(openCopyMode(*window));
        const QSize before(700, 560);
        copy->resize(before);
        QTRY_COMPARE(copy->size(), before);
        copy->CompactAction()->setChecked(true);
        QTRY_VERIFY(copy->height() < before.height());
        QVERIFY(!copy->Grid().isVisible());
        QVERIFY(copy->findChild<QLabel*>(QStringLiteral("RunLine"))->isVisible());
        auto* tools = copy->findChild<QToolBar*>(QStringLiteral("CopyModeTools"));
        QVERIFY(tools->widgetForAction(copy->CompactAction())->isVisible());
        for (QComboBox* list : copy->findChildren<QComboBox*>()) {
            QVERIFY(!list->isVisible());
        }
        copy->CompactAction()->setChecked(false);
        QTRY_COMPARE(copy->size(), before);
        QVERIFY(copy->Grid().isVisible());

        // Closed in Compact, it opens again at its full size, not compact.
        copy->CompactAction()->setChecked(true);
        QTRY_VERIFY(copy->height() < before.height());
        copy->close();
        copy.reset();
        std::unique_ptr<CopyModeWindow> again(openCopyMode(*window));
        QVERIFY(!again->CompactAction()->isChecked());
        QCOMPARE(again->size(), before);
    }

    // A screen reader hears Copy Mode: the focus rests on the run line, named by what it
    // says, and every move, mark and unmark renames it with the new line; the run shown is
    // an item of the line that has the focus, a new one for each run, which readers speak.
    void theRunLineIsNamedAnewAtEveryStep() {
        auto window = testing::ShownMainWindow();
        std::unique_ptr<CopyModeWindow> copy(openCopyMode(*window));
        auto* line = copy->findChild<QLabel*>(QStringLiteral("RunLine"));
        QTRY_COMPARE(QApplication::focusWidget(), line);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(line);
        QCOMPARE(read->text(QAccessible::Name), copy->RunText());
        QVERIFY(read->state().focusable && read->state().focused);
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Right, Qt::Key_Left, Qt::Key_Backspace,
                                  Qt::Key_N, Qt::Key_P}) {
            const QString before = copy->RunText();
            QTest::keyClick(line, key);
            QVERIFY(copy->RunText() != before);
            QCOMPARE(read->text(QAccessible::Name), copy->RunText());
            QCOMPARE(QApplication::focusWidget(), line);
            QAccessibleInterface* run = read->focusChild();
            QVERIFY(run != nullptr);
            QCOMPARE(run, read->child(static_cast<int>(copy->CurrentRun())));
            QCOMPARE(run->text(QAccessible::Name), copy->RunText());
            QVERIFY(run->state().focused);
            QCOMPARE(read->childCount(), static_cast<int>(copy->Route().size()));
        }
        // A cell marked by a click changes what is left of its colour.
        const QString before = copy->RunText();
        const editor::Cell cell = editor::Cell::At(copy->Route()[copy->CurrentRun()].cells.front());
        QTest::mouseClick(&copy->Grid(), Qt::LeftButton, {}, copy->Grid().CellRect(cell).center());
        QVERIFY(copy->RunText() != before);
        QCOMPARE(read->text(QAccessible::Name), copy->RunText());
    }

    // Tab goes round the run line, the two lists and the two buttons, each named, and
    // Shift+Tab goes back the same way; the Alt letters work the buttons, and Escape and
    // Ctrl+W close the window.
    void everyChoiceIsReachedByTheKeyboard() {
        auto window = testing::ShownMainWindow();
        std::unique_ptr<CopyModeWindow> copy(openCopyMode(*window));
        auto* line = copy->findChild<QLabel*>(QStringLiteral("RunLine"));
        auto* tools = copy->findChild<QToolBar*>(QStringLiteral("CopyModeTools"));
        QTRY_COMPARE(QApplication::focusWidget(), line);
        QList<QWidget*> forward;
        QWidget* at = line;
        do {
            QTest::keyClick(at, Qt::Key_Tab);
            at = QApplication::focusWidget();
            forward << at;
        } while (at != line && forward.size() < 10);
        QCOMPARE(forward.last(), line);
        QList<QWidget*> expected = {tools->widgetForAction(copy->StayOnTopAction()),
                                    tools->widgetForAction(copy->CompactAction())};
        for (QComboBox* list : copy->findChildren<QComboBox*>()) {
            expected << list;
        }
        QCOMPARE(forward.size(), expected.size() + 1);
        for (QWidget* stop : forward) {
            QVERIFY(stop == line || expected.contains(stop));
            QVERIFY2(
                !QAccessible::queryAccessibleInterface(stop)->text(QAccessible::Name).isEmpty(),
                stop->metaObject()->className());
        }
        QList<QWidget*> backward;
        do {
            QTest::keyClick(at, Qt::Key_Backtab);
            at = QApplication::focusWidget();
            backward.prepend(at);
        } while (at != line && backward.size() < 10);
        QCOMPARE(backward, QList<QWidget*>({line}) + forward.mid(0, forward.size() - 1));

        QTest::keyClick(line, Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(copy->CompactAction()->isChecked());
        QTest::keyClick(copy->window(), Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(!copy->CompactAction()->isChecked());
        QCOMPARE(QKeySequence::mnemonic(
                     qobject_cast<QToolButton*>(tools->widgetForAction(copy->StayOnTopAction()))
                         ->text()),
                 QKeySequence(Qt::ALT | Qt::Key_T));

        for (const QKeySequence& close :
             {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
            QVERIFY(QTest::qWaitForWindowActive(copy.get()));
            QTest::keySequence(copy.get(), close);
            QVERIFY(!copy->isVisible());
            copy->show();
            copy->activateWindow();
        }
    }

    void readingOrderGoesAlongTheRows() {
        auto window = testing::ShownMainWindow();
        std::unique_ptr<CopyModeWindow> copy(openCopyMode(*window));
        copy->SetOrder(job::CopyOrder::ReadingOrder);
        const job::CopyRun& first = copy->Route().front();
        QCOMPARE(first.row, 1);
        QCOMPARE(first.first, 1);
        QVERIFY(copy->RunText().contains(QStringLiteral("row 1, column")));
        const chart::ChartDocument& chart = window->Session().Current().Chart(Palette);
        for (const job::CopyRun& run : copy->Route()) {
            // Both first and last belong to the run, and each column from one to the other must
            // have the run's colour in the chart.
            for (int column = run.first; column <= run.last; ++column) {
                QCOMPARE(chart.NumberAt(run.row, column), run.number);
            }
        }
    }

    // The Copy Plan's ticks are the same progress: a tick marks a whole colour, and a
    // colour finished in Copy Mode shows ticked in the plan.
    void theCopyPlansTicksAreTheSameProgress() {
        auto window = testing::ShownMainWindow();
        std::unique_ptr<CopyModeWindow> copy(openCopyMode(*window));
        // A click on the palette's preview opens the Design View, which Existing() then returns;
        // the Copy Plan is reached through its commands.
        QTest::mouseClick(window->picTureD(Palette), Qt::LeftButton);
        frmTemplate* chart = frmTemplate::Existing();
        QVERIFY(chart != nullptr);
        QAction* copyMode = chart->Commands().CopyModeAction();
        QCOMPARE(copyMode->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
        QVERIFY(chart->Commands().Menu()->actions().contains(copyMode));
        chart->Commands().ShowCopyPlan();
        chart::CopyPlanWindow* plan = chart->Commands().CopyPlan();
        QVERIFY(plan != nullptr);
        QVERIFY(plan->CopyModeButton()->isVisible());

        const chart::ChartDocument& document = window->Session().Current().Chart(Palette);
        const chart::CopyStep& last = document.plan.steps.back();
        // Steps count from 0, so size - 1 is the last colour. Ticking that end leaves step 0 open
        // for Copy Mode to finish below.
        plan->SetStepDone(static_cast<int>(document.plan.steps.size()) - 1, true);
        QCOMPARE(doneCount(*window), static_cast<std::size_t>(last.count));
        QCOMPARE(copy->ProgressText(), QStringLiteral("%1 of 1024 cells done").arg(last.count));

        // Copy Mode finishes the first colour; the plan ticks it.
        QVERIFY(!plan->StepDone(0));
        // One key is enough for the whole colour, because the first run is the fill and holds all
        // the cells of step 0.
        QTest::keyClick(copy.get(), Qt::Key_Space);
        QVERIFY(plan->StepDone(0));
        QTest::keyClick(copy.get(), Qt::Key_Backspace);
        QVERIFY(!plan->StepDone(0));

        // Saved and printed charts strike the marked cells through when asked to.
        TemplateCommands& commands = chart->Commands();
        // The last colour is still marked in the job here, so an empty set shows that the marks
        // stay out of outgoing charts until the action is checked.
        QVERIFY(commands.Outgoing().copied.none());
        commands.MarkCopiedAction()->setChecked(true);
        QCOMPARE(commands.Outgoing().copied, window->Session().Current().Done(Palette));
        // Both images are rendered with the same arguments apart from the outgoing chart, so the
        // copied cells are what makes them differ. With no cell marked in the job the two would be
        // equal.
        const QImage marked =
            chart::RenderChartImage(commands.Outgoing(), chart::CellMarks::Numbers, 72);
        commands.MarkCopiedAction()->setChecked(false);
        const QImage plain =
            chart::RenderChartImage(commands.Outgoing(), chart::CellMarks::Numbers, 72);
        QVERIFY(marked != plain);
    }
};

// The class with Q_OBJECT is defined in this source file, so the code that moc generates for it
// has to be included after the class.
QTEST_MAIN(CopyModeTest)
#include "test_copy_mode.moc"
