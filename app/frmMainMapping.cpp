// The mapping aspect of the main window: the two mapping commands and the recommendation
// that ends each of them.

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include "app/JobOwner.h"
#include "app/frmMain.h"
#include "job/JobCommands.h"
#include "palette/Mappings.h"
#include "palette/Recommendation.h"
#include "platform/RandomGenerator.h"
#include "platform/qt/PictureBox.h"

namespace tessarine {

// Palettes count from 1 and the array from 0, so palette 1's box lands at index 0. Box 0 is left
// out because it holds the source picture.
std::array<platform::PixelSurface*, palette::PaletteCount> frmMain::previewSurfaces() const {
    std::array<platform::PixelSurface*, palette::PaletteCount> previews{};
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        previews[static_cast<std::size_t>(p - 1)] = picTureD(p);
    }
    return previews;
}

// The request and source pixels go into the record along with the result because ReplacePalettes
// maps them again when the palette table changes.
void frmMain::storeMapping(const palette::MappingRequest& request, std::string name,
                           const palette::MappingResult& result,
                           const palette::SourcePixels& source, Previews previews) {
    job::MappingRecord record{
        .request = request,
        .name = std::move(name),
        .result = result,
        .source = source,
        .pictureName = QFileInfo(SourceFileName).fileName().toStdString(),
    };
    // True only while Do runs, and only when the caller's mapping has already painted the preview
    // boxes. Left set, it would still claim that for later steps of the job.
    previewsShown_ = previews == Previews::Drawn;
    session_->Do(std::make_unique<job::MappingCommand>(session_->Current(), std::move(record)));
    previewsShown_ = false;
}

// Ranks the palettes by what PaletteError holds, so that table must exist and already carry the
// mapping's errors. The caption is fitted after its text is set.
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
    const palette::SourcePixels source = palette::ReadSourcePixels(*picTureD(0));
    const palette::MappingResult result =
        palette::MapClosest(PaletteColors, *picTureD(0), previews);
    storeMapping({.method = palette::Method::Closest, .metric = palette::Metric::Rgb},
                 "Closest Color", result, source, Previews::Drawn);
}

void frmMain::TheAlternateStuff() {
    const auto previews = previewSurfaces();
    const palette::SourcePixels source = palette::ReadSourcePixels(*picTureD(0));
    // The generator's place before the draws, so that the job can say exactly which
    // speckle this was.
    platform::RandomGenerator& random = platform::ProgramRandom();
    // With 300 numbers drawn since the seed, skip is 300, and a repeat starts at the 301st. Read
    // after the mapping, it would point past this speckle's own draws.
    const palette::MappingRequest request{.method = palette::Method::Speckle,
                                          .metric = palette::Metric::Rgb,
                                          .seed = random.SeedGiven(),
                                          .skip = random.DrawsSinceSeed()};
    const palette::MappingResult result =
        palette::MapSemiRandom(PaletteColors, *picTureD(0), previews, random);
    storeMapping(request, "Semi-Random (Speckly)", result, source, Previews::Drawn);
}

// The question comes first because the mapping paints the previews directly; a refusal leaves them
// and the job's history as they were.
void frmMain::cmdClosest_Click() {
    if (!owner_->MayReplaceEdits()) {
        return;
    }
    TheActualStuff();
}

// A refusal here also draws nothing from the program's generator, so the next speckle starts from
// the same place.
void frmMain::cmdClosestTwo_Click() {
    if (!owner_->MayReplaceEdits()) {
        return;
    }
    TheAlternateStuff();
}

} // namespace tessarine
