// Captions that fit under every theme: every caption of the settings and of the two
// buttons fits its fixed box, and the check box's caption is never cut off, for the
// styles and fonts a desktop may give.
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QtTest>

#include "app/frmMain.h"

using namespace tessarine;

namespace {

QString withoutShortcutMark(QString caption) {
    return caption.remove(QLatin1Char('&'));
}

bool fitsInside(const QRect& needed, const QRect& space) {
    return needed.width() <= space.width() && needed.height() <= space.height();
}

QRect contentsOf(QAbstractButton* button, QStyle::SubElement element) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(element, &option, button);
}

// The ink of the check box's caption, on one line, is no wider than the space the style
// leaves for it beside the box: the style cuts off what is wider (under GNOME's theme the check box
// read "lumbers").
bool checkBoxCaptionFits(QCheckBox* box) {
    const QRect space = contentsOf(box, QStyle::SE_CheckBoxContents);
    const QFontMetrics metrics(box->font());
    return metrics.tightBoundingRect(withoutShortcutMark(box->text())).width() <= space.width() &&
           metrics.height() <= space.height();
}

} // namespace

class CaptionFittingTest : public QObject {
    Q_OBJECT

private:
    QString originalStyle_;
    QFont originalFont_;

private slots:
    void initTestCase() {
        originalStyle_ = QApplication::style()->name();
        originalFont_ = QApplication::font();
    }

    void cleanup() {
        QApplication::setStyle(originalStyle_);
        QApplication::setFont(originalFont_);
    }

    void everyCaptionFits_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("family");
        QTest::addColumn<qreal>("points");
        // The platform's own font (empty family), and the sizes desktops choose: the
        // GNOME (gtk3) theme's fonts are 10 to 11 points.
        const QList<std::pair<QString, qreal>> fonts = {
            {QString(), 0},
            {QStringLiteral("DejaVu Sans"), 9},
            {QStringLiteral("DejaVu Sans"), 10},
            {QStringLiteral("DejaVu Sans"), 11},
            {QStringLiteral("DejaVu Serif"), 10.5},
        };
        for (const QString& style : QStyleFactory::keys()) {
            for (const auto& [family, points] : fonts) {
                const QString row =
                    QStringLiteral("%1, %2 %3")
                        .arg(style, family.isEmpty() ? QStringLiteral("default") : family)
                        .arg(points);
                QTest::newRow(qPrintable(row)) << style << family << points;
            }
        }
    }

    void everyCaptionFits() {
        QFETCH(QString, style);
        QFETCH(QString, family);
        QFETCH(qreal, points);
        QApplication::setStyle(style);
        if (!family.isEmpty()) {
            QFont font(family);
            font.setPointSizeF(points);
            QApplication::setFont(font);
        }
        frmMain window;
        window.show();

        // The settings captions, each fitting its box.
        const QList<QLabel*> settings = {window.Label1, window.Label2, window.Label3};
        for (QLabel* caption : settings) {
            const QRect space = caption->contentsRect();
            const QRect needed = QFontMetrics(caption->font())
                                     .boundingRect(space, caption->alignment(), caption->text());
            QVERIFY2(fitsInside(needed, space), qPrintable(caption->text()));
        }

        // The two buttons: the first caption on one line, the second wrapped.
        const struct {
            QPushButton* button;
            int flags;
        } buttons[] = {{window.cmdClosest, Qt::AlignCenter | Qt::TextSingleLine},
                       {window.cmdClosestTwo, Qt::AlignCenter | Qt::TextWordWrap}};
        for (const auto& [button, flags] : buttons) {
            const QRect space = contentsOf(button, QStyle::SE_PushButtonContents);
            const QRect needed =
                QFontMetrics(button->font())
                    .boundingRect(space, flags, withoutShortcutMark(button->text()));
            QVERIFY2(fitsInside(needed, space), qPrintable(button->text()));
        }

        QVERIFY(checkBoxCaptionFits(window.chkNumbers));

        // Nothing grows beyond the window's own font.
        for (QWidget* control :
             {static_cast<QWidget*>(window.Label1), static_cast<QWidget*>(window.cmdClosest),
              static_cast<QWidget*>(window.chkNumbers)}) {
            QVERIFY(control->font().pointSizeF() <= window.font().pointSizeF());
        }
    }

    void aGroupThatFitsKeepsTheWindowsFont() {
        // With a small font every caption fits as it is, and none gets a font of its own.
        QFont small(QStringLiteral("DejaVu Sans"));
        small.setPointSizeF(6.5);
        QApplication::setFont(small);
        frmMain window;
        for (QWidget* control :
             {static_cast<QWidget*>(window.Label1), static_cast<QWidget*>(window.Label2),
              static_cast<QWidget*>(window.Label3), static_cast<QWidget*>(window.cmdClosest),
              static_cast<QWidget*>(window.cmdClosestTwo),
              static_cast<QWidget*>(window.chkNumbers)}) {
            QVERIFY2(!control->testAttribute(Qt::WA_SetFont), qPrintable(control->objectName()));
            QCOMPARE(control->font(), window.font());
        }
    }
};

QTEST_MAIN(CaptionFittingTest)
#include "test_caption_fitting.moc"
