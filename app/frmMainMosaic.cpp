// The mosaic aspect of the main window: "Make a Mosaic..." opens the Mosaic window on the
// source picture, and a click on one of its tiles builds that tile's chart in the Design
// View.

#include <QFileInfo>

#include "app/MosaicWindow.h"
#include "app/frmMain.h"
#include "editor/CopyModeWindow.h"
#include "editor/EditChartWindow.h"
#include "job/JobCommands.h"
#include "job/MosaicCommand.h"
#include "picture/qt/PictureFit.h"
#include "platform/qt/PictureBox.h"

namespace tessarine {

std::optional<frmMain::PictureToFit> frmMain::pictureToFit() {
    PictureToFit result;
    if (SourceFileName.isEmpty()) {
        // The built-in picture, or a picture fitted before: what the box shows.
        result.decoded = picTureD(0)->Surface();
        result.wholeSize = result.decoded.size();
        result.name = QStringLiteral("the built-in picture");
        return result;
    }
    const SourcePicture read = picture::LoadForFit(SourceFileName);
    if (!read.loaded()) {
        tellUser(PictureProblemMessage(SourceFileName, read));
        return std::nullopt;
    }
    result.decoded = read.picture;
    result.wholeSize = read.size;
    result.name = QFileInfo(SourceFileName).fileName();
    return result;
}

void frmMain::OpenMosaicWindow() {
    // One Mosaic window at a time: asking again brings it to the front with the picture
    // it was opened on.
    if (mosaicWindow_ != nullptr) {
        mosaicWindow_->show();
        mosaicWindow_->raise();
        mosaicWindow_->activateWindow();
        return;
    }
    const std::optional<PictureToFit> toFit = pictureToFit();
    if (!toFit) {
        return;
    }
    // Owned by this window, so that it never outlives the palettes it reads; it deletes
    // itself when closed.
    auto* window = new MosaicWindow(
        toFit->decoded, toFit->wholeSize, toFit->name, picTureD(0)->BackColor().rgb(),
        session_->Current().Palettes(),
        [this](const chart::ChartDocument& chart, int, int) { BuildTileTemplate(chart); }, this);
    // The mosaic becomes part of the job once it is used; a job that holds one of this
    // picture opens the window on its settings.
    const std::string originalPath = SourceFileName.toStdString();
    window->SetRecorder(
        [this](const job::MosaicRecord& record) {
            const std::optional<job::MosaicRecord>& kept = session_->Current().Mosaic();
            if (!kept.has_value() || !(*kept == record)) {
                session_->Do(std::make_unique<job::MosaicCommand>(session_->Current(), record));
            }
        },
        originalPath);
    if (const std::optional<job::MosaicRecord>& kept = session_->Current().Mosaic();
        kept.has_value() && kept->originalPath == originalPath) {
        window->Restore(*kept);
    }
    window->SetTileWorker([this](const chart::MosaicTile& tile, const chart::ChartDocument& chart,
                                 TileWork work) { WorkOnTile(tile, chart, work); });
    // New palettes (an import) make the mosaic again; the job has them by the time it tells.
    const int observer = session_->Current().Observe([window](const job::Change& change) {
        if (change.Has(job::ChangeKind::Palettes)) {
            window->UpdateMosaic();
        }
    });
    connect(window, &QObject::destroyed, this,
            [session = std::weak_ptr<job::JobSession>(session_), observer] {
                if (const std::shared_ptr<job::JobSession> shared = session.lock()) {
                    shared->Current().Forget(observer);
                }
            });
    mosaicWindow_ = window;
    window->show();
    window->raise();
    window->activateWindow();
}

void frmMain::WorkOnTile(const chart::MosaicTile& tile, const chart::ChartDocument& chart,
                         TileWork work) {
    const std::optional<job::MosaicRecord>& mosaic = session_->Current().Mosaic();
    if (!mosaic.has_value() || !MayReplaceEdits()) {
        return;
    }
    // The tile's own mapping, as the mosaic drew it.
    palette::MappingRequest request = mosaic->request;
    const int index = (tile.row - 1) * mosaic->size.columns + (tile.column - 1);
    request.seed = chart::TileSeed(mosaic->request.seed, index);

    job::Job& job = session_->Current();
    auto group = std::make_unique<job::CommandGroup>(
        tr("Work on %1").arg(QString::fromStdString(chart::TileName(tile))).toStdString());
    job::SourcePicture source;
    source.pixels = tile.source;
    source.originalPath = job.Source().originalPath;
    group->Add(job, std::make_unique<job::SourceCommand>(job, std::move(source),
                                                         tr("Work on Tile").toStdString()));
    job::MappingRecord record{
        .request = request,
        .name = palette::MappingTitle(request),
        .result = tile.mapping,
        .source = tile.source,
        .pictureName = chart.caption.pictureName,
    };
    group->Add(job, std::make_unique<job::MappingCommand>(job, std::move(record)));
    session_->Do(std::move(group));

    BuildTemplate(tile.palette);
    if (work == TileWork::EditChart) {
        editor::EditChartWindow::Open(session_, tile.palette);
    } else {
        editor::CopyModeWindow::Open(session_, tile.palette);
    }
}

} // namespace tessarine
