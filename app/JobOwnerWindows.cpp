// The owner's windows and the steps that reach beyond one window: the Design View built from
// the job, the Edit Chart and Copy Mode windows, Compare Palettes, Palettes and the Mosaic
// window, and the palette table, mappings handed over and mosaic tiles as steps of the job.

#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "app/CompareWindow.h"
#include "app/HelpWindow.h"
#include "app/JobOwner.h"
#include "app/MosaicWindow.h"
#include "app/PaletteFileCommands.h"
#include "app/PalettesWindow.h"
#include "chart/ChartDocument.h"
#include "chart/Mosaic.h"
#include "editor/CopyModeWindow.h"
#include "editor/EditChartWindow.h"
#include "job/JobCommands.h"
#include "job/MosaicCommand.h"
#include "job/qt/UndoActions.h"
#include "picture/qt/FileNames.h"
#include "template/TemplateBuilder.h"
#include "template/frmTemplate.h"

namespace tessarine {

namespace {

// What the settings boxes and the two options hold, as the chart builder takes them.
templates::ChartOptions optionsOf(const job::ChartSettings& settings) {
    return {
        .numbers = settings.numbers ? templates::Numbers::On : templates::Numbers::Off,
        .quarters = settings.quarters ? templates::Quarters::On : templates::Quarters::Off,
    };
}

std::string_view viewOf(const std::string& text) {
    return {text.data(), text.size()};
}

// The file the job's source picture came from, in the form the windows name it.
QString sourceFileOf(const job::Job& job) {
    return picture::NameFromBytes(QByteArray::fromStdString(job.Source().originalPath));
}

} // namespace

templates::TemplateSettings JobOwner::buildChartWindow(const chart::ChartDocument& document) {
    // The settings are the job's, as typed in the main window's boxes.
    const job::ChartSettings& typed = session_->Current().Settings();
    const templates::SettingsTexts texts{
        .CellSide = viewOf(typed.cellSide),
        .CellFontSize = viewOf(typed.cellFontSize),
        .CellBetween = viewOf(typed.cellBetween),
        .R = viewOf(typed.red),
        .G = viewOf(typed.green),
        .B = viewOf(typed.blue),
    };
    frmTemplateHost host;
    const templates::TemplateSettings settings =
        templates::BuildTemplate(host, document, texts, optionsOf(typed));
    emit chartBuilt(settings);
    return settings;
}

void JobOwner::ShowChart(int palette) {
    const job::Job& job = session_->Current();
    // Before the first mapping there are no colour numbers to chart: nothing happens.
    if (!job.Charts().has_value() || palette < 1 || palette > palette::PaletteCount) {
        return;
    }
    // The builder lays the window out from the job's document of the chart, the same one
    // that saving and printing use, which names the picture the numbers came from.
    const templates::TemplateSettings settings = buildChartWindow(job.Chart(palette));
    session_->Apply(std::make_unique<job::ChartedCommand>(job, palette));
    if (frmTemplate* shown = frmTemplate::Existing()) {
        shown->FollowJob(session_, palette, settings, optionsOf(job.Settings()));
        offerEditChart(*shown);
        offerHelp(*shown);
        Adopt(*shown, Title::Kept);
    }
}

void JobOwner::ShowTileChart(const chart::ChartDocument& document) {
    const templates::TemplateSettings settings = buildChartWindow(document);
    // A tile's chart is not one of the job's sixteen: the window follows no palette of the
    // job (its undo and redo stay the job's), and saves and prints the tile's document.
    if (frmTemplate* shown = frmTemplate::Existing()) {
        shown->FollowJob(session_, 0, settings, optionsOf(session_->Current().Settings()));
        shown->Commands().SetDocument(document);
        // The Edit Chart and Copy Mode windows work on the job's sixteen charts; a tile's
        // chart is none of them, so the Design View offers neither for it.
        shown->Commands().SetEditChart({});
        shown->Commands().SetCopyMode({});
        offerHelp(*shown);
        Adopt(*shown, Title::Kept);
    }
}

void JobOwner::offerHelp(frmTemplate& chart) {
    QMenu* menu = chart.Commands().Menu();
    if (menu == nullptr || menu->findChild<QMenu*>(QStringLiteral("mnuHelp")) != nullptr) {
        return;
    }
    addHelpSubmenu(*menu, HelpWindow::PageFor(chart));
}

void JobOwner::offerEditChart(frmTemplate& chart) {
    // The Design View may outlive every other window; its ways to the editor and to Copy
    // Mode hold the owner only weakly.
    chart.Commands().SetEditChart([owner = weak_from_this()](int palette) {
        if (const std::shared_ptr<JobOwner> shared = owner.lock()) {
            shared->OpenEditChart(palette);
        }
    });
    chart.Commands().SetCopyMode([owner = weak_from_this()](int palette) {
        if (const std::shared_ptr<JobOwner> shared = owner.lock()) {
            shared->OpenCopyMode(palette);
        }
    });
}

void JobOwner::OpenEditChart(int palette) {
    if (!session_->Current().Charts().has_value() || palette < 1 ||
        palette > palette::PaletteCount) {
        return;
    }
    Adopt(*editor::EditChartWindow::Open(session_, palette));
}

void JobOwner::OpenCopyMode(int palette) {
    if (!session_->Current().Charts().has_value() || palette < 1 ||
        palette > palette::PaletteCount) {
        return;
    }
    Adopt(*editor::CopyModeWindow::Open(session_, palette));
}

void JobOwner::OpenCompareWindow() {
    auto* window = qobject_cast<CompareWindow*>(compareWindow_.data());
    if (window == nullptr) {
        // A window of the job, which reads the job's source and palettes and hands the
        // chosen mapping back here.
        window = new CompareWindow(
            session_, [owner = weak_from_this()](const palette::MappingRequest& request,
                                                 const palette::MappingResult& result) {
                if (const std::shared_ptr<JobOwner> shared = owner.lock()) {
                    shared->UseMapping(request, result);
                }
            });
        compareWindow_ = window;
        Adopt(*window);
    } else {
        window->Refresh();
    }
    // The window opens on the mapping that made the current results: the two buttons'
    // mappings by method and measure (their random draws have no seed of the window's),
    // one handed over from the window with its strength and seed too. Before the first
    // mapping it keeps its own choice.
    if (const std::optional<job::MappingRecord>& mapping = session_->Current().Mapping()) {
        bool chosen = false;
        for (const palette::Method method : {palette::Method::Closest, palette::Method::Speckle}) {
            if (mapping->name == palette::MethodName(method)) {
                window->Choose(method, palette::Metric::Rgb);
                chosen = true;
                break;
            }
        }
        if (!chosen) {
            window->ShowMapping(mapping->request);
        }
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void JobOwner::OpenPalettesWindow(int palette) {
    auto* window = qobject_cast<PalettesWindow*>(palettesWindow_.data());
    if (window == nullptr) {
        // Its changes come back here to become steps of the job.
        window = new PalettesWindow(
            session_,
            [owner = weak_from_this()](const palette::PaletteTable& table, const QString& name) {
                const std::shared_ptr<JobOwner> shared = owner.lock();
                return shared != nullptr && shared->ReplacePalettes(table, name);
            });
        window->setAttribute(Qt::WA_DeleteOnClose);
        palettesWindow_ = window;
        Adopt(*window);
    }
    window->SetCurrent(palette, window->CurrentColour());
    window->show();
    window->raise();
    window->activateWindow();
}

void JobOwner::ImportPaletteFile(int suggestedPalette) {
    if (const auto imported =
            ImportPalettes(dialogParent(), session_->Current().Palettes(), suggestedPalette)) {
        ReplacePalettes(imported->table, imported->stepName);
    }
}

void JobOwner::ExportPaletteFile() {
    ExportPalettes(dialogParent(), session_->Current().Palettes());
}

bool JobOwner::ReplacePalettes(const palette::PaletteTable& table, const QString& name) {
    job::Job& job = session_->Current();
    if (table == job.Palettes()) {
        return false;
    }
    // Only the colours change: every chart keeps its numbers, its hand edits and its copy
    // marks, and the windows show them in the new colours.
    session_->Do(std::make_unique<job::PalettesCommand>(job, table, name.toStdString()));
    return true;
}

bool JobOwner::MapPaletteAgain(int palette) {
    const job::Job& job = session_->Current();
    const std::optional<job::MappingRecord>& mapping = job.Mapping();
    if (!mapping.has_value() || palette < 1 || palette > palette::PaletteCount) {
        return false;
    }
    const auto edits = static_cast<int>(job.Edits(palette).size());
    const auto marks = static_cast<int>(job.Done(palette).count());
    if (edits > 0 || marks > 0) {
        const QString editText = edits == 1 ? tr("1 hand edit") : tr("%1 hand edits").arg(edits);
        const QString markText = marks == 1 ? tr("1 copy mark") : tr("%1 copy marks").arg(marks);
        const QString what = edits > 0 && marks > 0 ? tr("%1 and %2").arg(editText, markText)
                             : edits > 0            ? editText
                                                    : markText;
        const QString text = tr("Mapping palette %1 again replaces its %2.").arg(palette).arg(what);
        if (!(on_question ? on_question(text) : askToGoOn(text, tr("Map Again")))) {
            return false;
        }
    }
    // The same request over the same pixels, with the palette's colours as they are now: a
    // speckle draws the same numbers again.
    const palette::MappingResult again =
        palette::MapPicture(job.Palettes(), mapping->source, mapping->request);
    session_->Do(job::MappingCommand::OnePaletteAgain(
        job, palette, again, tr("Map Palette %1 Again").arg(palette).toStdString()));
    return true;
}

void JobOwner::UseMapping(const palette::MappingRequest& request,
                          const palette::MappingResult& result) {
    if (!MayReplaceEdits()) {
        return;
    }
    // The job's news of the mapping draws the previews and the sentence, which names the
    // two palettes of least error total, as after either command, so that it always
    // describes the errors; the score's ranking is the Compare window's.
    storeMapping(request, palette::MappingTitle(request), result);
}

void JobOwner::storeMapping(const palette::MappingRequest& request, std::string name,
                            const palette::MappingResult& result) {
    const job::Job& job = session_->Current();
    job::MappingRecord record{
        .request = request,
        .name = std::move(name),
        .result = result,
        .source = job.Source().pixels,
        .pictureName = QFileInfo(sourceFileOf(job)).fileName().toStdString(),
    };
    session_->Do(std::make_unique<job::MappingCommand>(job, std::move(record)));
}

void JobOwner::OpenMosaicWindow(const QImage& decoded, QSize wholeSize, const QString& name,
                                QRgb backColor) {
    // One Mosaic window at a time: asking again brings it to the front with the picture
    // it was opened on.
    if (mosaicWindow_ != nullptr) {
        mosaicWindow_->show();
        mosaicWindow_->raise();
        mosaicWindow_->activateWindow();
        return;
    }
    auto* window =
        new MosaicWindow(decoded, wholeSize, name, backColor, session_->Current().Palettes(),
                         [owner = weak_from_this()](const chart::ChartDocument& chart, int, int) {
                             if (const std::shared_ptr<JobOwner> shared = owner.lock()) {
                                 shared->ShowTileChart(chart);
                             }
                         });
    // The job's undo and redo work from this window too.
    job::AddUndoActions(*session_, *window);
    // The mosaic becomes part of the job once it is used; a job that holds one of this
    // picture opens the window on its settings.
    const std::string originalPath = sourceFileOf(session_->Current()).toStdString();
    window->SetRecorder(
        [session = std::weak_ptr<job::JobSession>(session_)](const job::MosaicRecord& record) {
            const std::shared_ptr<job::JobSession> shared = session.lock();
            if (shared == nullptr) {
                return;
            }
            const std::optional<job::MosaicRecord>& kept = shared->Current().Mosaic();
            if (!kept.has_value() || !(*kept == record)) {
                shared->Do(std::make_unique<job::MosaicCommand>(shared->Current(), record));
            }
        },
        originalPath);
    if (const std::optional<job::MosaicRecord>& kept = session_->Current().Mosaic();
        kept.has_value() && kept->originalPath == originalPath) {
        window->Restore(*kept);
    }
    window->SetTileWorker([owner = weak_from_this()](const chart::MosaicTile& tile,
                                                     const chart::ChartDocument& chart,
                                                     TileWork work) {
        if (const std::shared_ptr<JobOwner> shared = owner.lock()) {
            shared->WorkOnTile(tile, chart, work);
        }
    });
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
    Adopt(*window);
    window->show();
    window->raise();
    window->activateWindow();
}

void JobOwner::WorkOnTile(const chart::MosaicTile& tile, const chart::ChartDocument& chart,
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

    ShowChart(tile.palette);
    if (work == TileWork::EditChart) {
        OpenEditChart(tile.palette);
    } else {
        OpenCopyMode(tile.palette);
    }
}

} // namespace tessarine
