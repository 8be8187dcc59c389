// Shows a real chart for looking at: a 32 x 32 picture drawn in code is mapped onto the
// sixteen start-up palettes by nearest colour, and the chart of one palette is built.
//   tessarine_show_chart [palette 1..16] [quarters] [nonumbers] [side=12] [font=7] [between=2]
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include <QApplication>

#include "palette/Mapping.h"
#include "template/TemplateBuilder.h"
#include "template/frmTemplate.h"
#include "tests/support/MemorySurface.h"

namespace {

using namespace tessarine;

using tessarine::testing::MemorySurface;

// A sunset: a sky from orange to blue, a sun, and dark ground.
void drawPicture(MemorySurface& picture) {
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            int red = 250 - y * 6;
            int green = 120 + y * 2;
            int blue = 40 + y * 6;
            if (std::hypot(x - 20, y - 18) < 6) {
                red = 255;
                green = 220;
                blue = 60;
            }
            if (y > 24) {
                red = 30 + x;
                green = 60;
                blue = 20;
            }
            picture.SetPixel(x, y, red + 256 * green + 65536 * blue);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    int paletteNumber = 1;
    templates::ChartOptions options;
    // The texts of the three settings boxes, as typed into the main window.
    std::string side = "12";
    std::string fontSize = "7";
    std::string between = "2";
    const auto setting = [](const char* argument, std::string_view name, std::string& text) {
        const std::string_view given(argument);
        if (given.substr(0, name.size()) != name) {
            return false;
        }
        text = given.substr(name.size());
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        if (setting(argv[i], "side=", side) || setting(argv[i], "font=", fontSize) ||
            setting(argv[i], "between=", between)) {
            continue;
        }
        if (std::strcmp(argv[i], "quarters") == 0) {
            options.quarters = templates::Quarters::On;
        } else if (std::strcmp(argv[i], "nonumbers") == 0) {
            options.numbers = templates::Numbers::Off;
        } else {
            paletteNumber = std::atoi(argv[i]);
        }
    }

    palette::PaletteTable palettes;
    palette::FillStartupPalettes(palettes);
    MemorySurface source;
    drawPicture(source);
    std::array<MemorySurface, palette::PaletteCount> previews;
    std::array<platform::PixelSurface*, palette::PaletteCount> previewPointers{};
    for (std::size_t i = 0; i < previews.size(); ++i) {
        previewPointers[i] = &previews[i];
    }
    const palette::MappingResult mapped =
        palette::MapClosest(palettes, source, palette::PreviewSurfaces(previewPointers));

    frmTemplateHost host;
    if (!templates::BuildTemplate(host, paletteNumber, {side, fontSize, between, "30", "30", "30"},
                                  options, palettes, mapped.ColorChoice)) {
        return 1;
    }
    return application.exec();
}
