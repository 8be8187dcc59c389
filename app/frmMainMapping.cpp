// The mapping aspect of the main window: the two mapping commands and the recommendation
// that ends each of them.

#include <QLabel>

#include "app/frmMain.h"
#include "palette/Recommendation.h"
#include "platform/RandomGenerator.h"
#include "platform/qt/PictureBox.h"

namespace tessarine {

std::array<platform::PixelSurface*, palette::PaletteCount> frmMain::previewSurfaces() const {
    std::array<platform::PixelSurface*, palette::PaletteCount> previews{};
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        previews[static_cast<std::size_t>(p - 1)] = picTureD(p);
    }
    return previews;
}

void frmMain::storeMapping(const palette::MappingResult& result) {
    ColorChoice = result.ColorChoice;
    PaletteError = result.PaletteError;
}

void frmMain::showRecommendation() {
    const palette::PalettePair pair = palette::BestPalettes(*PaletteError);
    lblBest->setText(
        tr("I think the most accurate palette would be %1 or %2.").arg(pair.best).arg(pair.second));
    fitCaption(lblBest);
    describePreviews();
}

// Each preview is drawn and repainted as soon as its palette is done, inside the mapping.
void frmMain::TheActualStuff() {
    const auto previews = previewSurfaces();
    storeMapping(palette::MapClosest(PaletteColors, *picTureD(0), previews));
}

void frmMain::TheAlternateStuff() {
    const auto previews = previewSurfaces();
    storeMapping(
        palette::MapSemiRandom(PaletteColors, *picTureD(0), previews, platform::ProgramRandom()));
}

void frmMain::cmdClosest_Click() {
    TheActualStuff();
    MappingName = "Closest Color";
    showRecommendation();
}

void frmMain::cmdClosestTwo_Click() {
    TheAlternateStuff();
    MappingName = "Semi-Random (Speckly)";
    showRecommendation();
}

} // namespace tessarine
