// A source picture that exists but that the user may not read. Only an ordinary user
// sees this: root reads a file whatever its permissions, so there the test skips.

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include "picture/qt/SourcePicture.h"

using namespace tessarine;

class TestUnreadableSource : public QObject {
    Q_OBJECT

private slots:
    void aFileWithoutReadPermissionIsRefusedWithItsReason();
};

void TestUnreadableSource::aFileWithoutReadPermissionIsRefusedWithItsReason() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("locked.png"));
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(path));
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    if (QFile probe(path); probe.open(QIODevice::ReadOnly)) {
        QSKIP("This user reads files without read permission (root), so nothing is "
              "unreadable here.");
    }

    const SourcePicture result = SourcePicture::Load(path);
    QCOMPARE(result.problem, PictureProblem::Unreadable);
    QVERIFY(result.picture.isNull());
    const QString message = PictureProblemMessage(path, result);
    QVERIFY2(message.contains(path) && message.contains(QStringLiteral("This file is unreadable.")),
             qPrintable(message));
}

QTEST_MAIN(TestUnreadableSource)
#include "test_unreadable_source.moc"
