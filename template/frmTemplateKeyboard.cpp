// The keyboard aspect of the "Design View": the window has no control that takes the
// focus, so its one key works wherever the focus is inside it.

#include <QKeySequence>
#include <QShortcut>

#include "template/frmTemplate.h"

namespace tessarine {

void frmTemplate::setUpKeyboard() {
    auto* closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    closeKey->setObjectName(QStringLiteral("closeKey"));
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
}

} // namespace tessarine
