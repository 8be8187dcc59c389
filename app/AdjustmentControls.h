#pragma once

#include <array>

#include <QGroupBox>

#include "picture/Adjustments.h"

class QLabel;
class QSlider;

namespace tessarine {

// The picture's brightness, contrast, saturation and gamma as four sliders, each with its
// value beside it. A double-click on a slider puts it back to its neutral value. Every
// change, by mouse, keyboard or program, is announced by changed().
class AdjustmentControls final : public QGroupBox {
    Q_OBJECT

public:
    // The slider steps: a hundredth of a stop, of contrast and saturation, and of a power
    // of two of the gamma (so that 1 sits in the middle, 0.25 and 4 at the ends).
    static constexpr int StepsPerUnit = 100;

    explicit AdjustmentControls(QWidget* parent = nullptr);

    [[nodiscard]] picture::Adjustments Adjustments() const;
    // Sets the four sliders (brought into their ranges, to the nearest step).
    void SetAdjustments(const picture::Adjustments& adjustments);
    // brightness, contrast, saturation, gamma.
    [[nodiscard]] QSlider* Slider(int index) const {
        return sliders_[static_cast<std::size_t>(index)];
    }

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showValues();

    std::array<QSlider*, 4> sliders_{};
    std::array<QLabel*, 4> values_{};
};

} // namespace tessarine
