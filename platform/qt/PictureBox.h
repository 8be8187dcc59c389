#pragma once

#include <array>

#include <QImage>
#include <QWidget>

#include "platform/ColorValue.h"
#include "platform/PixelSurface.h"

namespace tessarine::platform {

class FocusFrame;

// A picture box: a 34 x 34 box with a one-pixel border around a persistent 32 x 32 drawing
// surface. The surface keeps every pixel written into it and the box paints itself from
// it. Its back colour is the background of a text-entry field (QPalette::Base), its fore
// colour the text colour (QPalette::Text); a box that nothing has drawn into shows its
// back colour. A click (press and release of the left button inside the box) emits
// clicked() with the box's index, so that one handler can serve an array of boxes; Space
// or Return on the focused box, and a screen reader's press action, do the same.
class PictureBox final : public QWidget, public PixelSurface {
    Q_OBJECT

public:
    static constexpr int SurfaceSide = 32;
    static constexpr int BorderWidth = 1;
    static constexpr int OuterSide = SurfaceSide + 2 * BorderWidth;

    explicit PictureBox(int index, QWidget* parent = nullptr);

    [[nodiscard]] int Index() const { return index_; }

    // Pixel access in RGBValue layout (red in the lowest byte).
    [[nodiscard]] RGBValue GetPixel(int x, int y) const override;
    void SetPixel(int x, int y, RGBValue colour) override;
    // Repaints the box from its surface at once, before returning.
    void Refresh() override;

    // Fills the surface with the back colour and draws the picture over it unscaled, its
    // top-left corner at the surface's; what lies beyond 32 x 32 is cut off.
    void SetPicture(const QImage& picture);
    // Fills the whole surface with the back colour.
    void Clear();

    // A copy of what the surface holds, for reading back.
    [[nodiscard]] QImage Surface() const;
    [[nodiscard]] QColor BackColor() const;
    [[nodiscard]] QColor ForeColor() const;

    [[nodiscard]] QSize sizeHint() const override { return {OuterSide, OuterSide}; }

    // Does what a click does: emits clicked(). Space and Return on the focused box, and a
    // screen reader's press action, come here.
    void Click();
    // Whether the focus frame around the box is shown: only while the box has the focus
    // that the keyboard gave it (Tab, Shift+Tab), never after a click.
    [[nodiscard]] bool FocusFrameShown() const;

signals:
    void clicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The box itself never changes with the focus, so taking or losing it needs no
    // repaint; a frame of its own, outside the box, marks keyboard focus.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int index_;
    bool pressed_ = false;
    // The surface's pixels in QImage's 0xffRRGGBB layout; surface_ paints straight from
    // this memory, so a pixel write is one store with no copy-on-write check.
    std::array<QRgb, SurfaceSide * SurfaceSide> pixels_{};
    QImage surface_;
    // The frame that marks keyboard focus, a sibling of the box made on first use, and
    // whether the keyboard gave the focus (kept while another window is active).
    FocusFrame* focusFrame_ = nullptr;
    bool keyboardFocus_ = false;
};

// RGBValue keeps red in the lowest byte, QRgb in the third; the top byte of QRgb is alpha.
constexpr QRgb ToQRgb(RGBValue colour) {
    const auto value = static_cast<std::uint32_t>(colour);
    return 0xFF000000u | ((value & 0xFFu) << 16) | (value & 0xFF00u) | ((value >> 16) & 0xFFu);
}
constexpr RGBValue FromQRgb(QRgb colour) {
    return static_cast<RGBValue>(((colour >> 16) & 0xFFu) | (colour & 0xFF00u) |
                                 ((colour & 0xFFu) << 16));
}

} // namespace tessarine::platform
