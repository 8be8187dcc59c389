#pragma once

#include <QScrollArea>

namespace tessarine::editor {

class ChartGridView;

// A chart grid in a scroll area, zoomable: Ctrl+wheel and the zoom commands make cells a
// quarter larger or smaller, and fitting makes the grid as large as the area shows it whole
// and keeps it so as the area changes size.
class ChartScrollArea final : public QScrollArea {
    Q_OBJECT

public:
    explicit ChartScrollArea(QWidget* parent = nullptr);

    [[nodiscard]] ChartGridView& Grid() const { return *grid_; }
    void ZoomIn();
    void ZoomOut();
    void FitToWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setCellSide(int side);

    ChartGridView* grid_ = nullptr;
    bool fit_ = true;
};

} // namespace tessarine::editor
