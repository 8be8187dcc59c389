#pragma once

#include <QTranslator>

namespace tessarine::platform {

// The English forms of the program's counted texts. A text that counts is written once,
// with %n and "(s)" where the plural differs ("%n colour(s)"), and read through tr() with
// its count; this translator, asked when no translation for the user's language has the
// text, gives "1 colour" and "2 colours". It answers no other text, so translations of
// Qt's own and of other languages keep their say.
class EnglishPlurals final : public QTranslator {
    Q_OBJECT

public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override;
    [[nodiscard]] bool isEmpty() const override { return false; }

    // Installs one for the whole program, before any other translator, so that those come
    // first. Call it once the application object exists; later calls do nothing.
    static void InstallForProgram();
};

} // namespace tessarine::platform
