/*
 * Turns the positions of four whole-number sliders into the picture's adjustments and back. The
 * positions are the state: Adjustments() computes from them, and showValues() writes its result
 * beside them. A slider that moves refreshes the texts and then emits changed(), while
 * SetAdjustments() moves all four silently and does both once at the end. The gamma passes through
 * a logarithm on the way in and a power of two on the way out; the others are only scaled.
 */
#include "app/AdjustmentControls.h"

#include <cmath>

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

namespace tessarine {

namespace {

// These values index Sliders, sliders_ and values_, and the index is also the grid row, so the
// order here must match the order of Sliders.
enum Adjustment { Brightness, Contrast, Saturation, Gamma };

struct SliderInfo {
    const char* caption;
    const char* name;
    double least; // in slider units of the adjustment (for the gamma, its power of two)
    double most;
};

constexpr SliderInfo Sliders[] = {
    {"&Brightness", "adjustBrightness", picture::LeastBrightness, picture::MostBrightness},
    {"C&ontrast", "adjustContrast", picture::LeastContrast, picture::MostContrast},
    {"Satu&ration", "adjustSaturation", picture::LeastSaturation, picture::MostSaturation},
    {"&Gamma", "adjustGamma", -2.0, 2.0}, // 2^-2 = 0.25 .. 2^2 = 4
};

// Rounds to the nearest step instead of cutting off: 0.126 becomes 12.6 and then step 13.
int stepsOf(double value) {
    return static_cast<int>(std::lround(value * AdjustmentControls::StepsPerUnit));
}

double valueOf(int steps) {
    return static_cast<double>(steps) / AdjustmentControls::StepsPerUnit;
}

} // namespace

AdjustmentControls::AdjustmentControls(QWidget* parent)
    : QGroupBox(QStringLiteral("Adjustments"), parent) {
    setObjectName(QStringLiteral("fitAdjustments"));
    setToolTip(QStringLiteral("In linear light. Double-click a slider to reset it."));
    auto* grid = new QGridLayout(this);
    for (int index = 0; index < 4; ++index) {
        const SliderInfo& info = Sliders[index];
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(QString::fromLatin1(info.name));
        slider->setRange(stepsOf(info.least), stepsOf(info.most));
        // Step 0 is also right for the gamma, whose neutral value is 1: 2^0 = 1.
        slider->setValue(0);
        // With 100 steps to the unit, a single step moves by 5 (0.05) and a page step by 25
        // (0.25).
        slider->setSingleStep(StepsPerUnit / 20);
        slider->setPageStep(StepsPerUnit / 4);
        slider->setToolTip(QStringLiteral("Double-click to reset."));
        slider->installEventFilter(this);
        auto* caption = new QLabel(QString::fromUtf8(info.caption), this);
        caption->setBuddy(slider);
        auto* value = new QLabel(this);
        value->setObjectName(QString::fromLatin1(info.name) + QStringLiteral("Value"));
        value->setMinimumWidth(
            value->fontMetrics().horizontalAdvance(QStringLiteral("+0.00 stops")));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(caption, index, 0);
        grid->addWidget(slider, index, 1);
        grid->addWidget(value, index, 2);
        sliders_[static_cast<std::size_t>(index)] = slider;
        values_[static_cast<std::size_t>(index)] = value;
        // Connected only once this slider has its range and start value: showValues() reads all
        // four sliders, and the later ones are still null while the loop runs.
        connect(slider, &QSlider::valueChanged, this, [this] {
            showValues();
            emit changed();
        });
    }
    showValues();
}

picture::Adjustments AdjustmentControls::Adjustments() const {
    return {.brightness = valueOf(sliders_[Brightness]->value()),
            .contrast = valueOf(sliders_[Contrast]->value()),
            .saturation = valueOf(sliders_[Saturation]->value()),
            .gamma = std::exp2(valueOf(sliders_[Gamma]->value()))};
}

void AdjustmentControls::SetAdjustments(const picture::Adjustments& adjustments) {
    // The logarithm needs a positive number, so a gamma of zero or less goes to the slider's lower
    // end, 0.25. A gamma of 2 gives 1.0 and so step 100.
    const double gamma =
        adjustments.gamma > 0 ? std::log2(adjustments.gamma) : Sliders[Gamma].least;
    const double values[] = {adjustments.brightness, adjustments.contrast, adjustments.saturation,
                             gamma};
    {
        // One announcement for the four.
        const QSignalBlocker blockers[] = {QSignalBlocker(sliders_[0]), QSignalBlocker(sliders_[1]),
                                           QSignalBlocker(sliders_[2]),
                                           QSignalBlocker(sliders_[3])};
        for (std::size_t index = 0; index < sliders_.size(); ++index) {
            sliders_[index]->setValue(stepsOf(values[index]));
        }
    }
    // The blockers also held back the slot that refreshes the texts, so it is done here. changed()
    // follows even when no slider has moved.
    showValues();
    emit changed();
}

bool AdjustmentControls::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (QSlider* slider : sliders_) {
            if (watched == slider) {
                slider->setValue(0);
                // Ends the event here, so that the slider does not also handle the second press as
                // a click of its own.
                return true;
            }
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

void AdjustmentControls::showValues() {
    const picture::Adjustments now = Adjustments();
    // A minus sign comes with the number, but a plus has to be added: 0.5 reads "+0.50 stops", and
    // zero has no sign.
    values_[Brightness]->setText(QStringLiteral("%1%2 stops")
                                     .arg(now.brightness > 0 ? QStringLiteral("+") : QString())
                                     .arg(now.brightness, 0, 'f', 2));
    values_[Contrast]->setText(QString::number(now.contrast, 'f', 2));
    values_[Saturation]->setText(QString::number(now.saturation, 'f', 2));
    values_[Gamma]->setText(QString::number(now.gamma, 'f', 2));
}

} // namespace tessarine
