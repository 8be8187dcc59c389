// The main window's projects: Ctrl+S asks for a name once, a saved project opened in a new
// window shows the same previews, sentence, settings and charts, the right-click menus offer
// the project commands, closing asks only when edits or progress would be lost, and the
// work of a crashed instance is offered back.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/CommandLine.h"
#include "app/JobOwner.h"
#include "app/frmMain.h"
#include "job/JobCommands.h"
#include "job/qt/ProjectFile.h"
#include "job/qt/ProjectSession.h"
#include "platform/qt/PictureBox.h"
#include "tests/support/ShownMainWindow.h"
#include "tests/support/SourcePictureDriver.h"

using namespace tessarine;

namespace {

// Paints cell 1 of palette 5 with the next colour number, as an editor would.
void editOneCell(frmMain& window) {
    // The chart table counts cells from 1 while CellChange counts from 0, so (5, 1, 1) and cell 0
    // name the same cell. The new number is before % 15 + 1, which gives 8 for 7, 1 for 0 and
    // wraps 15 to 1, so for numbers from 0 to 15 it always differs from the old one and the
    // command is a real edit.
    job::JobSession& session = window.Session();
    const std::int16_t before = (*session.Current().Charts())(5, 1, 1);
    session.Do(std::make_unique<job::CellsCommand>(
        5,
        std::vector<job::CellChange>{
            {.cell = 0, .before = before, .after = static_cast<std::int16_t>(before % 15 + 1)}},
        "Paint"));
}

// Separators are left out, so a menu can be compared with a plain list of texts wherever its
// dividing lines are.
QStringList itemTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator()) {
            texts << action->text();
        }
    }
    return texts;
}

// The project commands, then the Handbook's menu, end every right-click menu.
const QStringList ProjectItems{"Open Project...", "Save Project", "Save Project As...",
                               "Recent Projects", "&Help"};

} // namespace

// Qt Test runs each private slot as a test of its own. The tests replace the dialogs of JobOwner
// by assigning its on_... callbacks, and answer message boxes and menus that block from a timer.
class ProjectsWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function, so settings stored by one test do not reach
    // the next.
    void init() { QSettings("tessarine", "tessarine").clear(); }

    // Two windows take part. The first is set up, saved and destroyed; the second gets the file
    // through the command line and is compared with values copied from the first.
    void savedProjectOpensAsItWasSaved() {
        QTemporaryDir folder;
        const QString path = folder.filePath("harbour.tessarine");
        auto first = testing::ShownMainWindow();
        first->txtCellSide->setText("15");
        first->chkQuarters->setChecked(true);
        QTest::mouseClick(first->cmdClosestTwo, Qt::LeftButton);
        // The edit comes after the mapping, so palette 5 holds a cell that the mapping alone would
        // not give. The file must therefore carry the charts themselves and the note that palette
        // 5 was edited.
        editOneCell(*first);
        int asked = 0;
        // Stands in for the file dialog and counts how often it is wanted. Any request other than
        // Save gets an empty path.
        first->Owner().on_projectPath = [&](JobOwner::ProjectDialog dialog) {
            ++asked;
            return dialog == JobOwner::ProjectDialog::Save ? path : QString();
        };
        // The first press finds no path and asks for one; the second must reuse it, so the count
        // stays at 1. Both saves also leave the path just once among the recent projects.
        QTest::keyClick(first.get(), Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(first.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(asked, 1);
        QVERIFY(QFile::exists(path));
        QCOMPARE(JobOwner::RecentProjects(), QStringList{path});

        // What the first window shows; it then ends, letting the project file go, as a
        // program that is closed does.
        const palette::ColorChoiceTable charts = *first->ColorChoice;
        const QString sentence = first->lblBest->text();
        std::vector<QImage> boxes;
        // Box 0 is the source picture and the palettes' previews follow from 1, hence <= and
        // PaletteCount + 1 images in all.
        for (int box = 0; box <= palette::PaletteCount; ++box) {
            boxes.push_back(first->picTureD(box)->Surface());
        }
        first.reset();

        auto second = testing::ShownMainWindow();
        // The first entry stands for the program's own name, as in argv, and the project path
        // follows it.
        ApplyCommandLine(*second, ParseCommandLine({"tessarine", path}));
        QCOMPARE(second->Owner().Project().Path(), path);
        // The opened project starts with nothing to undo, although the cell was painted through a
        // command before the save. That palette 5 was edited is still known, as the last check
        // shows.
        QCOMPARE(second->Session().UndoStack().count(), 0);
        QVERIFY(*second->ColorChoice == charts);
        QCOMPARE(second->lblBest->text(), sentence);
        QCOMPARE(second->txtCellSide->text(), QStringLiteral("15"));
        QVERIFY(second->chkQuarters->isChecked());
        for (int box = 0; box <= palette::PaletteCount; ++box) {
            QCOMPARE(second->picTureD(box)->Surface(), boxes[static_cast<std::size_t>(box)]);
        }
        QCOMPARE(second->Session().Current().EditedPalettes(), std::vector<int>{5});
    }

    // The file is written straight from a job::Project, with no window involved, and one setting
    // is changed so that the loaded value can be recognised.
    void droppedProjectOpens() {
        QTemporaryDir folder;
        job::Project saved;
        saved.job.settings.cellFontSize = "9";
        const QString path = folder.filePath("dropped.tessarine");
        // An empty result from WriteProjectFile means that the file was written; the other tests
        // here check it in the same way.
        QVERIFY(job::WriteProjectFile(path, job::ProjectBytes(saved)).isEmpty());
        auto window = testing::ShownMainWindow();
        testing::dropFile(*window, path);
        QCOMPARE(window->Owner().Project().Path(), path);
        QCOMPARE(window->txtCellFontSize->text(), QStringLiteral("9"));
    }

    void brokenProjectIsRefusedAndChangesNothing() {
        QTemporaryDir folder;
        const QString path = folder.filePath("broken.tessarine");
        // The text is well-formed JSON with a version this program does not accept, so the refusal
        // must come from the version check and the message must say "newer".
        QVERIFY(job::WriteProjectFile(path, "{\"format\":\"tessarine-project\",\"version\":9}")
                    .isEmpty());
        auto window = testing::ShownMainWindow();
        // The mapping gives preview 3 a picture before the refused open, so the comparison
        // afterwards has something to lose.
        QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        const QImage before = window->picTureD(3)->Surface();
        QString told;
        // The message box blocks inside OpenProject, so its answer has to be queued beforehand;
        // the timer fires in the box's own event loop. If no box appears, told stays empty and the
        // check on its text fails.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                told = box->text();
                box->accept();
            }
        });
        QVERIFY(!window->Owner().OpenProject(path));
        QVERIFY2(told.contains("\"broken.tessarine\"") && told.contains("newer"), qPrintable(told));
        QCOMPARE(window->picTureD(3)->Surface(), before);
        QVERIFY(window->Owner().Project().Path().isEmpty());
    }

    void missingOriginalOnlyStopsARefit() {
        QTemporaryDir folder;
        job::Project saved;
        // Nothing creates gone.jpg in the folder, so the path is sure to lead nowhere. The project
        // holds its own pixels, filled with one colour that the last check looks for.
        saved.job.source.originalPath = folder.filePath("gone.jpg").toStdString();
        saved.job.source.originalWidth = 300;
        saved.job.source.originalHeight = 200;
        saved.job.source.pixels.fill(0x3366CC);
        const QString path = folder.filePath("gone.tessarine");
        QVERIFY(job::WriteProjectFile(path, job::ProjectBytes(saved)).isEmpty());
        auto window = testing::ShownMainWindow();
        // Opening must succeed without the original. The timer is queued only after this, so the
        // box it answers is the one FitSourcePicture shows.
        QVERIFY(window->Owner().OpenProject(path));
        QString told;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                told = box->text();
                box->accept();
            }
        });
        window->FitSourcePicture();
        QVERIFY2(told.contains("gone.jpg") && told.contains("is missing") &&
                     told.contains("cannot be fitted again"),
                 qPrintable(told));
        // The failed refit leaves the picture that came with the project in place.
        QCOMPARE(window->picTureD(0)->GetPixel(0, 0), 0x3366CC);
    }

    void closingAsksOnlyForUnsavedEdits() {
        auto window = testing::ShownMainWindow();
        int asked = 0;
        // The callback captures answer by reference, so assigning to it later changes the reply to
        // the next question.
        JobOwner::UnsavedChoice answer = JobOwner::UnsavedChoice::Cancel;
        window->Owner().on_unsavedQuestion = [&](const QString&) {
            ++asked;
            return answer;
        };
        // A finished mapping with no edit of a cell is not counted as work to lose, so the window
        // closes without a question.
        QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        QVERIFY(window->close());
        QCOMPARE(asked, 0);

        // The accepted close has hidden the window, so it is shown again before the next attempt.
        window->show();
        editOneCell(*window);
        // close() returns false when the window ignores the close event, which is what Cancel must
        // lead to. The count goes to 1 here and to 2 with the Discard below.
        QVERIFY(!window->close());
        QCOMPARE(asked, 1);
        QVERIFY(window->isVisible());
        answer = JobOwner::UnsavedChoice::Discard;
        QVERIFY(window->close());
        QCOMPARE(asked, 2);
    }

    void rightClickMenusOfferTheProjectCommands() {
        auto window = testing::ShownMainWindow();
        QStringList sourceItems;
        // The source picture's menu holds up the emit until it is closed, so a timer queued first
        // reads its items and closes it.
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                sourceItems = itemTexts(*menu);
                menu->close();
            }
        });
        emit window->picTureD(0)->customContextMenuRequested(QPoint(5, 5));
        // The project commands close the menu, after the picture's own and the undo items.
        QCOMPARE(sourceItems.mid(sourceItems.size() - ProjectItems.size()), ProjectItems);

        // These menus return from the emit while still open, so they are read directly. The casts
        // give both list entries one type, which the braced list needs.
        for (QWidget* widget :
             {static_cast<QWidget*>(window->picTureD(4)), static_cast<QWidget*>(window->lblBest)}) {
            emit widget->customContextMenuRequested(QPoint(2, 2));
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu != nullptr);
            const QStringList texts = itemTexts(*menu);
            // Taking the texts from size - 5 on gives the last five: of nine items, those from
            // index 4. What a widget offers above them is not checked.
            QCOMPARE(texts.mid(texts.size() - ProjectItems.size()), ProjectItems);
            // Closed before the next widget's turn, so that activePopupWidget() then finds the new
            // menu and not this one.
            menu->close();
        }
    }

    void crashedWorkIsOfferedAndRecovered() {
        QTemporaryDir state;
        job::Project left;
        left.job.settings.cellSide = "21";
        left.job.source.pixels.fill(0x00FF00);
        // No lock beside it: the instance that wrote it has ended.
        QVERIFY(job::WriteProjectFile(QDir(state.path()).filePath("autosave-1-0.tessarine"),
                                      job::ProjectBytes(left))
                    .isEmpty());
        auto window = testing::ShownMainWindow();
        QString asked;
        // Answers yes to the offer and keeps the question, whose opening words are checked below.
        window->Owner().on_recoveryQuestion = [&](const QString& text) {
            asked = text;
            return true;
        };
        window->Owner().OfferRecovery(state.path());
        QVERIFY2(asked.startsWith("Recover the unsaved work from "), qPrintable(asked));
        QCOMPARE(window->txtCellSide->text(), QStringLiteral("21"));
        QCOMPARE(window->picTureD(0)->GetPixel(3, 3), 0x00FF00);
        // Recovered work has not been saved as a project by the user, so it must count as changed.
        // The folder must also be empty afterwards, so the same work is not offered twice.
        QVERIFY(window->Owner().Project().Changed());
        QCOMPARE(QDir(state.path()).entryList(QDir::Files), QStringList());
    }
};

QTEST_MAIN(ProjectsWindowTest)
#include "test_projects.moc"
