// Where the windows open: inside the free area of a small laptop screen with their frames,
// and back where they were left, moved in where that is no longer on the screen. The
// offscreen platform's one screen is made the free area of a 1366 x 768 screen below a
// panel of 44 pixels: 1366 x 724 from y = 44.
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "app/CompareWindow.h"
#include "app/FitWindow.h"
#include "app/MosaicWindow.h"
#include "app/PalettesWindow.h"
#include "chart/qt/CopyPlanWindow.h"
#include "editor/CopyModeWindow.h"
#include "editor/EditChartWindow.h"
#include "editor/TidyDialog.h"
#include "platform/qt/WindowPlacement.h"
#include "template/frmTemplate.h"
#include "tests/support/MappedSession.h"

using namespace tessarine;
using platform::WindowPlacement;

namespace {

constexpr int Palette = 3;
constexpr int PanelHeight = 44;
const QRect FreeArea(0, PanelHeight, 1366, 768 - PanelHeight);

QImage sourcePicture() {
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(qRgb(200, 120, 40));
    return picture;
}

struct Opened {
    const char* name;
    std::function<QWidget*(const std::shared_ptr<job::JobSession>&)> open;
};

const std::vector<Opened>& windows() {
    static const std::vector<Opened> all = {
        {"Edit Chart",
         [](const auto& session) { return editor::EditChartWindow::Open(session, Palette); }},
        {"Copy Mode",
         [](const auto& session) { return editor::CopyModeWindow::Open(session, Palette); }},
        {"Compare Palettes", [](const auto& session) { return new CompareWindow(session, {}); }},
        {"Palettes",
         [](const auto& session) {
             return new PalettesWindow(session, [](const auto&, const auto&) { return true; });
         }},
        {"Mosaic",
         [](const auto& session) {
             return new MosaicWindow(sourcePicture(), QSize(320, 240), QStringLiteral("a.png"),
                                     qRgb(0, 0, 0), session->Current().Palettes(), {});
         }},
        {"Fit",
         [](const auto&) {
             return new FitWindow(sourcePicture(), QSize(320, 240), QStringLiteral("a.png"),
                                  qRgb(0, 0, 0));
         }},
        {"Tidy",
         [](const auto& session) {
             const chart::ChartDocument& chart = session->Current().Chart(Palette);
             return new editor::TidyDialog(chart.numbers, session->Current().Mapping()->source,
                                           chart.colors);
         }},
        {"Copy Plan", [](const auto&) { return new chart::CopyPlanWindow; }},
    };
    return all;
}

void showAndWait(QWidget* window) {
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) {
        qFatal("%s was not shown", qPrintable(window->windowTitle()));
    }
}

void closeAndDelete(QWidget* window) {
    QPointer<QWidget> open(window);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete open.data();
}

QString describe(const char* name, const QRect& frame) {
    return QStringLiteral("%1 at %2, %3, %4 x %5")
        .arg(QString::fromUtf8(name))
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height());
}

} // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void init() { QSettings(QStringLiteral("tessarine"), QStringLiteral("tessarine")).clear(); }

    void aFrameIsMovedAndCutToTheFreeArea() {
        struct Case {
            QRect frame;
            QRect expected;
        };
        const Case cases[] = {
            // Inside already: left as it is, also touching the edges.
            {{100, 100, 500, 400}, {100, 100, 500, 400}},
            {{0, 44, 1366, 724}, {0, 44, 1366, 724}},
            // Under the panel, past the bottom, past the right: moved in, size kept.
            {{100, 0, 500, 400}, {100, 44, 500, 400}},
            {{100, 600, 500, 400}, {100, 368, 500, 400}},
            {{1200, 100, 500, 400}, {866, 100, 500, 400}},
            {{-300, -300, 500, 400}, {0, 44, 500, 400}},
            // Taller than the free area: as tall as it, from its top.
            {{40, 0, 1000, 800}, {40, 44, 1000, 724}},
            // Larger both ways, and somewhere else entirely (a screen no longer there).
            {{3000, 2000, 1600, 900}, {0, 44, 1366, 724}},
        };
        for (const Case& c : cases) {
            QCOMPARE(WindowPlacement::Inside(c.frame, FreeArea), c.expected);
        }
    }

    void theScreenIsTheFreeAreaOfALaptopBelowItsPanel() {
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), FreeArea);
    }

    void everyWindowOpensInsideTheFreeAreaWithItsFrame() {
        const auto session = testing::MappedSession();
        for (const Opened& kind : windows()) {
            QWidget* window = kind.open(session);
            showAndWait(window);
            const QRect frame = window->frameGeometry();
            QVERIFY2(FreeArea.contains(frame), qPrintable(describe(kind.name, frame)));
            // The frame is more than the client area: it was counted.
            QVERIFY(frame.height() > window->height());
            closeAndDelete(window);
        }
    }

    void everyWindowComesBackWhereItWasLeft() {
        const auto session = testing::MappedSession();
        for (const Opened& kind : windows()) {
            QWidget* window = kind.open(session);
            showAndWait(window);
            // A place of the user's: smaller where it can be, and moved.
            window->resize(window->minimumSizeHint().expandedTo(QSize(300, 200)));
            window->move(FreeArea.left() + 60, FreeArea.top() + 30);
            QTRY_COMPARE(window->frameGeometry().topLeft(), FreeArea.topLeft() + QPoint(60, 30));
            const QRect left = window->frameGeometry();
            closeAndDelete(window);

            window = kind.open(session);
            showAndWait(window);
            QVERIFY2(window->frameGeometry() == left,
                     qPrintable(describe(kind.name, window->frameGeometry())));
            closeAndDelete(window);
        }
    }

    // A place kept from a larger screen, or from one beside this one, comes back on this
    // screen, whole.
    void aPlaceOffTheScreenComesBackOnIt() {
        const auto session = testing::MappedSession();
        for (const Opened& kind : windows()) {
            QWidget* window = kind.open(session);
            showAndWait(window);
            window->move(FreeArea.right() - 100, FreeArea.bottom() - 80);
            QTRY_COMPARE(window->frameGeometry().topLeft(),
                         QPoint(FreeArea.right() - 100, FreeArea.bottom() - 80));
            closeAndDelete(window);

            window = kind.open(session);
            showAndWait(window);
            const QRect frame = window->frameGeometry();
            QVERIFY2(FreeArea.contains(frame), qPrintable(describe(kind.name, frame)));
            // Moved only as far as needed: it touches the right and bottom edges.
            QCOMPARE(frame.right(), FreeArea.right());
            QCOMPARE(frame.bottom(), FreeArea.bottom());
            closeAndDelete(window);
        }
    }

    // The Design View keeps the size its chart asks for, to the pixel; it is only moved,
    // when shown, to stay on the screen, and comes back where it was left.
    void theDesignViewIsMovedOnTheScreenAtItsOwnSize() {
        const QSize outer(576, 502);
        for (const QPoint& left : {QPoint(700, 400), QPoint(100, 120)}) {
            frmTemplate& chart = frmTemplate::HideInstance();
            chart.SetOuterSizeTwips(outer.width() * 15.0f, outer.height() * 15.0f);
            chart.ShowModeless();
            QVERIFY(QTest::qWaitForWindowExposed(&chart));
            QCOMPARE(chart.frameGeometry().size(), outer);
            QVERIFY(FreeArea.contains(chart.frameGeometry()));
            chart.move(left);
            QTRY_COMPARE(chart.frameGeometry().topLeft(), left);
            chart.close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

            frmTemplate& again = frmTemplate::HideInstance();
            again.SetOuterSizeTwips(outer.width() * 15.0f, outer.height() * 15.0f);
            again.ShowModeless();
            QVERIFY(QTest::qWaitForWindowExposed(&again));
            QCOMPARE(again.frameGeometry().size(), outer);
            const QRect inside = WindowPlacement::Inside(QRect(left, outer), FreeArea);
            QCOMPARE(again.frameGeometry(), inside);
            again.close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Tidied, the results' figures are longer; all four columns of them still show side by
    // side, with only an up and down scroll bar.
    void compareShowsAllItsColumnsTidied() {
        const auto session = testing::MappedSession();
        auto* compare = new CompareWindow(session, {});
        compare->findChild<QCheckBox*>(QStringLiteral("chkTidy"))->setChecked(true);
        showAndWait(compare);
        QVERIFY(FreeArea.contains(compare->frameGeometry()));
        auto* scroller = compare->findChild<QScrollArea*>(QStringLiteral("compareScroller"));
        QTRY_VERIFY(scroller->verticalScrollBar()->isVisible());
        QVERIFY(!scroller->horizontalScrollBar()->isVisible());
        const QWidget* fourth = compare->findChild<QWidget*>(QStringLiteral("tile4"));
        const QRect shown(fourth->mapTo(scroller->viewport(), QPoint(0, 0)), fourth->size());
        QVERIFY(scroller->viewport()->rect().contains(shown.topRight()));
        closeAndDelete(compare);
    }
};

int main(int argc, char** argv) {
    // The offscreen platform's screen, described in a file of its own.
    QTemporaryDir folder;
    const QString description = folder.filePath(QStringLiteral("screen.json"));
    QFile file(description);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QStringLiteral(R"({"screens": [{"name": "Laptop", "x": %1, "y": %2,
                                      "width": %3, "height": %4}]})")
                       .arg(FreeArea.x())
                       .arg(FreeArea.y())
                       .arg(FreeArea.width())
                       .arg(FreeArea.height())
                       .toUtf8()) < 0) {
        qFatal("could not describe the screen");
    }
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + description.toUtf8());
    QApplication application(argc, argv);
    TestWindowPlacement test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_placement.moc"
