// The English forms of counted texts, as the programs read them through tr() once the
// translator is installed.
#include <QCoreApplication>
#include <QTest>

#include "platform/qt/EnglishPlurals.h"

using tessarine::platform::EnglishPlurals;

class EnglishPluralsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before the other tests, so the translator is in place for them.
    void initTestCase() {
        EnglishPlurals::InstallForProgram();
        // A second call installs nothing more.
        EnglishPlurals::InstallForProgram();
        // The translator is a child of the application, which is how a second one would be
        // counted.
        QCOMPARE(QCoreApplication::instance()->findChildren<EnglishPlurals*>().size(), 1);
    }

    void countedTextsTakeTheirForm_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one") << "%n colour(s)" << 1 << "1 colour";
        QTest::newRow("two") << "%n colour(s)" << 2 << "2 colours";
        QTest::newRow("nought") << "%n colour(s)" << 0 << "0 colours";
        QTest::newRow("within a sentence")
            << "Stopped: %n file(s) found." << 1 << "Stopped: 1 file found.";
        // Without the (s) mark only %n is replaced, so even a count of 1 keeps the plural word.
        QTest::newRow("a plural of its own")
            << "The search stopped after %n files" << 1 << "The search stopped after 1 files";
        // -1 is the count translate() takes when none is given: the text comes back as it is, mark
        // included.
        QTest::newRow("not counted") << "colour(s)" << -1 << "colour(s)";
    }

    void countedTextsTakeTheirForm() {
        QFETCH(QString, source);
        QFETCH(int, count);
        QFETCH(QString, shown);
        const QByteArray text = source.toUtf8();
        // The context is an arbitrary name: the forms must not depend on it.
        QCOMPARE(QCoreApplication::translate("Any", text.constData(), nullptr, count), shown);
    }
};

QTEST_GUILESS_MAIN(EnglishPluralsTest)
#include "test_english_plurals.moc"
