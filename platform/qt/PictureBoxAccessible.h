#pragma once

#include <QAccessibleWidget>

namespace tessarine::platform {

class PictureBox;

// What a screen reader sees of a picture box: a button, named and described by the
// window that uses it, whose press action does what a click does.
class PictureBoxAccessible final : public QAccessibleWidget {
public:
    explicit PictureBoxAccessible(PictureBox* box);

    [[nodiscard]] QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    [[nodiscard]] QStringList keyBindingsForAction(const QString& actionName) const override;
};

// Lets Qt's accessibility layer make a PictureBoxAccessible for every picture box. Safe to
// call more than once.
void InstallPictureBoxAccessibility();

} // namespace tessarine::platform
