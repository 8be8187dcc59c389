/*
 * Presents picture boxes to Qt's accessibility layer as buttons. The installed factory answers for
 * the picture-box class, and the interface it makes turns a press action into PictureBox::Click,
 * leaving other actions to the QAccessibleWidget base.
 */
#include "platform/qt/PictureBoxAccessible.h"

#include "platform/qt/PictureBox.h"

namespace tessarine::platform {

namespace {

QAccessibleInterface* pictureBoxFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(PictureBox::staticMetaObject.className())) {
        if (auto* box = qobject_cast<PictureBox*>(object)) {
            return new PictureBoxAccessible(box);
        }
    }
    // A null answer lets Qt go on to its other factories and then to the names of the object's
    // base classes.
    return nullptr;
}

} // namespace

PictureBoxAccessible::PictureBoxAccessible(PictureBox* box)
    : QAccessibleWidget(box, QAccessible::Button) {}

QStringList PictureBoxAccessible::actionNames() const {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void PictureBoxAccessible::doAction(const QString& actionName) {
    if (actionName == pressAction()) {
        static_cast<PictureBox*>(widget())->Click();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList PictureBoxAccessible::keyBindingsForAction(const QString& actionName) const {
    if (actionName == pressAction()) {
        return {QStringLiteral("Space"), QStringLiteral("Return")};
    }
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

void InstallPictureBoxAccessibility() {
    // The static's initialiser runs on the first call only.
    static const bool installed = [] {
        QAccessible::installFactory(pictureBoxFactory);
        return true;
    }();
    (void)installed;
}

} // namespace tessarine::platform
