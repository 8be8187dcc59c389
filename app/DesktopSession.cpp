#include "app/DesktopSession.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/qt/ContextMenuKey.h"
#include "platform/qt/EnglishPlurals.h"

namespace tessarine {

namespace {

// The icon sizes built into the program, the same as those installed for the desktop.
constexpr int IconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Where an installed Tessarine keeps its own translations, beside bin/.
constexpr const char* OwnTranslationsFolder = "../share/tessarine/translations";

// Installs the translation of `name` ("qtbase", "tessarine") for the user's language from
// `folder`, when there is one; English needs none.
void installTranslation(QApplication& application, const QString& name, const QString& folder) {
    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale(), name, QStringLiteral("_"), folder)) {
        QApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

} // namespace

void JoinDesktop(QApplication& application) {
    QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopApplicationId));

    QIcon icon;
    for (const int side : IconSizes) {
        icon.addFile(QStringLiteral(":/tessarine/icons/tessarine-%1.png").arg(side),
                     QSize(side, side));
    }
    QApplication::setWindowIcon(icon);
    platform::ContextMenuKey::InstallForProgram();

    // The English plural forms first, so that every translation installed after it is
    // asked before it.
    platform::EnglishPlurals::InstallForProgram();
    installTranslation(application, QStringLiteral("qtbase"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    installTranslation(application, QStringLiteral("tessarine"),
                       QDir(QCoreApplication::applicationDirPath())
                           .filePath(QString::fromLatin1(OwnTranslationsFolder)));
}

} // namespace tessarine
