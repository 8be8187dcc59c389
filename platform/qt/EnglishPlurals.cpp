#include "platform/qt/EnglishPlurals.h"

#include <QCoreApplication>

namespace tessarine::platform {

namespace {

constexpr QLatin1StringView PluralMark("(s)");

} // namespace

QString EnglishPlurals::translate(const char*, const char* sourceText, const char*, int n) const {
    // A count below zero means the text is not counted at all.
    if (n < 0 || sourceText == nullptr) {
        return {};
    }
    QString text = QString::fromUtf8(sourceText);
    if (!text.contains(QLatin1String("%n")) || !text.contains(PluralMark)) {
        return {};
    }
    // English has one form for one and another for every other count, nought included.
    text.replace(PluralMark, n == 1 ? QString() : QStringLiteral("s"));
    return text;
}

void EnglishPlurals::InstallForProgram() {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr ||
        application->findChild<EnglishPlurals*>(QString(), Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    QCoreApplication::installTranslator(new EnglishPlurals(application));
}

} // namespace tessarine::platform
