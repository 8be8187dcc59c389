// Joining the desktop: the desktop entry's name, the window icon in every installed size,
// and Qt's own texts in the user's language while Tessarine's stay English.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QtTest>

#include "app/DesktopSession.h"
#include "app/frmMain.h"

using namespace tessarine;

// The application is joined to the desktop once, before the first test, and the tests then look at
// different traces of it: the icon, Qt's texts and Tessarine's own.
class DesktopSessionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The user's language; the translations are looked up when the desktop is joined.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        JoinDesktop(*qApp);
    }

    void theWindowsBelongToTheDesktopEntry() {
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.tessarine.Tessarine"));
        const QIcon icon = QApplication::windowIcon();
        QVERIFY(!icon.isNull());
        // An icon scales down to a requested size but never up, so the right pixmap size alone
        // could come from a larger image. The available sizes show that each one is really there.
        for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
            QCOMPARE(icon.pixmap(QSize(side, side)).size(), QSize(side, side));
            QVERIFY(icon.availableSizes().contains(QSize(side, side)));
        }
        frmMain window;
        // Equal cache keys mean the same icon, so the window shows the application's and sets none
        // of its own.
        QCOMPARE(window.windowIcon().cacheKey(), icon.cacheKey());
    }

    void qtsOwnTextsSpeakTheUsersLanguage() {
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (!QFile::exists(folder + QStringLiteral("/qtbase_de.qm"))) {
            QSKIP("Qt's German translation is not installed (qt6-translations-l10n)");
        }
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    }

    void tessarinesTextsStayEnglish() {
        frmMain window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Tessarine"));
        QCOMPARE(window.cmdClosest->text(), QStringLiteral("&Closest Color"));
        QCOMPARE(window.Label1->text(), QStringLiteral("Cell Side:"));
        // The sentence is checked after a mapping, which is what it reports on.
        QTest::mouseClick(window.cmdClosest, Qt::LeftButton);
        QVERIFY(window.lblBest->text().startsWith(
            QStringLiteral("I think the most accurate palette would be ")));
    }
};

QTEST_MAIN(DesktopSessionTest)
#include "test_desktop_session.moc"
