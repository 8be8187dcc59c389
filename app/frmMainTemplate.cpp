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
    // The texts stay alive for the whole build; the builder only reads them.
    const QByteArray cellSide = txtCellSide->text().toUtf8();
    const QByteArray cellFontSize = txtCellFontSize->text().toUtf8();
    const QByteArray cellBetween = txtCellBetween->text().toUtf8();
    const QByteArray red = txtR->text().toUtf8();
    const QByteArray green = txtG->text().toUtf8();
    const QByteArray blue = txtB->text().toUtf8();
    const chart::SettingsTexts texts{
        .CellSide = {cellSide.constData(), static_cast<std::size_t>(cellSide.size())},
        .CellFontSize = {cellFontSize.constData(), static_cast<std::size_t>(cellFontSize.size())},
        .CellBetween = {cellBetween.constData(), static_cast<std::size_t>(cellBetween.size())},
        .R = {red.constData(), static_cast<std::size_t>(red.size())},
        .G = {green.constData(), static_cast<std::size_t>(green.size())},
        .B = {blue.constData(), static_cast<std::size_t>(blue.size())},
    };
    const chart::ChartOptions options{
        .numbers = chkNumbers->isChecked() ? chart::Numbers::On : chart::Numbers::Off,
        .quarters = chkQuarters->isChecked() ? chart::Quarters::On : chart::Quarters::Off,
    };

    // The builder lays the window out from the job's document of the chart, the same one
    // that saving and printing use, which names the picture the numbers came from.
    const chart::ChartDocument& document = session_->Current().Chart(palette);
    frmTemplateHost host;
    const chart::TemplateSettings settings = chart::BuildTemplate(host, document, texts, options);
    CellSide = settings.CellSide;
    CellFontSize = settings.CellFontSize;
    CellBetween = settings.CellBetween;
    TemplateBackColor = settings.TemplateBackColor;
    if (frmTemplate* shown = frmTemplate::Existing()) {
        shown->FollowJob(session_, palette, settings, options);
        offerEditChart(*shown);
    }
}

} // namespace tessarine
