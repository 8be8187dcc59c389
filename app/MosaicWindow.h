#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>

#include "app/TileWork.h"
#include "chart/Mosaic.h"
#include "chart/qt/ChartPainter.h"
#include "chart/qt/MosaicPages.h"
#include "job/MosaicRecord.h"
#include "palette/Mappings.h"
#include "palette/PaletteTable.h"
#include "picture/Resample.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tessarine {

class MosaicPreview;
class PictureSelector;

// "Make a Mosaic": the picture with a rectangle of the mosaic's shape over it, the tiles
// across and down, the fit's mode, the palette rule and the mapping, and the whole design
// as the tiles will look, each labelled with its number and palette, made again at every
// change. A click on a tile opens its chart; the mosaic is saved as one PDF or as a folder
// of PNG or SVG files, one per tile.
//
// The window reads the palettes it was given, which outlive it, and keeps its own copy of
// the picture.
class MosaicWindow final : public QWidget {
    Q_OBJECT

public:
    // Opens the chart of a tile: its document in the palette the rule chose.
    using TileOpener = std::function<void(const chart::ChartDocument& chart, int column, int row)>;

    // picture as the fit decoded it; wholeSize its size in the file; backColor the source
    // box's, shown where the picture leaves room.
    // Edit Chart and Copy Mode work on the job's current chart, so the worker makes the
    // tile that first.
    using TileWorker = std::function<void(const chart::MosaicTile& tile,
                                          const chart::ChartDocument& chart, TileWork work)>;
    void SetTileWorker(TileWorker worker) { workOnTile_ = std::move(worker); }

    // Keeps the mosaic in the job, once the user has used it: opened a tile or saved it.
    using MosaicRecorder = std::function<void(const job::MosaicRecord& record)>;

    MosaicWindow(const QImage& picture, QSize wholeSize, const QString& name, QRgb backColor,
                 const palette::PaletteTable& palettes, TileOpener openTile,
                 QWidget* parent = nullptr);
    // originalPath is the picture's file, which the record names.
    void SetRecorder(MosaicRecorder recorder, std::string originalPath) {
        record_ = std::move(recorder);
        originalPath_ = std::move(originalPath);
    }

    // The mosaic as the job keeps it: the settings shown and the fitted picture.
    [[nodiscard]] job::MosaicRecord Record() const;
    // Shows the settings of a mosaic the job kept for this picture.
    void Restore(const job::MosaicRecord& record);

    void SetTiles(chart::MosaicSize size);
    [[nodiscard]] chart::MosaicSize Tiles() const;
    void SetMode(picture::FitMode mode);
    [[nodiscard]] picture::FitMode Mode() const { return mode_; }
    void SetRule(chart::TilePaletteRule rule);
    void SetMapping(palette::Method method, palette::Metric metric);
    [[nodiscard]] palette::MappingRequest Request() const;
    // The rectangle taken for Fill, in the pixels of the picture given to the constructor.
    [[nodiscard]] QRectF Selection() const;
    void SetSelection(const QRectF& area);

    // What is shown: the fitted picture of 32W x 32H, the mosaic made of it and its design.
    [[nodiscard]] const QImage& Fitted() const { return fitted_; }
    [[nodiscard]] const chart::Mosaic& CurrentMosaic() const { return mosaic_; }
    // The tiles' documents, made on first use after a change (the preview needs none).
    [[nodiscard]] const chart::MosaicDesign& Design() const;
    // Says what the fit does with a picture smaller than the mosaic; empty otherwise.
    [[nodiscard]] QString Note() const;

    // Fits, maps and shows the mosaic again from every setting.
    void UpdateMosaic();
    // A tile's chart in the Design View (the click on a tile).
    void OpenTile(int column, int row);
    // "Edit Chart..." and "Copy Mode..." on a tile's right-click menu.
    void WorkOnTile(int column, int row, TileWork work);

    // Asks for a file and saves the PDF; asks for a folder and saves a file per tile.
    void SavePdf();
    void SaveFiles();
    // The same without asking; false after telling the user what went wrong.
    bool SavePdfTo(const QString& path);
    bool SaveFilesTo(const QString& folder, chart::ChartFormat format);
    // The name of a tile's file in the folder: "<picture>-c2-r1.png".
    [[nodiscard]] QString TileFilePath(const QString& folder, int column, int row,
                                       chart::ChartFormat format) const;

    PictureSelector* selector = nullptr;
    MosaicPreview* preview = nullptr;
    QSpinBox* spnColumns = nullptr;
    QSpinBox* spnRows = nullptr;
    QComboBox* cmbRule = nullptr;
    QComboBox* cmbMethod = nullptr;
    QComboBox* cmbMetric = nullptr;
    QComboBox* cmbFileFormat = nullptr;
    QPushButton* cmdSavePdf = nullptr;
    QPushButton* cmdSaveFiles = nullptr;
    QLabel* lblSummary = nullptr;
    QLabel* lblNote = nullptr;

private:
    void tilesChanged();
    // The rule alone changed: the palettes are chosen again, nothing is mapped.
    void ruleChanged();
    void showDesign();
    void tell(const QString& title, const QString& text);
    void recordInJob();
    void showTileMenu(int column, int row, const QPoint& globalPosition);
    // Pixels of the picture given to the constructor to pixels of the whole picture.
    [[nodiscard]] double toWhole() const;
    // The start of the files' names: the picture's name without its suffix.
    [[nodiscard]] QString fileStem() const;

    QImage picture_;
    QSize wholeSize_;
    QString name_;
    QRgb backColor_;
    const palette::PaletteTable& palettes_;
    TileOpener openTile_;
    MosaicRecorder record_;
    TileWorker workOnTile_;
    std::string originalPath_;
    picture::FitMode mode_ = picture::FitMode::Fill;
    std::uint64_t seed_ = 0;
    QButtonGroup* modes_ = nullptr;
    QImage fitted_;
    chart::Mosaic mosaic_;
    mutable std::optional<chart::MosaicDesign> design_;
    QString lastFolder_;
};

} // namespace tessarine
