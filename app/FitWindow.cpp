#include "app/FitWindow.h"

#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/AdjustmentControls.h"
#include "app/PictureSelector.h"
#include "picture/qt/PictureFit.h"
#include "platform/qt/VisibleChildrenAccessible.h"
#include "platform/qt/WindowPlacement.h"

namespace tessarine {

namespace {

// The result at its own size sits in a frame as the source box does.
constexpr int ResultFrame = 1;

QLabel* resultLabel(const char* name, int side, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedSize(side + 2 * ResultFrame, side + 2 * ResultFrame);
    label->setFrameShape(QFrame::Box);
    label->setLineWidth(ResultFrame);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

FitWindow::FitWindow(const QImage& picture, QSize wholeSize, const QString& name, QRgb backColor,
                     QWidget* parent)
    : QDialog(parent), picture_(picture), backColor_(backColor),
      wholeSize_(wholeSize.isValid() && picture.width() > 0 ? wholeSize : picture.size()) {
    setObjectName(QStringLiteral("FitWindow"));
    // The drag hint, hidden in the modes without a square, leaves what a screen reader sees.
    platform::VisibleChildrenAccessible::UseFor(staticMetaObject, QAccessible::Dialog);
    setWindowTitle(QStringLiteral("Fit Picture to 32 x 32"));

    selector_ = new PictureSelector(this);
    selector_->setObjectName(QStringLiteral("fitPicture"));
    selector_->setAccessibleName(QStringLiteral("Picture to fit"));
    selector_->setAccessibleDescription(
        QStringLiteral("The whole picture with the square that Fill takes from it"));
    selector_->SetPicture(picture_);

    auto* about = new QLabel(QStringLiteral("%1, %2 x %3 pixels")
                                 .arg(name)
                                 .arg(wholeSize.width())
                                 .arg(wholeSize.height()),
                             this);
    about->setObjectName(QStringLiteral("fitPictureSize"));
    about->setTextFormat(Qt::PlainText);
    selectionText_ = new QLabel(this);
    selectionText_->setObjectName(QStringLiteral("fitSelection"));
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("fitNote"));
    note_->setTextFormat(Qt::PlainText);
    note_->setWordWrap(true);
    note_->hide();

    auto* modeBox = new QGroupBox(QStringLiteral("Mode"), this);
    auto* modeLayout = new QVBoxLayout(modeBox);
    modes_ = new QButtonGroup(this);
    const std::pair<picture::FitMode, const char*> choices[] = {
        {picture::FitMode::Fill, "F&ill: the square, cut from the picture"},
        {picture::FitMode::Fit, "Fi&t: the whole picture, with a border"},
        {picture::FitMode::Stretch, "&Stretch: the whole picture, squeezed"},
    };
    for (const auto& [mode, caption] : choices) {
        auto* button = new QRadioButton(QString::fromUtf8(caption), modeBox);
        button->setObjectName(QStringLiteral("fitMode%1").arg(static_cast<int>(mode)));
        modes_->addButton(button, static_cast<int>(mode));
        modeLayout->addWidget(button);
    }
    modes_->button(static_cast<int>(mode_))->setChecked(true);
    connect(modes_, &QButtonGroup::idClicked, this,
            [this](int id) { SetMode(static_cast<picture::FitMode>(id)); });

    adjustments_ = new AdjustmentControls(this);
    connect(adjustments_, &AdjustmentControls::changed, this, &FitWindow::UpdateResult);

    actualSize_ = resultLabel("fitResult1x", picture::FittedSide, this);
    enlarged_ = resultLabel("fitResult8x", picture::FittedSide * Enlargement, this);
    auto* actualCaption = new QLabel(QStringLiteral("Actual size:"), this);
    auto* enlargedCaption = new QLabel(QStringLiteral("Eight times:"), this);
    hint_ = new QLabel(QStringLiteral("Drag the square to move it, drag a corner to "
                                      "resize it; arrow keys move it, + and - resize it."),
                       this);
    hint_->setObjectName(QStringLiteral("fitHint"));
    hint_->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("fitButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter takes the result wherever the focus is, Escape leaves the window.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);

    auto* left = new QVBoxLayout;
    left->addWidget(selector_, 1);
    left->addWidget(about);
    left->addWidget(note_);
    left->addWidget(selectionText_);
    left->addWidget(hint_);
    auto* right = new QVBoxLayout;
    right->addWidget(modeBox);
    right->addWidget(adjustments_);
    right->addWidget(actualCaption);
    right->addWidget(actualSize_);
    right->addWidget(enlargedCaption);
    right->addWidget(enlarged_);
    right->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right);
    auto* whole = new QVBoxLayout(this);
    whole->addLayout(top, 1);
    whole->addWidget(buttons);

    connect(selector_, &PictureSelector::selectionChanged, this, &FitWindow::UpdateResult);
    selector_->setFocus();
    platform::WindowPlacement::Keep(this, QStringLiteral("Fit"));
    UpdateResult();
}

void FitWindow::SetMode(picture::FitMode mode) {
    mode_ = mode;
    if (auto* button = modes_->button(static_cast<int>(mode)); button != nullptr) {
        button->setChecked(true);
    }
    // Only Fill takes a part of the picture; the other modes take all of it.
    selector_->SetSelectionEnabled(mode == picture::FitMode::Fill);
    // The hint speaks of the square, which only Fill has.
    hint_->setVisible(mode == picture::FitMode::Fill);
    UpdateResult();
}

picture::Adjustments FitWindow::Adjustments() const {
    return adjustments_->Adjustments();
}

void FitWindow::SetAdjustments(const picture::Adjustments& adjustments) {
    adjustments_->SetAdjustments(adjustments);
}

QRectF FitWindow::Selection() const {
    return selector_->Selection();
}

void FitWindow::SetSelection(const QRectF& square) {
    selector_->SetSelection(square);
}

QRectF FitWindow::WholeSelection() const {
    const QRectF square = selector_->Selection();
    if (picture_.width() <= 0 || picture_.height() <= 0) {
        return square;
    }
    // Each axis by its own scale, as the reduced picture's sides were rounded apart; the
    // product comes first so that a full side gives the whole side exactly.
    const double wholeWidth = wholeSize_.width();
    const double wholeHeight = wholeSize_.height();
    const auto toWholeX = [&](double x) { return x * wholeWidth / picture_.width(); };
    const auto toWholeY = [&](double y) { return y * wholeHeight / picture_.height(); };
    const double side = std::min(
        {std::max(toWholeX(square.width()), toWholeY(square.height())), wholeWidth, wholeHeight});
    const double left = std::clamp(toWholeX(square.left()), 0.0, wholeWidth - side);
    const double top = std::clamp(toWholeY(square.top()), 0.0, wholeHeight - side);
    return {left, top, side, side};
}

void FitWindow::UpdateResult() {
    // The adjustments work on the 32 x 32 result, whose light is the mean of the picture's
    // under each pixel: brightness and saturation, which scale and mix the light, give what
    // adjusting every pixel first would give; contrast and gamma shape the light the chart
    // is made from.
    result_ = picture::AdjustPicture(
        picture::FitPicture(picture_, mode_, backColor_, selector_->Selection()),
        adjustments_->Adjustments());
    actualSize_->setPixmap(QPixmap::fromImage(result_));
    // Enlarged by whole pixels so that each result pixel shows as a square.
    enlarged_->setPixmap(QPixmap::fromImage(result_.scaled(
        result_.size() * Enlargement, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    const QRectF square = WholeSelection();
    selectionText_->setText(mode_ == picture::FitMode::Fill
                                ? QStringLiteral("Square: %1 x %1 pixels from (%2, %3)")
                                      .arg(std::lround(square.width()))
                                      .arg(std::lround(square.left()))
                                      .arg(std::lround(square.top()))
                                : QStringLiteral("The whole picture"));
}

void FitWindow::SetNote(const QString& text) {
    note_->setText(text);
    note_->setVisible(!text.isEmpty());
}

} // namespace tessarine
