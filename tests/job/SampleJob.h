#pragma once

#include <cstdint>

#include "job/JobState.h"
#include "palette/Mappings.h"

namespace tessarine::test {

// A job in which every field holds something other than its default: a fitted picture, a
// seeded speckle mapping with a seed past what a JSON number keeps, edits in two palettes,
// settings as typed, progress marks and the palette charted last.
inline job::JobState SampleJobState() {
    job::JobState state;
    for (std::size_t i = 0; i < state.source.pixels.size(); ++i) {
        state.source.pixels[i] = static_cast<RGBValue>((i * 0x2F1B3D + 0x0A0B0C) % 0x1000000);
    }
    state.source.originalPath = "/pictures/harbour at dusk.png";
    state.source.originalWidth = 640;
    state.source.originalHeight = 427;
    state.source.fit = job::FitRecord{.mode = picture::FitMode::Fill,
                                      .squareLeft = 106.5,
                                      .squareTop = 0.25,
                                      .squareSide = 426.75};
    state.source.adjustments = {
        .brightness = 0.5, .contrast = -0.25, .saturation = 1, .gamma = 2.2};
    palette::FillStartupPalettes(state.palettes);
    state.palettes(4, 9) = 0x123456;
    state.settings = {.cellSide = "14.5",
                      .cellFontSize = "8",
                      .cellBetween = "-1",
                      .red = "200",
                      .green = "abc",
                      .blue = "",
                      .numbers = false,
                      .quarters = true};
    job::MappingRecord mapping;
    mapping.request = {.method = palette::Method::Speckle,
                       .metric = palette::Metric::Oklab,
                       .strength = 0.75,
                       .seed = 0xFEDCBA9876543211ULL,
                       .skip = 3};
    mapping.name = "Semi-Random (Speckly), OKLab, seed 7";
    mapping.pictureName = "harbour at dusk.png";
    mapping.source = state.source.pixels;
    mapping.result = palette::MapPicture(state.palettes, mapping.source, mapping.request);
    state.charts = mapping.result.ColorChoice;
    (*state.charts)(3, 1, 1) =
        static_cast<std::int16_t>(mapping.result.ColorChoice(3, 1, 1) % 15 + 1);
    (*state.charts)(16, 32, 32) =
        static_cast<std::int16_t>(mapping.result.ColorChoice(16, 32, 32) % 15 + 1);
    state.mapping = std::move(mapping);
    state.done[0].set(0);
    state.done[0].set(1023);
    state.done[15].set(500);
    state.lastCharted = 16;
    return state;
}

} // namespace tessarine::test
