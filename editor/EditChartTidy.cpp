// The Edit Chart window's "Tidy...": the dialog on the chart as it stands, and its result as
// one command.
#include "editor/EditChartWindow.h"
#include "editor/TidyDialog.h"

namespace tessarine::editor {

void EditChartWindow::OpenTidy() {
    if (!hasChart()) {
        return;
    }
    const chart::ChartDocument& chart = document();
    TidyDialog dialog(chart.numbers, session_->Current().Mapping()->source, chart.colors, this);
    if (dialog.exec() == QDialog::Accepted) {
        ApplyTidy(dialog.Tidied().numbers);
    }
}

void EditChartWindow::ApplyTidy(const chart::CellNumbers& tidied) {
    if (!hasChart()) {
        return;
    }
    const chart::CellNumbers& numbers = document().numbers;
    std::vector<job::CellChange> changes;
    for (int cell = 0; cell < chart::GridCells; ++cell) {
        const auto index = static_cast<std::size_t>(cell);
        if (tidied[index] != numbers[index]) {
            changes.push_back({cell, static_cast<std::int16_t>(numbers[index]),
                               static_cast<std::int16_t>(tidied[index])});
        }
    }
    commit(std::move(changes), tr("Tidy"));
}

} // namespace tessarine::editor
