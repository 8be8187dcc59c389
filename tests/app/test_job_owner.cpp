// The owner of the job: the job outlives the main window while another of its windows is
// open, the last window asks before unsaved work goes, an end from outside keeps the work
// for the next start, a recovered job keeps its file and original, and Ctrl+S saves the
// project from every window of the job, whose titles show the project.

#include <csignal>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include "app/EndRequests.h"
#include "app/HelpWindow.h"
#include "app/JobOwner.h"
#include "app/frmMain.h"
#include "chart/ChartDocument.h"
#include "editor/CopyModeWindow.h"
#include "editor/EditChartWindow.h"
#include "job/JobCommands.h"
#include "job/qt/Autosave.h"
#include "job/qt/ProjectFile.h"
#include "job/qt/ProjectSession.h"
#include "platform/qt/PictureBox.h"
#include "template/frmTemplate.h"
#include "tests/support/DesignView.h"
#include "tests/support/SmallDisk.h"

using namespace tessarine;

namespace {

// Cell `cell` of the palette's chart takes the next colour number, as a pencil would.
void editCell(job::JobSession& session, int palette, int cell) {
    // The old number is read first because the command carries both values. The new one is before
    // % 15 + 1, so 7 becomes 8 and 15 wraps round to 1. A number in 1 to 15 therefore stays in
    // that range and still differs from what it was, which makes each call a real change to the
    // job.
    const std::int16_t before =
        session.Current().Chart(palette).numbers[static_cast<std::size_t>(cell)];
    session.Do(std::make_unique<job::CellsCommand>(
        palette,
        std::vector<job::CellChange>{
            {.cell = cell, .before = before, .after = static_cast<std::int16_t>(before % 15 + 1)}},
        "Pencil"));
}

// Widgets that go through deleteLater are freed only when their DeferredDelete event is handled,
// which a test function that does not return to the event loop would not see. The null receiver
// flushes these events for all objects, so checks that a window or its job is gone belong after
// this call.
void deleteClosedWindows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The job as its autosave holds it.
std::optional<job::Project> autosaved(const JobOwner& owner) {
    // WriteNow starts the write and Wait holds until it is done. Without the wait, the file read
    // back could be an older one. The result is empty when the file does not read as a project.
    job::Autosave* autosave = owner.Autosaving();
    autosave->WriteNow();
    autosave->Wait();
    return job::ReadProjectFile(autosave->FilePath()).project;
}

// Returns an empty string once the window is active, and a short reason otherwise, so callers test
// isEmpty(). Key shortcuts are matched against the active window, so this has to succeed before a
// key is sent.
QString shownWindow(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window) ? QString() : QStringLiteral("not active");
}

} // namespace

// The tests either make a JobOwner first and hand it to frmMain, or let frmMain make its own and
// reach it through Owner(). The owner's questions are answered by the on_ callbacks, whose lambdas
// mostly refer to locals of the test.
class JobOwnerTest : public QObject {
    Q_OBJECT

private slots:
    // Settings stored by one test would still be there for the next, so each test starts from
    // cleared ones. The Design View is reached through a static function and would also carry
    // over, hence cleanup.
    void init() { QSettings("tessarine", "tessarine").clear(); }
    void cleanup() { testing::CloseDesignView(); }

    void theJobOutlivesTheMainWindowAndTheLastWindowAsks() {
        QTemporaryDir state;
        // A weak pointer watches the job without keeping it alive. The strong ones stay inside the
        // inner blocks, so that between them only the windows can hold the job.
        std::weak_ptr<JobOwner> weak;
        // A QPointer turns null when its object is deleted, which lets the test see the window go
        // without touching freed memory.
        QPointer<editor::EditChartWindow> editor;
        int asked = 0;
        QString question;
        // The callback reads this variable by reference, so the same lambda cancels the first
        // close and discards at the second.
        auto answer = JobOwner::UnsavedChoice::Cancel;
        {
            const std::shared_ptr<JobOwner> owner = JobOwner::Make();
            weak = owner;
            auto* window = new frmMain(owner);
            window->show();
            owner->KeepAutosave(state.path());
            owner->on_unsavedQuestion = [&](const QString& text) {
                ++asked;
                question = text;
                return answer;
            };
            QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
            // The second window must be open before the main window closes, or the main window
            // would be the last one and ask.
            owner->OpenEditChart(4);
            editor = editor::EditChartWindow::Existing(owner->Session(), 4);
            QVERIFY(editor);
            editCell(owner->Session(), 4, 10);
            // Not the last window: it closes without a question.
            QVERIFY(window->close());
            // The main window is really gone after this, not merely hidden, so the job's survival
            // below rests on the editor alone.
            deleteClosedWindows();
            QCOMPARE(asked, 0);
        }
        // The test's own strong pointer went with the block above, so a job that still exists is
        // held by the Edit Chart window.
        QVERIFY(!weak.expired());
        {
            // The lock lasts only for this block. Held any longer, it would keep the job alive
            // past the last window, and the check for expiry at the end would fail.
            const std::shared_ptr<JobOwner> owner = weak.lock();
            // Work done after the main window closed is still kept by the autosave.
            editCell(owner->Session(), 4, 11);
            // Cell 11 was changed with the main window already gone, so a match with the session's
            // charts shows that the autosave follows the job and not that window.
            const std::optional<job::Project> kept = autosaved(*owner);
            QVERIFY(kept.has_value());
            QVERIFY(kept->job.charts == owner->Session().Current().Charts());
        }
        // The path is taken now because there is no owner left to ask once the job has ended.
        const QString autosaveFile = weak.lock()->Autosaving()->FilePath();
        // The last window asks; Cancel keeps it and the job.
        QVERIFY(!editor->close());
        // One question in all: closing the main window added none, and the refused close of the
        // editor asked just once.
        QCOMPARE(asked, 1);
        QCOMPARE(question, QStringLiteral("Save changes to Untitled before closing?"));
        QVERIFY(editor->isVisible());
        // Discard ends the job, and nothing is kept for a recovery.
        answer = JobOwner::UnsavedChoice::Discard;
        // The edits are still unsaved after the Cancel, so this close asks again and now gets
        // Discard.
        QVERIFY(editor->close());
        deleteClosedWindows();
        QVERIFY(editor.isNull());
        QVERIFY(weak.expired());
        // Discard must remove the autosave file as well. Left in the folder, it would be found as
        // a leftover and offered at the next start.
        QVERIFY(!QFile::exists(autosaveFile));
        QVERIFY(!job::Autosave::FindLeftover(state.path()).has_value());
    }

    void saveAtTheLastWindowSavesAndCloses() {
        QTemporaryDir folder;
        const QString path = folder.filePath("evening.tessarine");
        // Made without an owner, the main window gets a job of its own, and being the only window
        // it is also the last.
        auto* window = new frmMain;
        window->show();
        JobOwner& owner = window->Owner();
        // Choosing Save for a job that has no file yet leads on to the question for a path, so
        // both callbacks are needed for the close to go through.
        owner.on_unsavedQuestion = [](const QString&) { return JobOwner::UnsavedChoice::Save; };
        owner.on_projectPath = [&](JobOwner::ProjectDialog) { return path; };
        QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        editCell(window->Session(), 2, 0);
        // The window deletes itself after closing, so it is watched through a QPointer. The
        // references to its owner must not be used from here on.
        QPointer<frmMain> watched = window;
        QVERIFY(window->close());
        deleteClosedWindows();
        QVERIFY(watched.isNull());
        const job::ProjectReading saved = job::ReadProjectFile(path);
        QVERIFY(saved.project.has_value());
        // The project holds the mapping's own result beside the edited charts. They differ only
        // because cell 0 of palette 2 was changed, so two equal tables here would mean that the
        // edit was lost on the way to the file.
        QVERIFY(!(*saved.project->job.charts == saved.project->job.mapping->result.ColorChoice));
    }

    void plainUseClosesWithoutAQuestion() {
        auto* window = new frmMain;
        window->show();
        int asked = 0;
        window->Owner().on_unsavedQuestion = [&](const QString&) {
            ++asked;
            // Cancel makes an unwanted question show twice: in the count, and in a close() that
            // returns false.
            return JobOwner::UnsavedChoice::Cancel;
        };
        // A mapping and an opened Design View are all that happens here. No cell is edited, so the
        // job counts as having nothing to lose.
        QTest::mouseClick(window->cmdClosestTwo, Qt::LeftButton);
        QTest::mouseClick(window->picTureD(3), Qt::LeftButton);
        QPointer<frmMain> watched = window;
        QVERIFY(window->close());
        // With the main window closed first, the Design View is the last window and the one that
        // could ask.
        QVERIFY(frmTemplate::Existing()->close());
        deleteClosedWindows();
        QCOMPARE(asked, 0);
        QVERIFY(watched.isNull());
    }

    void anEndFromOutsideKeepsTheWorkForTheNextStart() {
        QTemporaryDir state;
        // Turns the process's end signal into the Qt signal endRequested. It is made before the
        // signal is raised, since SIGTERM would otherwise end the test program by its default
        // action.
        EndRequests requests;
        palette::ColorChoiceTable charts;
        bool quitAsked = false;
        {
            const std::shared_ptr<JobOwner> owner = JobOwner::Make();
            auto* window = new frmMain(owner);
            window->show();
            owner->KeepAutosave(state.path());
            // The owner is the connection's context object, so the connection ends with the job,
            // and the lambda cannot run for an owner that is gone.
            connect(&requests, &EndRequests::endRequested, owner.get(), [&](bool quit) {
                owner->KeepWorkForNextStart();
                quitAsked = quit;
            });
            QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
            editCell(owner->Session(), 6, 100);
            // The table is copied out because the job it belongs to ends with this block and is
            // compared with the file afterwards.
            charts = *owner->Session().Current().Charts();
            ::raise(SIGTERM);
            // The request arrives through the event loop, so the check spins the loop until the
            // lambda has run. Only then is the work marked to be kept, which must come before the
            // window is deleted.
            QTRY_VERIFY(quitAsked);
            // The program ends without a question, as it does after the signal.
            delete window;
        }
        // The search runs after the job has ended, as the next start would, and finds the file
        // that an ordinary end would have removed.
        const std::optional<job::Autosave::Leftover> leftover =
            job::Autosave::FindLeftover(state.path());
        QVERIFY(leftover.has_value());
        const job::ProjectReading kept = job::ReadProjectFile(leftover->path);
        QVERIFY(kept.project.has_value());
        QVERIFY(*kept.project->job.charts == charts);
    }

    void aRecoveredJobKeepsItsFileAndOriginal() {
        QTemporaryDir folder;
        QTemporaryDir state;
        const QString picture = folder.filePath("harbour.png");
        QImage pixels(32, 32, QImage::Format_RGB32);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // A gradient with a different colour in each pixel. The largest values are 31 * 8
                // = 248 and 62 * 4 = 248, so no channel leaves 0 to 255.
                pixels.setPixel(x, y, qRgb(x * 8, y * 8, (x + y) * 4));
            }
        }
        QVERIFY(pixels.save(picture));
        QFile pictureFile(picture);
        QVERIFY(pictureFile.open(QIODevice::ReadOnly));
        // The file's bytes are kept, not its pixels, because the project must give back the
        // original as it was on disk, and a picture encoded again could show the same pixels with
        // other bytes.
        const QByteArray originalBytes = pictureFile.readAll();
        pictureFile.close();
        const QString path = folder.filePath("work.tessarine");
        palette::ColorChoiceTable charts;
        {
            const std::shared_ptr<JobOwner> owner = JobOwner::Make();
            auto* window = new frmMain(owner);
            window->show();
            owner->KeepAutosave(state.path());
            QVERIFY(window->LoadSourcePictureFile(picture));
            QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
            owner->on_projectPath = [&](JobOwner::ProjectDialog) { return path; };
            // The job now has a file, with the mapping in it but not the edit that follows. The
            // edited cell is therefore found only in the autosave.
            QVERIFY(owner->SaveProject());
            editCell(owner->Session(), 9, 3);
            charts = *owner->Session().Current().Charts();
            // As a crash would, the autosave is left behind.
            owner->KeepWorkForNextStart();
            delete window;
        }
        // The original is gone since: only the autosave's copy can bring it back.
        QVERIFY(QFile::remove(picture));

        auto* window = new frmMain;
        window->show();
        JobOwner& owner = window->Owner();
        // Answers yes to the offer, so the new window takes over the leftover job in place of its
        // own empty one.
        owner.on_recoveryQuestion = [](const QString&) { return true; };
        int asked = 0;
        owner.on_projectPath = [&](JobOwner::ProjectDialog) {
            ++asked;
            // Counts any request for a path. A recovered job already has its file, so the save
            // below must not come here.
            return QString();
        };
        owner.on_unsavedQuestion = [](const QString&) { return JobOwner::UnsavedChoice::Discard; };
        owner.OfferRecovery(state.path());
        // The path can only have come out of the autosave, as this second job has had no project
        // of its own.
        QCOMPARE(owner.Project().Path(), path);
        // The file on disk lacks the edit to cell 3 of palette 9, so the job must count as changed
        // even though nothing was edited since the recovery.
        QVERIFY(owner.Project().Changed());
        QVERIFY(*window->ColorChoice == charts);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
        // The save went to the remembered path without asking, and the checks below read that same
        // file.
        QCOMPARE(asked, 0);
        QVERIFY(!owner.Project().Changed());
        const job::ProjectReading saved = job::ReadProjectFile(path);
        QVERIFY(saved.project.has_value());
        // The picture file was removed before the recovery, so these bytes went from the first job
        // into the autosave, on into the second job and then into the project.
        QCOMPARE(saved.project->originalBytes, originalBytes);
        QVERIFY(*saved.project->job.charts == charts);
        delete window;
    }

    void ctrlSSavesFromEveryWindowOfTheJob() {
        QTemporaryDir folder;
        const QString path = folder.filePath("every.tessarine");
        auto* window = new frmMain;
        window->show();
        JobOwner& owner = window->Owner();
        owner.on_unsavedQuestion = [](const QString&) { return JobOwner::UnsavedChoice::Discard; };
        int asked = 0;
        owner.on_projectPath = [&](JobOwner::ProjectDialog) {
            ++asked;
            return path;
        };
        // The mapping comes first because the windows opened below show charts, and a click on a
        // preview opens no Design View until there are numbers.
        QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        QTest::mouseClick(window->picTureD(2), Qt::LeftButton);
        owner.OpenEditChart(2);
        owner.OpenCopyMode(2);
        window->OpenMosaicWindow();
        owner.OpenPalettesWindow(2);
        owner.OpenCompareWindow();
        job::JobSession& session = window->Session();
        // One window under test. titled says whether its title carries the project's name and the
        // modified mark.
        struct Case {
            const char* name;
            QWidget* window;
            bool titled;
        };
        // The windows are looked up, not created, so a null pointer means that the opening above
        // failed. The loop checks for that before it uses one.
        const Case cases[] = {
            {"main window", window, false},
            {"Design View", frmTemplate::Existing(), false},
            {"Edit Chart", editor::EditChartWindow::Existing(session, 2), true},
            {"Copy Mode", editor::CopyModeWindow::Existing(session, 2), true},
            {"Mosaic", owner.MosaicWindowShown(), true},
            {"Palettes", owner.PalettesWindowShown(), true},
            {"Compare Palettes", owner.CompareWindowShown(), true},
        };
        int cell = 0;
        for (const Case& test : cases) {
            QVERIFY2(test.window != nullptr, test.name);
            // Each pass changes another cell, 0 to 6, so the project has something unsaved before
            // each window's Ctrl+S. Without that, a window that ignores the key would pass on the
            // save made by the one before it.
            editCell(session, 2, cell++);
            QVERIFY(owner.Project().Changed());
            if (test.titled) {
                QVERIFY2(test.window->isWindowModified(), test.name);
            }
            QVERIFY2(shownWindow(test.window).isEmpty(), test.name);
            QTest::keyClick(test.window, Qt::Key_S, Qt::ControlModifier);
            QVERIFY2(!owner.Project().Changed(), test.name);
            if (test.titled) {
                // The title is checked after the save because the project has no file name before
                // the first one. Qt replaces [*] with the modified mark on screen, but
                // windowTitle() still returns the placeholder itself.
                QVERIFY2(test.window->windowTitle().endsWith(
                             QStringLiteral(" \u2013 every.tessarine[*]")),
                         qPrintable(test.window->windowTitle()));
                QVERIFY2(!test.window->isWindowModified(), test.name);
            }
        }
        // Only the first save asked for a name.
        QCOMPARE(asked, 1);
        // The main window keeps its plain title even with a project open, which is why its row is
        // not marked as titled.
        QCOMPARE(window->windowTitle(), QStringLiteral("Tessarine"));
        const job::ProjectReading saved = job::ReadProjectFile(path);
        QVERIFY(saved.project.has_value());
        QVERIFY(saved.project->job.charts == session.Current().Charts());
        for (const Case& test : cases) {
            // The job ends with the last of these windows, so the references owner and session are
            // not used after this loop.
            delete test.window;
        }
    }

    void f1OpensTheHandbookAtTheWindowsPage() {
        auto* window = new frmMain;
        window->show();
        JobOwner& owner = window->Owner();
        owner.on_unsavedQuestion = [](const QString&) { return JobOwner::UnsavedChoice::Discard; };
        QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        QTest::mouseClick(window->picTureD(5), Qt::LeftButton);
        owner.OpenEditChart(5);
        owner.OpenCopyMode(5);
        window->OpenMosaicWindow();
        owner.OpenPalettesWindow(5);
        owner.OpenCompareWindow();
        job::JobSession& session = window->Session();
        // Each window is paired with the handbook page it should open. The same list serves the
        // menu checks and the deletion further down.
        const std::pair<QWidget*, QString> cases[] = {
            {window, "main-window.md"},
            {frmTemplate::Existing(), "design-view.md"},
            {editor::EditChartWindow::Existing(session, 5), "edit-chart.md"},
            {editor::CopyModeWindow::Existing(session, 5), "copy-mode.md"},
            {owner.MosaicWindowShown(), "mosaic.md"},
            {owner.PalettesWindowShown(), "palettes.md"},
            {owner.CompareWindowShown(), "fit-and-compare.md"},
        };
        for (const auto& [shown, page] : cases) {
            QVERIFY2(shown != nullptr, qPrintable(page));
            QVERIFY2(shownWindow(shown).isEmpty(), qPrintable(page));
            QTest::keyClick(shown, Qt::Key_F1);
            // There is one help window, which F1 turns to another page. From the second pass on it
            // is already open at the previous window's page, so the page check also shows that it
            // moves.
            HelpWindow* help = HelpWindow::Existing();
            QVERIFY2(help != nullptr, qPrintable(page));
            QCOMPARE(help->CurrentPage(), page);
            // Page text that is not empty shows that the page was really loaded, not just named as
            // the current one.
            QVERIFY(!help->Browser().toPlainText().isEmpty());
        }
        // The search goes over every page.
        HelpWindow* help = HelpWindow::Existing();
        QVERIFY(help->Search(QStringLiteral("copy mode")) >= 2);
        bool copyModePage = false;
        for (int row = 0; row < help->Results().count(); ++row) {
            // The result's page name is read from its UserRole data, apart from the text shown to
            // the user. One matching row is enough, as the or keeps an earlier hit.
            copyModePage =
                copyModePage ||
                help->Results().item(row)->data(Qt::UserRole).toString() == "copy-mode.md";
        }
        QVERIFY(copyModePage);
        QCOMPARE(help->Search(QStringLiteral("no such words anywhere")), 0);
        // The windows of our own have menu bars: File first, with the project commands
        // whose keys the window has, and Help last; the main window and the Design View
        // have none.
        for (const auto& [shown, page] : cases) {
            // findChild gives null when there is no menu bar. For the main window and the Design
            // View, a bar without entries is accepted as well.
            auto* bar = shown->findChild<QMenuBar*>();
            if (shown == window || shown == frmTemplate::Existing()) {
                QVERIFY2(bar == nullptr || bar->actions().isEmpty(), qPrintable(page));
                continue;
            }
            QVERIFY2(bar != nullptr, qPrintable(page));
            const QList<QAction*> menus = bar->actions();
            QCOMPARE(menus.constFirst()->text(), QStringLiteral("&File"));
            QCOMPARE(menus.constLast()->text(), QStringLiteral("&Help"));
            QStringList file;
            for (const QAction* item : menus.constFirst()->menu()->actions()) {
                file << item->text();
            }
            // The names are gathered first so that a failure can print the whole menu. The dots in
            // "Open Project..." are part of the text and must match.
            QVERIFY2(file.contains("Save Project") && file.contains("Open Project..."),
                     qPrintable(file.join(", ")));
            const bool hasEdit = std::ranges::any_of(
                menus, [](const QAction* menu) { return menu->text() == "&Edit"; });
            QVERIFY2(hasEdit, qPrintable(page));
        }
        // The help window belongs to none of the listed windows and is deleted by itself, or it
        // would stay open into the next test.
        delete help;
        for (const auto& [shown, page] : cases) {
            delete shown;
        }
    }

    // Edit Chart's colour counts and figures follow the chart whatever changes it: a palette
    // mapped again, new colours, and their undo.
    void editChartsCountsFollowEveryChange() {
        auto window = std::make_unique<frmMain>();
        JobOwner& owner = window->Owner();
        owner.on_question = [](const QString&) { return true; };
        QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        owner.OpenEditChart(3);
        job::JobSession& session = window->Session();
        auto* editor = editor::EditChartWindow::Existing(session, 3);
        QVERIFY(editor != nullptr);
        // Counts each colour straight from the chart's numbers and compares that with the editor's
        // list. Events are processed first so that updates still waiting in the queue reach the
        // list.
        const auto verifyCounts = [&] {
            QCoreApplication::processEvents();
            const chart::ChartDocument& chart = session.Current().Chart(3);
            for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
                const auto count = std::ranges::count(chart.numbers, k);
                const QString text = editor->Colours().item(k - 1)->text();
                // The tab pins down the whole figure: without it, "2 cells" would also match the
                // end of "12 cells". Exactly one cell takes the singular, while a colour that is
                // not used reads "0 cells".
                QVERIFY2(text.endsWith(count == 1 ? QStringLiteral("\t1 cell")
                                                  : QStringLiteral("\t%1 cells").arg(count)),
                         qPrintable(QStringLiteral("colour %1: %2").arg(k).arg(text)));
            }
        };
        verifyCounts();
        // Palette 3's colours turned round, then mapped again: other numbers.
        palette::PaletteTable turned = session.Current().Palettes();
        for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
            // The colours are read from the session's table, not from the copy being filled.
            // Reading from the copy would, past the middle, pick up colours already swapped and
            // give a mirrored half instead of a reversal.
            turned(3, k) = session.Current().Palettes()(3, palette::ColorsPerPalette + 1 - k);
        }
        QVERIFY(owner.ReplacePalettes(turned, "Change Colours"));
        verifyCounts();
        // Replacing the palettes and mapping again are two steps on the undo stack. The first undo
        // below therefore takes back the mapping, the second the colours, and two redos are needed
        // to return.
        QVERIFY(owner.MapPaletteAgain(3));
        verifyCounts();
        session.UndoStack().undo();
        verifyCounts();
        session.UndoStack().undo();
        verifyCounts();
        session.UndoStack().redo();
        session.UndoStack().redo();
        verifyCounts();
        // The unique_ptr frees only the main window, so the editor has to be deleted here.
        delete editor;
    }

    // A picture named relative to the folder the program started in is kept by its
    // absolute path, so that a project finds it from anywhere.
    void aPictureIsKeptByItsAbsolutePath() {
        QTemporaryDir folder;
        QImage picture(32, 32, QImage::Format_RGB32);
        picture.fill(qRgb(10, 20, 30));
        QVERIFY(picture.save(folder.filePath("near.png")));
        // The current folder belongs to the whole process. It is put back before the load is
        // checked, because a failing QVERIFY returns at once and would leave later tests in a
        // folder that is about to be deleted.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        auto window = std::make_unique<frmMain>();
        const bool loaded = window->LoadSourcePictureFile("near.png");
        QDir::setCurrent(before);
        QVERIFY(loaded);
        QCOMPARE(QString::fromStdString(window->Session().Current().Source().originalPath),
                 QFileInfo(folder.filePath("near.png")).absoluteFilePath());
    }

    // An autosave this Tessarine cannot read is neither offered nor thrown away: it is kept
    // aside and named; a lock that names no process is cleaned, and its autosave offered.
    void leftoversThatCannotBeReadAreKeptAndGarbageLocksCleaned() {
        QTemporaryDir state;
        const QString unreadable = state.filePath("autosave-1-aaaaaaaa.tessarine");
        QFile cut(unreadable);
        QVERIFY(cut.open(QIODevice::WriteOnly));
        // Valid JSON with a format and version but no job in it. It cannot be read as a project,
        // and the version is what makes the message speak of a newer Tessarine.
        cut.write(R"({"format":"tessarine-project","version":2})");
        cut.close();
        auto window = std::make_unique<frmMain>();
        QStringList told;
        window->Owner().on_message = [&](const QString& text) { told << text; };
        int offered = 0;
        window->Owner().on_recoveryQuestion = [&](const QString&) {
            ++offered;
            // Declining is enough here, as the test only counts whether an offer was made.
            return false;
        };
        window->Owner().OfferRecovery(state.path());
        QCOMPARE(offered, 0);
        QCOMPARE(told.size(), 1);
        // The file keeps its name behind the prefix "unreadable-". The message must give this new
        // path, since the old one no longer exists.
        const QString aside = state.filePath("unreadable-autosave-1-aaaaaaaa.tessarine");
        QVERIFY2(told.constFirst().contains(aside), qPrintable(told.constFirst()));
        QVERIFY(told.constFirst().contains("newer Tessarine"));
        QVERIFY(QFile::exists(aside));
        QVERIFY(!QFile::exists(unreadable));

        // A readable autosave whose lock is garbage, old enough not to be one being written.
        job::Project project;
        // WriteProjectFile returns an error text, so an empty string means success. A default
        // project is readable, which leaves the lock as the only odd thing about this autosave.
        QVERIFY(job::WriteProjectFile(state.filePath("autosave-2-bbbbbbbb.tessarine"),
                                      job::ProjectBytes(project))
                    .isEmpty());
        // The lock belongs to the autosave with the same name before the extension.
        const QString lock = state.filePath("autosave-2-bbbbbbbb.lock");
        QFile garbage(lock);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("not a lock");
        garbage.close();
        QVERIFY(garbage.open(QIODevice::ReadWrite));
        // The time is set after the content is written and the file opened again, because writing
        // would move it back to the present. The file must be open for setFileTime to work.
        QVERIFY(garbage.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                    QFileDevice::FileModificationTime));
        garbage.close();
        window->Owner().OfferRecovery(state.path());
        // One offer over both calls: the readable autosave is offered, and the file set aside
        // earlier is not.
        QCOMPARE(offered, 1);
    }

    void anAutosaveThatCannotWriteSaysSoOnce() {
        QTemporaryDir folder;
        const QString notAFolder = folder.filePath("state");
        QFile file(notAFolder);
        // An ordinary file now stands where the autosave needs a folder, so nothing can be created
        // below that path.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        auto window = std::make_unique<frmMain>();
        QStringList told;
        // The callback must be set before KeepAutosave, because the failure is told during that
        // call and checked without running the event loop.
        window->Owner().on_message = [&](const QString& text) { told << text; };
        window->Owner().KeepAutosave(notAFolder);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.constFirst().contains(notAFolder), qPrintable(told.constFirst()));
        // The autosave object still exists after the failure, but it is not active.
        QVERIFY(!window->Owner().Autosaving()->Active());
    }

    void anAutosaveOnAFullDiskSaysSoOnce() {
        QTemporaryDir folder;
        const testing::SmallDisk disk(folder.path().toStdString());
        if (!disk.Mounted()) {
            QSKIP("a small file system to fill needs root");
        }
        auto window = std::make_unique<frmMain>();
        QStringList told;
        window->Owner().on_message = [&](const QString& text) { told << text; };
        // The autosave starts while there is still room and must do so without a message. The disk
        // is filled only afterwards, so the failure comes from a later write.
        window->Owner().KeepAutosave(folder.path());
        QVERIFY(told.isEmpty());
        disk.Fill();
        QTest::mouseClick(window->cmdClosest, Qt::LeftButton);
        for (int write = 0; write < 3; ++write) {
            // A new cell each time gives all three writes something to store. Each of them meets
            // the full disk, yet only the first may be told.
            editCell(window->Session(), 3, write);
            window->Owner().Autosaving()->WriteNow();
            window->Owner().Autosaving()->Wait();
            // The report of a failed write may be waiting in the event queue, so it is delivered
            // before the next round.
            QCoreApplication::processEvents();
        }
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.constFirst().contains("No space left on device"),
                 qPrintable(told.constFirst()));
        // The window is destroyed while told, which the message callback refers to, still exists.
        // Locals go in reverse order, so at the end of the function told would go first.
        window.reset();
    }

    // A project open in another Tessarine is opened only as a copy; a file written elsewhere
    // since it was opened is never replaced without asking.
    void aProjectIsNeverTakenFromAnotherInstance() {
        QTemporaryDir folder;
        const QString path = folder.filePath("shared.tessarine");
        auto first = std::make_unique<frmMain>();
        first->Owner().on_projectPath = [&](JobOwner::ProjectDialog) { return path; };
        QTest::mouseClick(first->cmdClosest, Qt::LeftButton);
        // This save ties the first window's job to the path and makes it the instance that has the
        // project open.
        QVERIFY(first->Owner().SaveProject());

        auto second = std::make_unique<frmMain>();
        QString asked;
        bool copy = false;
        second->Owner().on_openCopyQuestion = [&](const QString& text) {
            asked = text;
            return copy;
        };
        // With the copy declined, OpenProject returns false and the second job stays empty.
        QVERIFY(!second->Owner().OpenProject(path));
        QVERIFY(asked.contains("is open in another Tessarine"));
        QVERIFY(!second->ColorChoice.has_value());
        copy = true;
        QVERIFY(second->Owner().OpenProject(path));
        // The copy has no path and counts as changed, so saving it has to ask for a file and does
        // not write over the first one's project.
        QVERIFY(second->Owner().Project().Path().isEmpty());
        QVERIFY(second->Owner().Project().Changed());
        QVERIFY(*second->ColorChoice == *first->ColorChoice);
        // Once the first lets the file go, it opens as itself.
        first.reset();
        auto third = std::make_unique<frmMain>();
        QVERIFY(third->Owner().OpenProject(path));
        QCOMPARE(third->Owner().Project().Path(), path);

        // Written by someone else since: asked, and Cancel leaves that file as it is.
        job::Project other;
        // One setting that differs from the default, and no charts, so this file cannot be
        // mistaken for the third window's job.
        other.job.settings.cellSide = "21";
        const QByteArray otherBytes = job::ProjectBytes(other);
        // Written straight to the path, past the third window's job, just as another program would
        // do it.
        QVERIFY(job::WriteProjectFile(path, otherBytes).isEmpty());
        editCell(third->Session(), 1, 0);
        int questions = 0;
        auto choice = JobOwner::ChangedFileChoice::Cancel;
        third->Owner().on_changedFileQuestion = [&](const QString&) {
            ++questions;
            return choice;
        };
        QVERIFY(!third->Owner().SaveProject());
        QCOMPARE(questions, 1);
        QFile onDisk(path);
        QVERIFY(onDisk.open(QIODevice::ReadOnly));
        // Compared byte for byte: a save that asked, was cancelled and still wrote would show
        // here.
        QCOMPARE(onDisk.readAll(), otherBytes);
        onDisk.close();
        choice = JobOwner::ChangedFileChoice::Replace;
        QVERIFY(third->Owner().SaveProject());
        QVERIFY(job::ReadProjectFile(path).project->job.charts ==
                third->Session().Current().Charts());
        // Its own save is no change by someone else.
        editCell(third->Session(), 1, 1);
        QVERIFY(third->Owner().SaveProject());
        // Two questions in all, one answered Cancel and one Replace. A third would mean that the
        // job took its own last write for somebody else's.
        QCOMPARE(questions, 2);
    }
};

QTEST_MAIN(JobOwnerTest)
#include "test_job_owner.moc"
