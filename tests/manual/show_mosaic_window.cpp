// Shows the Mosaic window for looking at: the main window with the picture loaded, and
// the Mosaic window opened from it on that picture, optionally with a tile's chart open.
//   tessarine_show_mosaic PICTURE [COLUMNSxROWS] [each|same] [COLUMN,ROW] [edit|copy]
#include <QApplication>
#include <QTimer>

#include "app/JobOwner.h"
#include "app/MosaicWindow.h"
#include "app/frmMain.h"
#include "chart/Mosaic.h"

int main(int argc, char** argv) {
    using namespace tessarine;
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2) {
        return 2;
    }
    auto* window = new frmMain;
    window->move(20, 20);
    window->show();
    if (!window->LoadSourcePictureFile(arguments.at(1))) {
        return 1;
    }
    window->OpenMosaicWindow();
    auto* mosaic = qobject_cast<MosaicWindow*>(window->Owner().MosaicWindowShown());
    if (mosaic == nullptr) {
        return 1;
    }
    mosaic->resize(1100, 620);
    mosaic->move(120, 80);
    if (const auto size = chart::MosaicSizeFromText(arguments.value(2).toStdString())) {
        mosaic->SetTiles(*size);
    }
    if (arguments.value(3) == QStringLiteral("same")) {
        mosaic->SetRule(chart::TilePaletteRule::Same);
    }
    const QStringList tile = arguments.value(4).split(QLatin1Char(','));
    if (tile.size() == 2) {
        const QString work = arguments.value(5);
        if (work == QStringLiteral("edit") || work == QStringLiteral("copy")) {
            window->cmdClosest_Click();
            mosaic->WorkOnTile(tile.at(0).toInt(), tile.at(1).toInt(),
                               work == QStringLiteral("edit") ? TileWork::EditChart
                                                              : TileWork::CopyMode);
        } else {
            mosaic->OpenTile(tile.at(0).toInt(), tile.at(1).toInt());
        }
    }
    return QApplication::exec();
}
