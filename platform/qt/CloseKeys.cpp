/*
 * Binds the closing keys to QWidget::close, so the window's closeEvent can still refuse.
 */
#include "platform/qt/CloseKeys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace tessarine::platform {

void AddCloseKeys(QWidget& window) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
    keys.append(QKeySequence(Qt::Key_Escape));
    // Two shortcuts on the same keys are ambiguous: Qt emits activatedAmbiguously instead, and
    // close would not run.
    if (!keys.contains(QKeySequence(Qt::CTRL | Qt::Key_W))) {
        keys.append(QKeySequence(Qt::CTRL | Qt::Key_W));
    }
    for (const QKeySequence& key : keys) {
        // The window, as parent, deletes the shortcut.
        auto* shortcut = new QShortcut(key, &window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, &window, &QWidget::close);
    }
}

} // namespace tessarine::platform
