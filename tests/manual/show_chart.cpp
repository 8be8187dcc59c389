// Shows a real chart for looking at: a 32 x 32 picture drawn in code is mapped onto the
// sixteen start-up palettes by nearest colour, and the chart of one palette is built.
//   tessarine_show_chart [palette 1..16] [quarters] [nonumbers]
#include <array>
#include <cmath>
#include <cstring>

#include <QApplication>

#include "palette/Mapping.h"
#include "template/TemplateBuilder.h"
#include "template/frmTemplate.h"

namespace {

using namespace tessarine;

class MemorySurface final : public platform::PixelSurface {
public:
    RGBValue GetPixel(int x, int y) const override {
        if (x < 0 || y < 0 || x >= 32 || y >= 32) {
            return FailedPixelRead;
        }
        return pixels_[static_cast<std::size_t>(y * 32 + x)];
    }
    void SetPixel(int x, int y, RGBValue colour) override {
        if (x >= 0 && y >= 0 && x < 32 && y < 32) {
            pixels_[static_cast<std::size_t>(y * 32 + x)] = colour;
        }
    }
    void Refresh() override {}

private:
    std::array<RGBValue, 32 * 32> pixels_{};
};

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
    chart::ChartOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "quarters") == 0) {
            options.quarters = chart::Quarters::On;
        } else if (std::strcmp(argv[i], "nonumbers") == 0) {
            options.numbers = chart::Numbers::Off;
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
    if (!chart::BuildTemplate(host, paletteNumber, {"12", "7", "2", "30", "30", "30"}, options,
                              palettes, mapped.ColorChoice)) {
        return 1;
    }
    return application.exec();
}
