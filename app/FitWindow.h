#pragma once

#include <QDialog>
#include <QImage>

#include "picture/Adjustments.h"
#include "picture/Resample.h"

class QButtonGroup;
class QDialogButtonBox;
class QLabel;

namespace tessarine {

class AdjustmentControls;
class PictureSelector;

// "Fit Picture to 32 x 32": the whole picture with a square selection, the mode, the
// picture's adjustments, and the 32 x 32 result at its own size and eight times enlarged,
// made again at every change of the selection, the mode or an adjustment. OK keeps the
// result for the caller; Cancel keeps nothing.
class FitWindow final : public QDialog {
    Q_OBJECT

public:
    static constexpr int Enlargement = 8;

    // picture as the fit decoded it; wholeSize its size in the file (the picture may be a
    // reduced copy); backColor the source box's, shown where the picture leaves room.
    FitWindow(const QImage& picture, QSize wholeSize, const QString& name, QRgb backColor,
              QWidget* parent = nullptr);

    [[nodiscard]] QImage Result() const { return result_; }
    [[nodiscard]] picture::FitMode Mode() const { return mode_; }
    void SetMode(picture::FitMode mode);
    [[nodiscard]] PictureSelector* Selector() const { return selector_; }
    // The selection in the pixels of the picture given to the constructor.
    [[nodiscard]] QRectF Selection() const;
    void SetSelection(const QRectF& square);
    // The selection in the whole picture's pixels. A square that spans the reduced
    // picture's width or height spans the whole picture's, though the reduced sides were
    // rounded to whole pixels.
    [[nodiscard]] QRectF WholeSelection() const;

    // Brightness, contrast, saturation and gamma of the result, in linear light.
    [[nodiscard]] picture::Adjustments Adjustments() const;
    void SetAdjustments(const picture::Adjustments& adjustments);
    [[nodiscard]] AdjustmentControls* AdjustmentSliders() const { return adjustments_; }

    // Makes the result again from the picture, the mode, the selection and the adjustments.
    void UpdateResult();

    // Shows a note under the picture's size (that the file ended early, say); hidden
    // while empty.
    void SetNote(const QString& text);

private:
    QImage picture_;
    QRgb backColor_;
    picture::FitMode mode_ = picture::FitMode::Fill;
    QImage result_;
    PictureSelector* selector_ = nullptr;
    QButtonGroup* modes_ = nullptr;
    AdjustmentControls* adjustments_ = nullptr;
    QLabel* actualSize_ = nullptr;
    QLabel* enlarged_ = nullptr;
    QLabel* selectionText_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* note_ = nullptr;
    QSize wholeSize_;
};

} // namespace tessarine
