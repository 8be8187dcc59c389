#pragma once

#include <QDialog>

#include "chart/Tidy.h"

class QDoubleSpinBox;
class QLabel;

namespace tessarine::editor {

class ChartGridView;

// "Tidy Chart": a chart's specks of one or two cells take a neighbouring colour within a
// budget of CIEDE2000. It works on the numbers, source pixels and colours it is given and
// hands back the tidied numbers: the chart tidied is shown as the budget changes, with its
// cells that change outlined, and the figures before and after (isolated cells, changes
// of colour along the rows, mean CIEDE2000). What becomes of the result is the caller's.
class TidyDialog final : public QDialog {
    Q_OBJECT

public:
    TidyDialog(const chart::CellNumbers& numbers, const palette::SourcePixels& source,
               const std::array<RGBValue, palette::ColorsPerPalette>& colors,
               QWidget* parent = nullptr);

    [[nodiscard]] double Budget() const;
    void SetBudget(double budget);
    // The chart tidied with the budget shown.
    [[nodiscard]] const chart::TidyOutcome& Tidied() const { return tidied_; }
    [[nodiscard]] const chart::ChartFigures& Before() const { return before_; }
    [[nodiscard]] const chart::ChartFigures& After() const { return after_; }

    // The spin box the budget is typed in; the preview.
    [[nodiscard]] QDoubleSpinBox* BudgetBox() const { return budget_; }
    [[nodiscard]] ChartGridView* Preview() const { return preview_; }

private:
    void tidyAgain();

    chart::CellNumbers numbers_;
    std::array<RGBValue, palette::ColorsPerPalette> colors_;
    chart::SourceLab source_{};
    chart::PaletteLab colorLabs_{};
    chart::TidyOutcome tidied_;
    chart::ChartFigures before_;
    chart::ChartFigures after_;

    QDoubleSpinBox* budget_ = nullptr;
    ChartGridView* preview_ = nullptr;
    QLabel* figures_ = nullptr;
};

} // namespace tessarine::editor
