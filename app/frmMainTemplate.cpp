// The template aspect of the main window: a click on a preview builds its palette's chart
// in the Design View, which the owner lays out from the job.

#include "app/JobOwner.h"
#include "app/frmMain.h"
#include "template/TemplateBuilder.h"

namespace tessarine {

void frmMain::BuildTemplate(int palette) {
    owner_->ShowChart(palette);
}

void frmMain::keepChartSettings(const templates::TemplateSettings& settings) {
    CellSide = settings.CellSide;
    CellFontSize = settings.CellFontSize;
    CellBetween = settings.CellBetween;
    TemplateBackColor = settings.TemplateBackColor;
}

} // namespace tessarine
