// Shows the Tidy Chart dialog for looking at, on the chart of one palette (7 unless given)
// of a picture fitted to 32 x 32 and mapped by nearest colour.
//   tessarine_show_tidy_dialog PICTURE [PALETTE]
#include <QApplication>

#include "editor/TidyDialog.h"
#include "palette/Mappings.h"
#include "picture/qt/PictureFit.h"

// Fits the picture to 32 x 32, maps it onto the start-up palettes, and copies one palette's chart
// and colours into the plain arrays the dialog takes. The exit status is 0 when the dialog is
// accepted, 1 when it is dismissed or the picture cannot be read, and 2 without a picture.
int main(int argc, char** argv) {
    using namespace tessarine;
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2) {
        return 2;
    }
    const SourcePicture decoded = picture::LoadForFit(arguments.at(1));
    if (!decoded.loaded()) {
        return 1;
    }
    const QImage fitted =
        picture::FitPicture(decoded.picture, picture::FitMode::Fill, picture::SourceBackColor());
    palette::SourcePixels source{};
    for (int y = 0; y < palette::PictureSide; ++y) {
        for (int x = 0; x < palette::PictureSide; ++x) {
            const QRgb colour = fitted.pixel(x, y);
            // Stored row by row, the same order as the cell numbers below, so one index means the
            // same place in both arrays.
            source[static_cast<std::size_t>(y * palette::PictureSide + x)] =
                qRed(colour) + 256 * qGreen(colour) + 65536 * qBlue(colour);
        }
    }
    palette::PaletteTable palettes;
    palette::FillStartupPalettes(palettes);
    const int shown = arguments.size() > 2 ? arguments.at(2).toInt() : 7;
    const palette::MappingResult mapped =
        palette::MapPicture(palettes, source, palette::MappingRequest{});
    chart::CellNumbers numbers{};
    std::array<RGBValue, palette::ColorsPerPalette> colors{};
    // ColorChoice counts columns and rows from 1, while cells count from 0. On a grid 32 wide,
    // cell 33 is column 2, row 2.
    for (int cell = 0; cell < chart::GridCells; ++cell) {
        numbers[static_cast<std::size_t>(cell)] =
            mapped.ColorChoice(shown, cell % chart::GridSide + 1, cell / chart::GridSide + 1);
    }
    // Colour k of the palette goes to slot k - 1, so a cell numbered 1 has its colour in slot 0.
    for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
        colors[static_cast<std::size_t>(k - 1)] = palettes(shown, k);
    }
    editor::TidyDialog dialog(numbers, source, colors);
    dialog.move(20, 20);
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
}
