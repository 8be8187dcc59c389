#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QWidget;

namespace tessarine::platform {

// Where a top-level window opens and stays: inside the available area of its screen (the
// screen less its panels) with the window manager's frame included, and where the user
// left it last time. The geometry is kept in the program's settings under the window's
// name whenever the window is hidden, and brought back, clamped to the screen of today,
// when it is shown for the first time.
class WindowPlacement final : public QObject {
    Q_OBJECT

public:
    enum class Sizing {
        // The size comes back with the position, and shrinks where the screen is smaller.
        Restored,
        // The window sizes itself: only its position comes back, and only its position is
        // changed to keep it on the screen.
        OwnSize,
    };

    // Keeps window (a top-level widget) placed; the placement lives as long as the window.
    static WindowPlacement* Keep(QWidget* window, const QString& name,
                                 Sizing sizing = Sizing::Restored);
    // The placement kept for window, or none.
    static WindowPlacement* Of(const QWidget* window);

    // The frame rectangle frame moved into available, and cut down to available's size
    // where it is larger: the nearest rectangle to frame that lies inside available.
    [[nodiscard]] static QRect Inside(const QRect& frame, const QRect& available);

    // Moves the window into its screen's available area, and for a window of Restored
    // sizing shrinks it to fit; a window that fits is left where it is.
    void KeepOnScreen();
    // Writes the window's place to the settings now.
    void Save() const;

    // The settings key the window's place is kept under.
    [[nodiscard]] QString Key() const;
    // Whether the window's first showing brought back a place it was left in: a window that
    // finds its own size when first shown does so only where none came back.
    [[nodiscard]] bool Restored() const { return restored_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowPlacement(QWidget* window, const QString& name, Sizing sizing);
    void restore();
    [[nodiscard]] QMargins frameMargins() const;

    QPointer<QWidget> window_;
    QString name_;
    Sizing sizing_;
    bool shownBefore_ = false;
    bool restored_ = false;
    // The frame the window was last placed with; the true one becomes known only once the
    // window manager has framed the shown window.
    QMargins frameUsed_;
};

} // namespace tessarine::platform
