/*
 * Shows what tidying a chart would do for a chosen budget, and keeps the outcome for the caller to
 * read. The constructor stores the chart and converts its source and colours once, then each
 * change of the spin box runs tidyAgain, which computes the result, its figures and the preview
 * afresh. The preview's mark painter compares the stored numbers with the latest result, so the
 * two must be in step before the preview is given its chart. Accepting only closes the dialog.
 */
#include "editor/TidyDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/ChartGridView.h"
#include "platform/qt/WindowPlacement.h"

namespace tessarine::editor {

namespace {

// The budget runs from 0 to 40 in steps of 0.5, though one decimal can be typed, such as 2.3.
constexpr double LargestBudget = 40.0;
constexpr double BudgetStep = 0.5;
// The preview's cells, in pixels: the whole chart at a glance beside the window.
constexpr int PreviewCellSide = 12;

// 12 and 5 give "12 → 5".
QString beforeAfter(int before, int after) {
    return QStringLiteral("%1 \u2192 %2").arg(before).arg(after);
}

} // namespace

TidyDialog::TidyDialog(const chart::CellNumbers& numbers, const palette::SourcePixels& source,
                       const std::array<RGBValue, palette::ColorsPerPalette>& colors,
                       QWidget* parent)
    : QDialog(parent), numbers_(numbers), colors_(colors), source_(chart::SourceLabOf(source)),
      colorLabs_(chart::PaletteLabOf(colors)) {
    setObjectName(QStringLiteral("TidyDialog"));
    setWindowTitle(tr("Tidy Chart"));
    // Taken once, since the numbers given never change while the dialog is open.
    before_ = chart::FiguresOf(numbers_, source_, colorLabs_);

    auto* explanation = new QLabel(
        tr("Specks of one or two cells alone in their colour take the colour of a cell beside "
           "them, where that raises their difference from the picture by at most the budget. "
           "Cells that change are outlined."),
        this);
    explanation->setWordWrap(true);

    budget_ = new QDoubleSpinBox(this);
    budget_->setObjectName(QStringLiteral("TidyBudget"));
    budget_->setRange(0, LargestBudget);
    budget_->setSingleStep(BudgetStep);
    budget_->setDecimals(1);
    // Set after the range, which would otherwise clamp it later, and before valueChanged is
    // connected, so that tidyAgain does not run while the preview and the figures label are still
    // null.
    budget_->setValue(chart::DefaultTidyBudget);
    budget_->setSuffix(tr(" \u0394E (CIEDE2000)"));

    preview_ = new ChartGridView(this);
    preview_->setObjectName(QStringLiteral("TidyPreview"));
    preview_->setFixedSize(ChartGridView::SizeFor(PreviewCellSide));
    preview_->setFocusPolicy(Qt::NoFocus);
    // Runs at paint time and reads tidied_ as it is then, so a new result needs no new painter.
    preview_->SetMarkPainter([this](QPainter& painter, const QRect& area, Cell cell) {
        const auto index = static_cast<std::size_t>(cell.Index());
        if (tidied_.numbers[index] != numbers_[index]) {
            // White round black, so that the outline shows on light and dark cells alike.
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Qt::white, 3));
            // For an area 12 pixels wide the rectangle's line runs from pixel 1 to pixel 10; the
            // pen of 3 spreads it to pixels 0 to 11, so the outline stays inside its own cell.
            painter.drawRect(area.adjusted(1, 1, -2, -2));
            painter.setPen(QPen(Qt::black, 1));
            painter.drawRect(area.adjusted(1, 1, -2, -2));
        }
    });

    figures_ = new QLabel(this);
    figures_->setObjectName(QStringLiteral("TidyFigures"));
    figures_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);

    auto* form = new QFormLayout;
    form->addRow(tr("&Budget:"), budget_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("&Tidy"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addLayout(form);
    layout->addWidget(preview_, 0, Qt::AlignHCenter);
    layout->addWidget(figures_);
    layout->addWidget(buttons);
    // The preview has a fixed size, and so has the dialog around it: the size its layout
    // asks for, the explanation wrapped at that width, so that nothing is ever squeezed
    // over the preview.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The default budget was set before this connection, so the first result has to be asked for
    // by hand; it also fills the preview and figures before the dialog is shown.
    connect(budget_, &QDoubleSpinBox::valueChanged, this, &TidyDialog::tidyAgain);
    tidyAgain();
    platform::WindowPlacement::Keep(this, QStringLiteral("Tidy"));
}

double TidyDialog::Budget() const {
    return budget_->value();
}

// Goes through the spin box, which clamps and rounds: 50 becomes 40, and 2.34 becomes 2.3. A value
// that differs from the one shown brings tidyAgain with it, so Tidied and After are up to date on
// return.
void TidyDialog::SetBudget(double budget) {
    budget_->setValue(budget);
}

// Starts from the original numbers, not from the last result, so lowering the budget takes back
// changes that a larger one made.
void TidyDialog::tidyAgain() {
    tidied_ = chart::TidyCells(numbers_, source_, colorLabs_, budget_->value());
    after_ = chart::FiguresOf(tidied_.numbers, source_, colorLabs_);
    // Follows the assignment to tidied_, which the mark painter reads to outline the changed
    // cells.
    preview_->SetChart(chart::MakeChartDocument(tidied_.numbers, colors_, chart::ChartCaption{}));
    // Each arg fills the lowest placeholder left, so the order of the calls must match the numbers
    // in the text. Means are shown with two decimals, 3.456 as 3.46.
    figures_->setText(tr("Isolated cells: %1\nChanges of colour along the rows: %2\n"
                         "Mean \u0394E: %3\nCells tidied: %4")
                          .arg(beforeAfter(before_.isolatedCells, after_.isolatedCells))
                          .arg(beforeAfter(before_.switches, after_.switches))
                          .arg(QStringLiteral("%1 \u2192 %2")
                                   .arg(before_.meanDeltaE, 0, 'f', 2)
                                   .arg(after_.meanDeltaE, 0, 'f', 2))
                          .arg(tidied_.tidiedCells));
}

} // namespace tessarine::editor
