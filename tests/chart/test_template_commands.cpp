// The "Design View"'s commands on the real windows: the document the main window hands
// over, the menu and its shortcuts, saving through Qt's file dialog, the messages when
// something fails, the print preview and the Copy Plan window.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/frmMain.h"
#include "chart/qt/ChartPrinting.h"
#include "chart/qt/CopyPlanWindow.h"
#include "platform/qt/PictureBox.h"
#include "platform/qt/QtColors.h"
#include "template/TemplateCommands.h"
#include "template/frmTemplate.h"

namespace tessarine {
namespace {

// Drives the chart window's commands through real windows. Most tests start from shownChart(),
// which clicks a mapping button and then a palette preview on the frmMain that init() made, and
// works on the frmTemplate that opens. What the commands report reaches messages_ through the
// on_message callback, so failures can be checked as data. A modal dialog holds up the trigger()
// that opened it, so its answers are put into a zero timer before the action is triggered. The
// tests of names and formats call static functions of TemplateCommands and need no chart.
struct Message {
    QString title;
    QString text;
};

// The order of the clicks matters: the mapping fills the previews first, and the click on a
// preview then hands that palette's result to the chart. The window comes from Existing(), which
// gives null when no chart is open, so a caller must check it. A chart that is already open is
// meant to follow the new click.
frmTemplate* chartAfterMapping(frmMain& window, QPushButton* mapping, int palette) {
    QTest::mouseClick(mapping, Qt::LeftButton);
    QTest::mouseClick(window.picTureD(palette), Qt::LeftButton);
    return frmTemplate::Existing();
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the rows for the test of
// the same name, and init() and cleanup() run around each row, not just around each test.
class TemplateCommandsTest : public QObject {
    Q_OBJECT

private:
    // Rebuilt by init() for each run, so no mapping made in one test shows in the next.
    std::unique_ptr<frmMain> main_;
    // Filled by the callback that shownChart() installs and emptied by init(), so a test may count
    // its messages from zero.
    QList<Message> messages_;

    // The callback is installed only once the chart exists, so anything reported while it opens is
    // not collected. A null chart is passed on unchanged: a QVERIFY in here would leave only this
    // helper, so the tests check the pointer themselves.
    frmTemplate* shownChart(int palette = 7) {
        frmTemplate* chart = chartAfterMapping(*main_, main_->cmdClosest, palette);
        if (chart != nullptr) {
            chart->Commands().on_message = [this](const QString& title, const QString& text) {
                messages_.push_back({title, text});
            };
        }
        return chart;
    }

private slots:
    void init() {
        main_ = std::make_unique<frmMain>();
        main_->show();
        messages_.clear();
    }

    // The chart is closed before the main window that opened it goes. Existing() may be null here,
    // since some tests open no chart or build their own.
    void cleanup() {
        if (frmTemplate* chart = frmTemplate::Existing()) {
            chart->close();
        }
        main_.reset();
        // Windows that were scheduled with deleteLater() are destroyed now, before the next
        // init(), instead of waiting for an event loop to reach them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void theClickedPreviewHandsItsDocumentOver() {
        frmTemplate* chart = shownChart(7);
        QVERIFY(chart != nullptr);
        const chart::ChartDocument* document = chart->Commands().Document();
        QVERIFY(document != nullptr);
        QCOMPARE(document->caption.palette, 7);
        QCOMPARE(document->caption.mappingName, std::string("Closest Color"));
        QCOMPARE(document->caption.pictureName, std::string());
        QCOMPARE(document->caption.PictureText(), std::string("built-in picture"));
        for (int row = 1; row <= 32; ++row) {
            for (int column = 1; column <= 32; ++column) {
                // The two sides index differently: NumberAt takes row then column, ColorChoice
                // takes palette, column, row. Both count from 1 to 32. Swapping the last two would
                // compare the picture with its mirror along the diagonal.
                QCOMPARE(document->NumberAt(row, column),
                         int{(*main_->ColorChoice)(7, column, row)});
            }
        }
        // The built-in picture on palette 7: 186 changes of colour along the rows, 13
        // colour by colour.
        QCOMPARE(document->plan.rowByRowSwitches, 186);
        QCOMPARE(document->plan.switches, 13);

        // Another mapping and another preview: the document follows.
        chartAfterMapping(*main_, main_->cmdClosestTwo, 3);
        // The document is asked for again, so the check does not rest on the earlier pointer still
        // naming the one shown. The window is still the first one, which proves that the second
        // click reused it.
        QCOMPARE(chart->Commands().Document()->caption.palette, 3);
        QCOMPARE(chart->Commands().Document()->caption.mappingName,
                 std::string("Semi-Random (Speckly)"));
        QCOMPARE(chart->Commands().Document()->NumberAt(5, 9), int{(*main_->ColorChoice)(3, 9, 5)});
    }

    void aDoubleClickLeavesTheDocumentAlone() {
        frmTemplate* chart = shownChart(7);
        QVERIFY(chart != nullptr);
        // A copy of the 32 x 32 = 1024 numbers. A reference would compare the document with itself
        // and pass whatever the click did.
        const std::array<int, 1024> before = chart->Commands().Document()->numbers;
        const RGBValue backBefore = chart->BackColor();
        QTest::mouseDClick(chart, Qt::LeftButton, {}, QPoint(3, 3));
        // Shows that the double click really reached the window; without this the comparison below
        // would also pass if nothing had happened.
        QVERIFY(chart->BackColor() != backBefore);
        QVERIFY(chart->Commands().Document()->numbers == before);
    }

    void theMenuHasItsActionsAndShortcuts() {
        // Built directly and given no document, which is the state in which the actions must be
        // disabled.
        frmTemplate chart;
        TemplateCommands& commands = chart.Commands();
        struct Expected {
            QAction* action;
            const char* text;
            QKeySequence shortcut;
        };
        const Expected expected[] = {
            {commands.SaveAction(), "Export Chart...",
             QKeySequence(QStringLiteral("Ctrl+Shift+E"))},
            {commands.PrintAction(), "Print...", QKeySequence(QStringLiteral("Ctrl+P"))},
            {commands.PreviewAction(), "Print Preview...", QKeySequence()},
            {commands.CopyAction(), "Copy Chart", QKeySequence(QStringLiteral("Ctrl+C"))},
            {commands.PlanAction(), "Copy Plan...", QKeySequence()},
        };
        QStringList menuTexts;
        for (QAction* action : commands.Menu()->actions()) {
            // Separators are actions too, and would put empty texts into the list.
            if (!action->isSeparator()) {
                menuTexts << action->text();
            }
        }
        QCOMPARE(menuTexts,
                 QStringList({"Export Chart...", "Print...", "Print Preview...", "Copy Chart",
                              "Copy Plan...", "Symbols Instead of Numbers", "Mark Copied Cells"}));
        for (const Expected& item : expected) {
            QCOMPARE(item.action->text(), QString::fromLatin1(item.text));
            // An empty QKeySequence in the table means that the action must have no shortcut, so a
            // shortcut added by accident fails here.
            QCOMPARE(item.action->shortcut(), item.shortcut);
            // On the window itself, so that the shortcuts work without the menu.
            QVERIFY(chart.actions().contains(item.action));
            // Nothing to save before a chart has been built.
            QVERIFY(!item.action->isEnabled());
        }
    }

    void aRightClickOpensTheMenuAndChangesNothing() {
        frmTemplate* chart = shownChart(5);
        QVERIFY(chart != nullptr);
        const RGBValue back = chart->BackColor();
        const std::uint32_t bar = chart->Label(templates::LabelId::VertLine()).backColor;
        // The event carries the same point twice, in the window's coordinates and in the screen's.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                                chart->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(chart, &event);
        // The menu must open without a loop of its own: if sendEvent() waited for the menu to
        // close, the close() below would never be reached.
        QTRY_VERIFY(chart->Commands().Menu()->isVisible());
        chart->Commands().Menu()->close();
        QCOMPARE(chart->BackColor(), back);
        QCOMPARE(chart->Label(templates::LabelId::VertLine()).backColor, bar);
    }

    void ctrlCCopiesTheChartAsAPicture() {
        frmTemplate* chart = shownChart(7);
        QVERIFY(chart != nullptr);
        chart->activateWindow();
        // Shortcuts go to the active window only, so the key press has to wait until the window
        // system has made this one active.
        QVERIFY(QTest::qWaitForWindowActive(chart));
        // Emptied first, so that a picture left there earlier cannot pass for the copied chart.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(chart, Qt::Key_C, Qt::ControlModifier);
        const QImage copied = QGuiApplication::clipboard()->image();
        QVERIFY(!copied.isNull());
        const QSizeF page = chart::PagePoints(chart::ChartPageSize(chart::PaperChoice::Local));
        // Points are 1/72 inch and the copy is drawn at 150 dots per inch: a page 612 points wide
        // gives 612 * 150 / 72 = 1275 pixels. The width is worked out from the page because the
        // paper is not fixed here.
        QCOMPARE(copied.width(), qRound(page.width() * 150 / 72));
    }

    void saveAsThroughTheFileDialog_data() {
        QTest::addColumn<QString>("typed");
        // An index into SaveFilters(): 0 is PDF, 1 is SVG, 2 is PNG.
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::newRow("SVG by its filter") << "chart" << 1 << "chart.svg";
        // The extension wins over the PDF filter and keeps the case it was typed in.
        QTest::newRow("PNG by its extension") << "chart.PNG" << 0 << "chart.PNG";
        QTest::newRow("PDF, the first filter") << "chart" << 0 << "chart.pdf";
        // Qt's file dialog uses double quotes to separate several names, so these two rows check
        // that a quote stays an ordinary character.
        QTest::newRow("a double quote is part of the one name") << "a\"b" << 1 << "a\"b.svg";
        QTest::newRow("a quoted name stays whole") << "\"c d\".png" << 1 << "\"c d\".png";
    }

    void saveAsThroughTheFileDialog() {
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QFETCH(QString, written);
        frmTemplate* chart = shownChart(7);
        QVERIFY(chart != nullptr);
        QTemporaryDir folder;
        bool sawDialog = false;
        // Fires inside the dialog's own event loop. A QVERIFY that fails in the lambda leaves only
        // the lambda, and if no dialog opened nothing in here could tell the test; sawDialog
        // carries that out.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            sawDialog = true;
            // The steps below find the name box as a child widget, which only Qt's own dialog has.
            QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
            dialog->selectNameFilter(TemplateCommands::SaveFilters().at(filter));
            dialog->setDirectory(folder.path());
            auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(nameBox != nullptr);
            // The offered name is the picture's and the palette's, as the CLI names it.
            QCOMPARE(nameBox->text(), QStringLiteral("picture-p07"));
            nameBox->setText(typed);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        chart->Commands().SaveAction()->trigger();
        QVERIFY(sawDialog);
        QVERIFY(messages_.isEmpty());
        QVERIFY2(QFileInfo::exists(folder.filePath(written)),
                 qPrintable(QDir(folder.path()).entryList(QDir::Files).join(QLatin1Char(','))));
        // Exactly one file: neither a second format nor a temporary file may stay behind.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 1);
    }

    // The save dialog's option leaves the commonest colour blank in a chart with symbols;
    // without symbols it is there but cannot be ticked.
    void saveAsCanLeaveTheCommonestColourBlank() {
        frmTemplate* chart = shownChart(7);
        QVERIFY(chart != nullptr);
        QTemporaryDir folder;
        // Starts as true so that a dialog that never opened fails the check after trigger().
        bool enabledWithNumbers = true;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            auto* blank = dialog->findChild<QCheckBox*>(QStringLiteral("commonestBlank"));
            QVERIFY(blank != nullptr);
            enabledWithNumbers = blank->isEnabled();
            dialog->reject();
        });
        chart->Commands().SaveAction()->trigger();
        QVERIFY(!enabledWithNumbers);

        // The second dialog must offer the box enabled, since it depends on this action's state
        // when the dialog opens.
        chart->Commands().SymbolsAction()->setChecked(true);
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            auto* blank = dialog->findChild<QCheckBox*>(QStringLiteral("commonestBlank"));
            QVERIFY(blank != nullptr && blank->isEnabled() && blank->isVisible());
            blank->setChecked(true);
            dialog->setDirectory(folder.path());
            dialog->selectFile(folder.filePath("blank.svg"));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        chart->Commands().SaveAction()->trigger();
        // The choice outlives the dialog: the commands keep it, and SaveMarks() combines it with
        // the symbols setting.
        QVERIFY(chart->Commands().CommonestBlank());
        QCOMPARE(chart->Commands().SaveMarks(), chart::CellMarks::SymbolsBlankCommonest);

        QFile saved(folder.filePath("blank.svg"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QBuffer expected;
        expected.open(QIODevice::WriteOnly);
        // The expected bytes come from writing the same document directly with the marks spelled
        // out, so the file shows that the tick reached the writer, not just the setting.
        QVERIFY(chart::WriteChart(
            expected, *chart->Commands().Document(),
            {.format = chart::ChartFormat::Svg, .marks = chart::CellMarks::SymbolsBlankCommonest}));
        QCOMPARE(saved.readAll(), expected.data());
    }

    void anExistingFileIsReplacedOnlyWhenTheUserSaysSo() {
        frmTemplate* chart = shownChart(7);
        QVERIFY(chart != nullptr);
        QTemporaryDir folder;
        QFile old(folder.filePath(QStringLiteral("chart.pdf")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        bool asked = false;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            dialog->setDirectory(folder.path());
            // "chart" with the PDF filter means chart.pdf, which exists: the dialog asks,
            // the answer is no, and the dialog is left without saving.
            dialog->selectFile(QStringLiteral("chart"));
            // Armed before accept(), because accept() does not return until the question has been
            // answered.
            QTimer::singleShot(0, this, [&, dialog] {
                auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(question != nullptr);
                // The whole path that would be written, not only the file's name.
                asked = question->text().contains(
                    QDir::toNativeSeparators(folder.filePath(QStringLiteral("chart.pdf"))));
                question->button(QMessageBox::No)->click();
                // Queued rather than called, so that the dialog is rejected only after the
                // question has closed and accept() has come back to the dialog's loop.
                QTimer::singleShot(0, dialog, &QDialog::reject);
            });
            QMetaObject::invokeMethod(dialog, "accept");
        });
        chart->Commands().SaveAction()->trigger();
        QVERIFY(asked);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }

    void theOfferedNameIsThePicturesAndThePalettes_data() {
        QTest::addColumn<QString>("pictureName");
        QTest::addColumn<int>("palette");
        QTest::addColumn<QString>("offered");
        // The palette is padded to two digits: 7 gives p07 and 12 gives p12.
        QTest::newRow("a photo") << "photo.jpg" << 7 << "photo-p07";
        QTest::newRow("the built-in picture") << "" << 12 << "picture-p12";
        QTest::newRow("only the last extension goes") << "icons.tar.png" << 3 << "icons.tar-p03";
        // Dots alone leave nothing to name a file by, so the fallback for an empty name is used.
        QTest::newRow("a name of dots") << ".." << 16 << "picture-p16";
    }

    void theOfferedNameIsThePicturesAndThePalettes() {
        QFETCH(QString, pictureName);
        QFETCH(int, palette);
        QFETCH(QString, offered);
        chart::ChartDocument document;
        document.caption.palette = palette;
        document.caption.pictureName = pictureName.toStdString();
        QCOMPARE(TemplateCommands::SuggestedName(document), offered);
    }

    void theNameDecidesTheFormat_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("format");
        const QStringList filters = TemplateCommands::SaveFilters();
        QTest::newRow("pdf extension")
            << "/x/a.pdf" << 2 << "/x/a.pdf" << int(chart::ChartFormat::Pdf);
        QTest::newRow("svg extension")
            << "/x/a.svg" << 0 << "/x/a.svg" << int(chart::ChartFormat::Svg);
        QTest::newRow("upper case")
            << "/x/a.Png" << 0 << "/x/a.Png" << int(chart::ChartFormat::Png);
        QTest::newRow("no extension, PNG filter")
            << "/x/a" << 2 << "/x/a.png" << int(chart::ChartFormat::Png);
        // An extension that is no chart format is kept as part of the name, and the filter's is
        // added after it instead of replacing it.
        QTest::newRow("other extension")
            << "/x/a.jpg" << 1 << "/x/a.jpg.svg" << int(chart::ChartFormat::Svg);
        // The ".2" must not be taken for an extension, or the file would lose part of its name.
        QTest::newRow("dots in the name")
            << "/x/v1.2" << 0 << "/x/v1.2.pdf" << int(chart::ChartFormat::Pdf);
    }

    void theNameDecidesTheFormat() {
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QFETCH(QString, path);
        QFETCH(int, format);
        const auto [resolved, chosen] =
            TemplateCommands::ResolveSaveName(typed, TemplateCommands::SaveFilters().at(filter));
        QCOMPARE(resolved, path);
        QCOMPARE(int(chosen), format);
    }

    void aFailedSaveSaysWhichFileAndWhy() {
        frmTemplate* chart = shownChart(7);
        QVERIFY(chart != nullptr);
        QTemporaryDir folder;
        // The subfolder is never created, so opening the file must fail. Calling SaveChartTo()
        // directly leaves the dialog out of it.
        const QString path = folder.filePath(QStringLiteral("missing/chart.pdf"));
        QVERIFY(!chart->Commands().SaveChartTo(path));
        QCOMPARE(messages_.size(), 1);
        QVERIFY(messages_.front().text.contains(path));
        QVERIFY(messages_.front().text.contains(QStringLiteral("No such file or directory")));
        QVERIFY(!QFileInfo::exists(path));
    }

    void printingWithoutAPrinterSaysSo() {
        if (chart::PrinterInstalled()) {
            QSKIP("A printer is installed here; the dialog would wait for a person.");
        }
        frmTemplate* chart = shownChart(7);
        QVERIFY(chart != nullptr);
        chart->Commands().PrintAction()->trigger();
        // The message must arrive before trigger() returns. The count is checked first because
        // front() needs an entry.
        QCOMPARE(messages_.size(), 1);
        QVERIFY(messages_.front().text.contains(QStringLiteral("No printer is installed")));
    }

    void thePrintPreviewShowsTheChartAndItsPlan() {
        frmTemplate* chart = shownChart(7);
        QVERIFY(chart != nullptr);
        chart->Commands().PreviewAction()->trigger();
        // No timer is needed: the preview is not modal to the test, and trigger() returns with it
        // still open.
        QPrintPreviewDialog* preview = chart->Commands().Preview();
        QVERIFY(preview != nullptr);
        QTRY_VERIFY(preview->isVisible());
        auto* pages = preview->findChild<QPrintPreviewWidget*>();
        QVERIFY(pages != nullptr);
        // Pages are laid out while events are handled, so the count is polled. Two is the least
        // that holds the chart and its plan.
        QTRY_VERIFY(pages->pageCount() >= 2);
        preview->close();
    }

    void theCopyPlanWindowShowsTheChosenColour() {
        frmTemplate* chart = shownChart(7);
        QVERIFY(chart != nullptr);
        chart->Commands().PlanAction()->trigger();
        chart::CopyPlanWindow* plan = chart->Commands().CopyPlan();
        QVERIFY(plan != nullptr);
        QVERIFY(plan->isVisible());
        const chart::ChartDocument& document = *chart->Commands().Document();
        QCOMPARE(plan->Steps()->count(), static_cast<int>(document.plan.steps.size()));
        // The window opens with the first step chosen; steps count from 0.
        QCOMPARE(plan->ChosenStep(), 0);

        // Steps 2 and 3 are used below, so the built-in picture's plan on palette 7 must have at
        // least four steps.
        const chart::CopyStep& step = document.plan.steps[2];
        plan->ChooseStep(2);
        QCOMPARE(plan->Grid()->Chosen(), step.number);
        QVERIFY(plan->RunsText().contains(QString::fromStdString(step.rows.front().Text())));
        // The chosen colour's cells keep their colour; the others fade.
        const chart::CellRun run = step.rows.front().runs.front();
        const int row = step.rows.front().row;
        const QColor chosen = plan->Grid()->ShownColor(row, run.first);
        QCOMPARE(platform::FromQColor(chosen), step.color);
        // A step that is neither chosen nor done, so its cells must be faded. Its first cell is
        // looked at again after the tick, while step 2 is still the chosen one.
        const chart::CopyStep& other = document.plan.steps[3];
        const int otherRow = other.rows.front().row;
        const int otherColumn = other.rows.front().runs.front().first;
        QVERIFY(platform::FromQColor(plan->Grid()->ShownColor(otherRow, otherColumn)) !=
                other.color);
        // A tick marks a step done, and its cells show their colour from then on.
        QVERIFY(!plan->StepDone(3));
        plan->SetStepDone(3, true);
        QVERIFY(plan->StepDone(3));
        QCOMPARE(platform::FromQColor(plan->Grid()->ShownColor(otherRow, otherColumn)),
                 other.color);

        // The same action again brings the same window forward.
        chart->Commands().PlanAction()->trigger();
        // Compares the pointers: a second window with equal contents would fail.
        QCOMPARE(chart->Commands().CopyPlan(), plan);
    }
};

} // namespace tessarine

// Widgets need a QApplication, which QTEST_MAIN creates before the tests run.
QTEST_MAIN(tessarine::TemplateCommandsTest)
#include "test_template_commands.moc"
