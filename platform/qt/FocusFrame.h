#pragma once

#include <QPointer>
#include <QWidget>

namespace tessarine::platform {

// A ring drawn around another widget, outside it, to show where the keyboard focus is.
// It is a sibling of that widget, stacked above it but masked to the ring, so it never
// covers a pixel of the widget itself and lets every mouse event through. It follows the
// widget when that moves or changes size.
class FocusFrame final : public QWidget {
public:
    // Space between the widget and the ring, and the ring's width, in pixels.
    static constexpr int Gap = 1;
    static constexpr int Width = 2;

    explicit FocusFrame(QWidget* target);

    // Puts the ring around the target's current place and shows it.
    void ShowAround();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QPointer<QWidget> target_;
};

} // namespace tessarine::platform
