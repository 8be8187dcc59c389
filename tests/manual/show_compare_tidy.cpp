// Shows the "Compare Palettes" window on a picture fitted to 32 x 32, for looking at, with
// its tidy switch on when asked.
//   tessarine_show_compare_tidy PICTURE [tidy]
#include <QApplication>
#include <QCheckBox>

#include "app/CompareWindow.h"
#include "job/JobCommands.h"
#include "job/qt/JobSession.h"
#include "picture/qt/PictureFit.h"

// Fits the picture to 32 x 32 and packs its pixels into a job source. The start-up palettes and
// that source are then put into a new session, and the compare window opens on the session. It
// exits with 2 when no picture is named and 1 when the picture cannot be read.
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
    palette::PaletteTable palettes;
    palette::FillStartupPalettes(palettes);
    job::SourcePicture source;
    for (int y = 0; y < palette::PictureSide; ++y) {
        for (int x = 0; x < palette::PictureSide; ++x) {
            const QRgb colour = fitted.pixel(x, y);
            // Pixels lie row by row, so x = 3, y = 2 lands at 2 * 32 + 3 = 67. Red takes the
            // lowest byte, then green, then blue.
            source.pixels[static_cast<std::size_t>(y * palette::PictureSide + x)] =
                qRed(colour) + 256 * qGreen(colour) + 65536 * qBlue(colour);
        }
    }
    auto session = std::make_shared<job::JobSession>();
    // Each command is built from the session's current job, so the order matters: the source
    // command starts from the job left by the palettes command.
    session->Do(std::make_unique<job::PalettesCommand>(session->Current(), palettes, "Palettes"));
    session->Do(std::make_unique<job::SourceCommand>(session->Current(), source, "Picture"));
    auto* window = new CompareWindow(session, {});
    // The box is found by its object name, so that name must match the one the window gives it. A
    // missing second argument leaves it unchecked.
    window->findChild<QCheckBox*>(QStringLiteral("chkTidy"))
        ->setChecked(arguments.value(2) == QStringLiteral("tidy"));
    window->move(10, 10);
    window->show();
    return QApplication::exec();
}
