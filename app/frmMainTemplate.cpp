#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>

#include "app/frmMain.h"
#include "chart/ChartDocument.h"
#include "template/TemplateBuilder.h"
#include "template/frmTemplate.h"

namespace tessarine {

void frmMain::BuildTemplate(int palette) {
    // Before the first mapping there are no colour numbers to chart: the click shows nothing.
    if (!ColorChoice.has_value()) {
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

    frmTemplateHost host;
    const std::optional<chart::TemplateSettings> settings =
        chart::BuildTemplate(host, palette, texts, options, PaletteColors, *ColorChoice);
    if (!settings.has_value()) {
        return;
    }
    CellSide = settings->CellSide;
    CellFontSize = settings->CellFontSize;
    CellBetween = settings->CellBetween;
    TemplateBackColor = settings->TemplateBackColor;

    // The window's commands save and print the document of the same results; the picture
    // goes by its file name alone, empty for the built-in one.
    if (frmTemplate* shown = frmTemplate::Existing()) {
        const QByteArray pictureName = QFileInfo(SourceFileName).fileName().toUtf8();
        shown->Commands().SetDocument(chart::MakeChartDocument(
            PaletteColors, *ColorChoice, palette, MappingName, pictureName.toStdString()));
    }
}

} // namespace tessarine
