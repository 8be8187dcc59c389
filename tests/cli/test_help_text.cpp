// --help laid out for the terminal: no line wider than the terminal, every option's names in
// the column, every word of every description kept in its order.

#include <QtTest>

#include "cli/HelpText.h"

using namespace tessarine;

class TestHelpText : public QObject {
    Q_OBJECT

private slots:
    void fitsTheTerminalAndKeepsEveryWord_data() {
        QTest::addColumn<int>("width");
        for (const int width : {60, 80, 120, 160}) {
            QTest::newRow(qPrintable(QString::number(width))) << width;
        }
    }

    void fitsTheTerminalAndKeepsEveryWord() {
        QFETCH(int, width);
        const QString longDescription = QStringLiteral(
            "Which palettes to chart: a number 1..16, best or all; best is the palette with the "
            "least RGB error, the main window's first, and all charts every one of them.");
        const QList<QCommandLineOption> options{
            QCommandLineOption({"h", "help"}, "Displays help on commandline options."),
            QCommandLineOption("palette", longDescription, "N|best|all"),
            QCommandLineOption("method", "How each pixel gets its colour.",
                               "closest|speckle|floyd-steinberg|atkinson|bayer4|bayer8"),
            QCommandLineOption("secret", "Never shown."),
        };
        QCommandLineOption hidden = options[3];
        hidden.setFlags(QCommandLineOption::HiddenFromHelp);
        const QList<QCommandLineOption> shown{options[0], options[1], options[2], hidden};
        const QString text = cli::HelpText(
            "Usage: tessarine-chart [options] PICTURE...",
            "First paragraph of the description, long enough to be wrapped at least once on "
            "the narrowest terminal there is.\n\nSecond paragraph.",
            shown, {{"PICTURE", "The picture files."}}, width);
        for (const QString& line : text.split('\n')) {
            // Only names too long for any terminal stand wider, alone on their line.
            const bool namesAlone = line.startsWith("  --") && line.indexOf("  ", 4) < 0;
            QVERIFY2(line.size() <= width || namesAlone, qPrintable(line));
        }
        for (const char* names : {"-h, --help", "--palette <N|best|all>", "--method <closest"}) {
            QVERIFY2(text.contains(names), names);
        }
        QVERIFY(!text.contains("--secret"));
        // The words of the long description come whole and in order.
        QCOMPARE(text.simplified().count(longDescription.simplified()), 1);
        QVERIFY(text.contains("Second paragraph."));
        QVERIFY(text.contains("Arguments:\n  PICTURE"));
    }
};

QTEST_GUILESS_MAIN(TestHelpText)
#include "test_help_text.moc"
