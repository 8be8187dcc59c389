#include <QCheckBox>
#include <QLineEdit>

#include "app/frmMain.h"
#include "chart/ChartDocument.h"
#include "template/TemplateBuilder.h"
#include "template/frmTemplate.h"

namespace tessarine {

void frmMain::BuildTemplate(int palette) {
    // Before the first mapping there are no colour numbers to chart: the click shows nothing.
    if (!ColorChoice.has_value() || palette < 1 || palette > palette::PaletteCount) {
        return;
    }
    // The builder lays the window out from the job's document of the chart, the same one
    // that saving and printing use, which names the picture the numbers came from.
    const templates::TemplateSettings settings =
        buildChartWindow(session_->Current().Chart(palette));
    session_->Current().SetLastCharted(palette);
    if (frmTemplate* shown = frmTemplate::Existing()) {
        shown->FollowJob(session_, palette, settings, templateOptions());
        offerEditChart(*shown);
    }
}

void frmMain::BuildTileTemplate(const chart::ChartDocument& document) {
    const templates::TemplateSettings settings = buildChartWindow(document);
    // A tile's chart is not one of the job's sixteen: the window follows no palette of the
    // job (its undo and redo stay the job's), and saves and prints the tile's document.
    if (frmTemplate* shown = frmTemplate::Existing()) {
        shown->FollowJob(session_, 0, settings, templateOptions());
        shown->Commands().SetDocument(document);
        // The Edit Chart and Copy Mode windows work on the job's sixteen charts; a tile's
        // chart is none of them, so the Design View offers neither for it.
        shown->Commands().SetEditChart({});
        shown->Commands().SetCopyMode({});
    }
}

templates::ChartOptions frmMain::templateOptions() const {
    return {
        .numbers = chkNumbers->isChecked() ? templates::Numbers::On : templates::Numbers::Off,
        .quarters = chkQuarters->isChecked() ? templates::Quarters::On : templates::Quarters::Off,
    };
}

templates::TemplateSettings frmMain::buildChartWindow(const chart::ChartDocument& document) {
    // The texts stay alive for the whole build; the builder only reads them.
    const QByteArray cellSide = txtCellSide->text().toUtf8();
    const QByteArray cellFontSize = txtCellFontSize->text().toUtf8();
    const QByteArray cellBetween = txtCellBetween->text().toUtf8();
    const QByteArray red = txtR->text().toUtf8();
    const QByteArray green = txtG->text().toUtf8();
    const QByteArray blue = txtB->text().toUtf8();
    const templates::SettingsTexts texts{
        .CellSide = {cellSide.constData(), static_cast<std::size_t>(cellSide.size())},
        .CellFontSize = {cellFontSize.constData(), static_cast<std::size_t>(cellFontSize.size())},
        .CellBetween = {cellBetween.constData(), static_cast<std::size_t>(cellBetween.size())},
        .R = {red.constData(), static_cast<std::size_t>(red.size())},
        .G = {green.constData(), static_cast<std::size_t>(green.size())},
        .B = {blue.constData(), static_cast<std::size_t>(blue.size())},
    };
    frmTemplateHost host;
    const templates::TemplateSettings settings =
        templates::BuildTemplate(host, document, texts, templateOptions());
    CellSide = settings.CellSide;
    CellFontSize = settings.CellFontSize;
    CellBetween = settings.CellBetween;
    TemplateBackColor = settings.TemplateBackColor;
    return settings;
}

} // namespace tessarine
