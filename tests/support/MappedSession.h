#pragma once

#include <memory>

#include "job/JobCommands.h"
#include "job/qt/JobSession.h"
#include "palette/Mappings.h"

namespace tessarine::testing {

// A session holding the built-in palettes, a picture of many colours and its mapping by
// the closest colour: what the windows of a job need, without a main window.
inline std::shared_ptr<job::JobSession> MappedSession() {
    auto session = std::make_shared<job::JobSession>();
    palette::PaletteTable palettes;
    palette::FillStartupPalettes(palettes);
    job::SourcePicture picture;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        picture.pixels[i] = static_cast<RGBValue>((i * 0x2F1B3D + 0x0A0B0C) % 0x1000000);
    }
    session->Do(std::make_unique<job::PalettesCommand>(session->Current(), palettes, "Palettes"));
    session->Do(std::make_unique<job::SourceCommand>(session->Current(), picture, "Picture"));
    job::MappingRecord mapping;
    mapping.name = "Closest Color";
    mapping.source = picture.pixels;
    mapping.result = palette::MapPicture(palettes, mapping.source, mapping.request);
    session->Do(std::make_unique<job::MappingCommand>(session->Current(), std::move(mapping)));
    return session;
}

} // namespace tessarine::testing
