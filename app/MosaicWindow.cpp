/*
 * Makes a mosaic of tile charts from one picture and lets the user open, work on and save the
 * tiles. UpdateMosaic runs the whole path: the controls and the selected area give a fitted
 * picture, its pixels go to chart::MakeMosaic, and showDesign puts the result on the preview and
 * the labels. A change of palette rule alone takes the shorter way through ruleChanged. Opening
 * and saving work from the finished mosaic_, after handing the job a record of it; Restore turns
 * such a record back into the window's state.
 */
#include "app/MosaicWindow.h"

#include <array>
#include <cmath>

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/MosaicPreview.h"
#include "app/PictureSelector.h"
#include "chart/qt/PageMemory.h"
#include "picture/qt/PictureFit.h"
#include "platform/qt/CloseKeys.h"
#include "platform/qt/SpokenComboBox.h"
#include "platform/qt/VisibleChildrenAccessible.h"
#include "platform/qt/WindowPlacement.h"

namespace tessarine {

namespace {

using palette::Method;
using palette::Metric;

// The order here is the order in the box, and the first entry is what a new window starts with,
// because a combo box makes the first item added to it current. The enum value travels as item
// data, so reordering the list does not change what a choice means.
constexpr std::array<Method, 6> Methods = {Method::Closest,        Method::Speckle,
                                           Method::FloydSteinberg, Method::Atkinson,
                                           Method::Bayer4,         Method::Bayer8};
constexpr std::array<Metric, 3> Metrics = {Metric::Rgb, Metric::Ciede2000, Metric::Oklab};
// The mosaic a window opens with: six charts, as many as fit on a table at once.
constexpr chart::MosaicSize FirstSize{3, 2};

// The fitted picture's size, which the selection takes the shape of and whose pixels the
// arrow keys step by.
QSize boxOf(chart::MosaicSize size) {
    const picture::BoxSize box = size.PictureSize();
    return {box.width, box.height};
}

// The range goes in before the value, because a spin box pulls a value into the range it has at
// that moment.
QSpinBox* sideBox(const char* name, int value, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(chart::SmallestMosaicSide, chart::LargestMosaicSide);
    box->setValue(value);
    return box;
}

} // namespace

// Works in a fixed order: the controls are made and filled, then the signals are connected, and
// last one call of UpdateMosaic makes the first mosaic. The seed is drawn once here, so a new
// size, fit or selection keeps the same random draws; only Restore puts another in its place.
MosaicWindow::MosaicWindow(const QImage& picture, QSize wholeSize, const QString& name,
                           QRgb backColor, const palette::PaletteTable& palettes,
                           TileOpener openTile, QWidget* parent)
    : QWidget(parent, Qt::Window), picture_(picture), wholeSize_(wholeSize), name_(name),
      backColor_(backColor), palettes_(palettes), openTile_(std::move(openTile)),
      seed_(QRandomGenerator::global()->generate64()) {
    setObjectName(QStringLiteral("MosaicWindow"));
    setWindowTitle(QStringLiteral("Make a Mosaic"));
    // Closing destroys the window, so what is to outlast it must have gone to the job through
    // recordInJob.
    setAttribute(Qt::WA_DeleteOnClose);

    selector = new PictureSelector(this);
    selector->setObjectName(QStringLiteral("mosaicPicture"));
    selector->setAccessibleName(QStringLiteral("Picture for the mosaic"));
    selector->SetBoxShape(boxOf(FirstSize));
    selector->SetPicture(picture_);
    auto* about = new QLabel(QStringLiteral("%1, %2 x %3 pixels")
                                 .arg(name)
                                 .arg(wholeSize.width())
                                 .arg(wholeSize.height()),
                             this);
    // A picture name with < or & in it is shown as it stands, not read as rich text.
    about->setTextFormat(Qt::PlainText);

    spnColumns = sideBox("spnColumns", FirstSize.columns, this);
    spnColumns->setAccessibleName(QStringLiteral("Tiles across"));
    spnRows = sideBox("spnRows", FirstSize.rows, this);
    spnRows->setAccessibleName(QStringLiteral("Tiles down"));
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(spnColumns);
    sizeRow->addWidget(new QLabel(QStringLiteral("across by"), this));
    sizeRow->addWidget(spnRows);
    sizeRow->addWidget(new QLabel(QStringLiteral("down"), this));
    sizeRow->addStretch(1);

    auto* modeBox = new QGroupBox(QStringLiteral("Fit"), this);
    auto* modeLayout = new QVBoxLayout(modeBox);
    modes_ = new QButtonGroup(this);
    const std::pair<picture::FitMode, const char*> modeChoices[] = {
        {picture::FitMode::Fill, "F&ill: the rectangle, cut from the picture"},
        {picture::FitMode::Fit, "Fi&t: the whole picture, with a border"},
        {picture::FitMode::Stretch, "&Stretch: the whole picture, squeezed"},
    };
    for (const auto& [mode, caption] : modeChoices) {
        auto* button = new QRadioButton(QString::fromUtf8(caption), modeBox);
        button->setObjectName(QStringLiteral("mosaicMode%1").arg(static_cast<int>(mode)));
        // The button's id is the fit mode's enum value, which idClicked hands back and SetMode
        // uses to find the button again.
        modes_->addButton(button, static_cast<int>(mode));
        modeLayout->addWidget(button);
    }
    modes_->button(static_cast<int>(mode_))->setChecked(true);

    cmbRule = new platform::SpokenComboBox(this);
    cmbRule->setObjectName(QStringLiteral("cmbRule"));
    cmbRule->addItem(QStringLiteral("Each tile its own best palette"),
                     static_cast<int>(chart::TilePaletteRule::Each));
    cmbRule->addItem(QStringLiteral("One palette for all tiles"),
                     static_cast<int>(chart::TilePaletteRule::Same));
    cmbMethod = new platform::SpokenComboBox(this);
    cmbMethod->setObjectName(QStringLiteral("cmbMethod"));
    for (const Method method : Methods) {
        cmbMethod->addItem(QString::fromStdString(palette::MethodName(method)),
                           static_cast<int>(method));
    }
    cmbMetric = new platform::SpokenComboBox(this);
    cmbMetric->setObjectName(QStringLiteral("cmbMetric"));
    for (const Metric metric : Metrics) {
        cmbMetric->addItem(QString::fromStdString(palette::MetricName(metric)),
                           static_cast<int>(metric));
    }

    auto* form = new QFormLayout;
    // Alt+T is Fit's.
    form->addRow(QStringLiteral("Ti&les:"), sizeRow);
    form->addRow(QStringLiteral("&Palettes:"), cmbRule);
    form->addRow(QStringLiteral("&Mapping:"), cmbMethod);
    form->addRow(QStringLiteral("M&easure:"), cmbMetric);
    // A form row whose field is a layout gets no buddy by itself, unlike the rows that hold a
    // widget. Without this line Alt+L would lead nowhere; with it, it goes to the tiles across.
    qobject_cast<QLabel*>(form->labelForField(sizeRow))->setBuddy(spnColumns);

    preview = new MosaicPreview(this);
    preview->setObjectName(QStringLiteral("mosaicPreview"));
    preview->setAccessibleName(QStringLiteral("Mosaic tiles"));
    preview->setToolTip(QStringLiteral("Click a tile to open its chart"));
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setWordWrap(true);
    lblNote = new QLabel(this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);

    cmdSavePdf = new QPushButton(QStringLiteral("Save as P&DF..."), this);
    cmdSavePdf->setObjectName(QStringLiteral("cmdSavePdf"));
    cmbFileFormat = new platform::SpokenComboBox(this);
    cmbFileFormat->setObjectName(QStringLiteral("cmbFileFormat"));
    cmbFileFormat->addItem(QStringLiteral("PNG"), static_cast<int>(chart::ChartFormat::Png));
    cmbFileFormat->addItem(QStringLiteral("SVG"), static_cast<int>(chart::ChartFormat::Svg));
    cmdSaveFiles = new QPushButton(QStringLiteral("Save Tiles in a &Folder..."), this);
    cmdSaveFiles->setObjectName(QStringLiteral("cmdSaveFiles"));
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSavePdf);
    buttons->addWidget(cmdSaveFiles);
    buttons->addWidget(cmbFileFormat);
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* left = new QVBoxLayout;
    left->addWidget(selector, 1);
    left->addWidget(about);
    left->addLayout(form);
    left->addWidget(modeBox);
    auto* right = new QVBoxLayout;
    right->addWidget(preview, 1);
    right->addWidget(lblSummary);
    right->addWidget(lblNote);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 2);
    top->addLayout(right, 3);
    auto* whole = new QVBoxLayout(this);
    whole->addLayout(top, 1);
    whole->addLayout(buttons);

    // Connected only now that the boxes are filled: the first addItem on a combo box changes its
    // current index, and with the signal connected that would build a mosaic from controls that do
    // not exist yet.
    connect(selector, &PictureSelector::selectionChanged, this, &MosaicWindow::UpdateMosaic);
    connect(spnColumns, &QSpinBox::valueChanged, this, &MosaicWindow::tilesChanged);
    connect(spnRows, &QSpinBox::valueChanged, this, &MosaicWindow::tilesChanged);
    connect(modes_, &QButtonGroup::idClicked, this,
            [this](int id) { SetMode(static_cast<picture::FitMode>(id)); });
    // The rule has a slot of its own because it needs no new fitting or mapping, unlike the method
    // and the measure below.
    connect(cmbRule, &QComboBox::currentIndexChanged, this, &MosaicWindow::ruleChanged);
    connect(cmbMethod, &QComboBox::currentIndexChanged, this, &MosaicWindow::UpdateMosaic);
    connect(cmbMetric, &QComboBox::currentIndexChanged, this, &MosaicWindow::UpdateMosaic);
    connect(preview, &MosaicPreview::tileClicked, this, &MosaicWindow::OpenTile);
    connect(preview, &MosaicPreview::tileMenuRequested, this, &MosaicWindow::showTileMenu);
    connect(cmdSavePdf, &QPushButton::clicked, this, &MosaicWindow::SavePdf);
    connect(cmdSaveFiles, &QPushButton::clicked, this, &MosaicWindow::SaveFiles);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    platform::WindowPlacement::Keep(this, QStringLiteral("Mosaic"));
    platform::AddCloseKeys(*this);
    // A window of its own to a screen reader, not a part of one.
    platform::VisibleChildrenAccessible::UseFor(staticMetaObject, QAccessible::Window);
    UpdateMosaic();
}

chart::MosaicSize MosaicWindow::Tiles() const {
    return {spnColumns->value(), spnRows->value()};
}

// Sets both sides with their signals held back and then calls tilesChanged once. Otherwise going
// from 3 x 2 to 5 x 4 would first build a 5 x 2 mosaic that nobody asked for. The spin boxes pull
// sizes outside their range to its nearest end.
void MosaicWindow::SetTiles(chart::MosaicSize size) {
    {
        const QSignalBlocker columns(spnColumns);
        const QSignalBlocker rows(spnRows);
        spnColumns->setValue(size.columns);
        spnRows->setValue(size.rows);
    }
    tilesChanged();
}

void MosaicWindow::tilesChanged() {
    const chart::MosaicSize size = Tiles();
    // A new shape puts a new rectangle on the picture; the mosaic is made once, after it.
    {
        // The selector's signal is held back because a selectionChanged from the new shape would
        // run UpdateMosaic a second time.
        const QSignalBlocker blocker(selector);
        selector->SetBoxShape(boxOf(size));
    }
    UpdateMosaic();
}

// Serves both the radio buttons and calls from code. Checking the button here does not come back
// as another call, since idClicked is sent for a click and not for setChecked.
void MosaicWindow::SetMode(picture::FitMode mode) {
    mode_ = mode;
    if (auto* button = modes_->button(static_cast<int>(mode)); button != nullptr) {
        button->setChecked(true);
    }
    // Only Fill cuts a rectangle out of the picture; Fit and Stretch take all of it, so there the
    // selection is switched off.
    selector->SetSelectionEnabled(mode == picture::FitMode::Fill);
    UpdateMosaic();
}

// Leaves the work to the combo box's signal, which runs ruleChanged. Setting the rule that is
// already chosen changes no index and so does nothing.
void MosaicWindow::SetRule(chart::TilePaletteRule rule) {
    cmbRule->setCurrentIndex(cmbRule->findData(static_cast<int>(rule)));
}

// Both boxes change with their signals held back, so that one mosaic is made for the pair and none
// for the new method with the old measure.
void MosaicWindow::SetMapping(Method method, Metric metric) {
    {
        const QSignalBlocker methods(cmbMethod);
        const QSignalBlocker metrics(cmbMetric);
        cmbMethod->setCurrentIndex(cmbMethod->findData(static_cast<int>(method)));
        cmbMetric->setCurrentIndex(cmbMetric->findData(static_cast<int>(metric)));
    }
    UpdateMosaic();
}

palette::MappingRequest MosaicWindow::Request() const {
    palette::MappingRequest request;
    request.method = static_cast<Method>(cmbMethod->currentData().toInt());
    request.metric = static_cast<Metric>(cmbMetric->currentData().toInt());
    // The window's own seed goes into each request, so making the mosaic again from the same
    // picture and settings asks for the same random draws.
    request.seed = seed_;
    return request;
}

QRectF MosaicWindow::Selection() const {
    return selector->Selection();
}

// Calls no update itself: a new mosaic comes only by way of the selector's selectionChanged
// signal.
void MosaicWindow::SetSelection(const QRectF& area) {
    selector->SetSelection(area);
}

// Returns an empty text when the part of the picture in use is at least as large as the mosaic
// both ways. For 3 x 2 tiles of 32 cells that is 96 x 64: a selection of 200 x 50 is wide enough
// but too low, so the note appears. Sizes are counted in the pixels of picture_, not of
// wholeSize_.
QString MosaicWindow::Note() const {
    const picture::BoxSize box = Tiles().PictureSize();
    const QRectF taken = mode_ == picture::FitMode::Fill
                             ? selector->Selection()
                             : QRectF(0, 0, picture_.width(), picture_.height());
    if (taken.width() >= box.width && taken.height() >= box.height) {
        return {};
    }
    return QStringLiteral("The picture is smaller than the mosaic's %1 x %2 pixels: it is "
                          "enlarged by whole steps, each of its pixels a square of cells, "
                          "with a border where it does not reach.")
        .arg(box.width)
        .arg(box.height);
}

// Makes everything again from the controls, whichever of them changed, and replaces mosaic_ as a
// whole. Callers that change several controls hold the signals back and come here once.
void MosaicWindow::UpdateMosaic() {
    const chart::MosaicSize size = Tiles();
    const picture::BoxSize box = size.PictureSize();
    fitted_ = picture::FitPictureToBox(picture_, mode_, backColor_, QSize(box.width, box.height),
                                       selector->Selection());
    picture::PixelGrid grid;
    grid.width = fitted_.width();
    grid.height = fitted_.height();
    grid.pixels.reserve(static_cast<std::size_t>(grid.width * grid.height));
    for (int y = 0; y < grid.height; ++y) {
        // Reading a row as QRgb needs four bytes a pixel, so fitted_ must come in a 32-bit format.
        // The rows are appended from top to bottom, so the pixel at x, y lands at y * width + x.
        const auto* line = reinterpret_cast<const QRgb*>(fitted_.constScanLine(y));
        grid.pixels.insert(grid.pixels.end(), line, line + grid.width);
    }
    const auto rule = static_cast<chart::TilePaletteRule>(cmbRule->currentData().toInt());
    mosaic_ = chart::MakeMosaic(palettes_, grid, size, Request(), rule);
    showDesign();
}

// Chooses the palettes anew on the mosaic that is already there, without fitting or mapping the
// picture again.
void MosaicWindow::ruleChanged() {
    chart::ChooseTilePalettes(mosaic_,
                              static_cast<chart::TilePaletteRule>(cmbRule->currentData().toInt()));
    showDesign();
}

void MosaicWindow::showDesign() {
    // The design kept from before belongs to the old mosaic. UpdateMosaic and ruleChanged both end
    // here, so dropping it at this point keeps Design from returning charts of tiles that are no
    // longer shown.
    design_.reset();
    preview->SetMosaic(mosaic_, chart::RenderMosaic(palettes_, mosaic_));
    // Palettes are listed once each, in the order in which the tiles first use them and not
    // sorted: tiles with 7, 3, 7, 7, 3 and 12 give "palettes 7, 3, 12", and a single one gives
    // "palette 7".
    QStringList used;
    for (const chart::MosaicTile& tile : mosaic_.tiles) {
        const QString number = QString::number(tile.palette);
        if (!used.contains(number)) {
            used << number;
        }
    }
    const chart::MosaicSize size = mosaic_.size;
    lblSummary->setText(QStringLiteral("%1 tiles of 32 x 32, %2 x %3 cells in all; palette%4 %5.")
                            .arg(size.TileCount())
                            .arg(size.columns * chart::TileSide)
                            .arg(size.rows * chart::TileSide)
                            .arg(used.size() == 1 ? QString() : QStringLiteral("s"))
                            .arg(used.join(QStringLiteral(", "))));
    const QString note = Note();
    lblNote->setText(note);
    lblNote->setVisible(!note.isEmpty());
}

// Builds the design on the first call after a change and returns the same one until showDesign
// drops it, so a loop over the tiles pays for it once. The reference is good only until the next
// change of the mosaic; don't keep it.
const chart::MosaicDesign& MosaicWindow::Design() const {
    if (!design_.has_value()) {
        design_ = chart::MakeMosaicDesign(
            palettes_, mosaic_, palette::MappingTitle(mosaic_.request), name_.toStdString());
    }
    return *design_;
}

// Columns and rows count from 1. A tile outside the mosaic, or a window without an opener, does
// nothing and leaves no record in the job.
void MosaicWindow::OpenTile(int column, int row) {
    const chart::MosaicSize size = mosaic_.size;
    if (column < 1 || column > size.columns || row < 1 || row > size.rows || !openTile_) {
        return;
    }
    recordInJob();
    openTile_(Design().Tile(column, row), column, row);
}

void MosaicWindow::WorkOnTile(int column, int row, TileWork work) {
    const chart::MosaicSize size = mosaic_.size;
    if (column < 1 || column > size.columns || row < 1 || row > size.rows || !workOnTile_) {
        return;
    }
    // Must come before the call below: JobOwner::WorkOnTile returns at once when the job holds no
    // mosaic, and it works out the tile's seed from the recorded seed and number of columns. With
    // an older record the tile would be given the wrong seed.
    recordInJob();
    workOnTile_(mosaic_.Tile(column, row), Design().Tile(column, row), work);
}

// popup returns at once, so the menu lives on the heap and deletes itself when it closes. The
// actions hold the tile's column and row by value, and the methods they call check them against
// the mosaic of that moment.
void MosaicWindow::showTileMenu(int column, int row, const QPoint& globalPosition) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnuMosaicTile"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("&Open Chart"), this,
                    [this, column, row] { OpenTile(column, row); });
    QAction* editChart =
        menu->addAction(QStringLiteral("&Edit Chart..."), this,
                        [this, column, row] { WorkOnTile(column, row, TileWork::EditChart); });
    QAction* copyMode = menu->addAction(QStringLiteral("Copy &Mode..."), this, [this, column, row] {
        WorkOnTile(column, row, TileWork::CopyMode);
    });
    // The worker arrives through a setter after construction, so the window can be without one;
    // the two entries are then shown but greyed out.
    editChart->setEnabled(static_cast<bool>(workOnTile_));
    copyMode->setEnabled(static_cast<bool>(workOnTile_));
    menu->popup(globalPosition);
}

// The factor from picture_'s pixels to those of the whole picture: a picture 1000 wide standing
// for one of 4000 gives 4. It is taken from the widths and used for heights too, so both must have
// the same proportions. With an empty picture or an invalid whole size it is 1.
double MosaicWindow::toWhole() const {
    return picture_.width() > 0 && wholeSize_.isValid()
               ? double(wholeSize_.width()) / picture_.width()
               : 1.0;
}

// Size, rule and request are read from mosaic_ rather than the controls, so the record tells how
// the mosaic was really made.
job::MosaicRecord MosaicWindow::Record() const {
    job::MosaicRecord record;
    record.size = mosaic_.size;
    record.rule = mosaic_.rule;
    record.request = mosaic_.request;
    record.mode = mode_;
    const QRectF area = selector->Selection();
    const double scale = toWhole();
    // The area is stored in pixels of the whole picture, so it does not depend on the size of the
    // copy shown here: with a factor of 4, a left edge at 100 is stored as 400. It is stored in
    // each fit mode, though only Fill uses it.
    record.areaLeft = area.left() * scale;
    record.areaTop = area.top() * scale;
    record.areaWidth = area.width() * scale;
    record.areaHeight = area.height() * scale;
    record.originalPath = originalPath_;
    record.picture.reserve(static_cast<std::size_t>(fitted_.width() * fitted_.height()));
    for (int y = 0; y < fitted_.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(fitted_.constScanLine(y));
        for (int x = 0; x < fitted_.width(); ++x) {
            // Red goes in the lowest byte and blue in the highest, the reverse of QRgb, and alpha
            // is dropped. Red 255, green 128 and blue 0 give 255 + 256 * 128 = 33023.
            record.picture.push_back(qRed(line[x]) + 256 * qGreen(line[x]) +
                                     65536 * qBlue(line[x]));
        }
    }
    return record;
}

// Sets the seed and the controls silently, then lets SetMode make the one mosaic at the end. The
// seed must be in place by then, or a mapping with random draws would come out different from the
// recorded one.
void MosaicWindow::Restore(const job::MosaicRecord& record) {
    seed_ = record.request.seed;
    {
        const QSignalBlocker columns(spnColumns);
        const QSignalBlocker rows(spnRows);
        const QSignalBlocker rules(cmbRule);
        const QSignalBlocker methods(cmbMethod);
        const QSignalBlocker metrics(cmbMetric);
        const QSignalBlocker area(selector);
        spnColumns->setValue(record.size.columns);
        spnRows->setValue(record.size.rows);
        cmbRule->setCurrentIndex(cmbRule->findData(static_cast<int>(record.rule)));
        cmbMethod->setCurrentIndex(cmbMethod->findData(static_cast<int>(record.request.method)));
        cmbMetric->setCurrentIndex(cmbMetric->findData(static_cast<int>(record.request.metric)));
        // The shape goes first because it puts a rectangle of its own on the picture, which the
        // recorded area then replaces. In the other order the recorded area would be lost.
        selector->SetBoxShape(boxOf(record.size));
        const double scale = toWhole();
        // The reverse of the step in Record: 400 in the whole picture, divided by a factor of 4,
        // is 100 here.
        selector->SetSelection(QRectF(record.areaLeft / scale, record.areaTop / scale,
                                      record.areaWidth / scale, record.areaHeight / scale));
    }
    // Stands outside the block so that the controls' signals work again, and is needed even if the
    // mode is unchanged, because nothing above has made a mosaic.
    SetMode(record.mode);
}

// Called before a tile is opened or worked on and before files are written. Repeated calls are
// harmless: the recorder that JobOwner sets adds a step only when the record differs from the
// job's. Without a recorder nothing happens.
void MosaicWindow::recordInJob() {
    if (record_) {
        record_(Record());
    }
}

QString MosaicWindow::fileStem() const {
    // The built-in picture has a description, not a file name.
    const QString stem = QFileInfo(name_).completeBaseName();
    // Only the last suffix is cut, so "cat.small.jpg" gives "cat.small". A stem that is empty,
    // made of dots alone or has a space in it gives way to "mosaic", so a file called "my cat.jpg"
    // does too.
    if (stem.isEmpty() || stem.count(QLatin1Char('.')) == stem.size() ||
        stem.contains(QLatin1Char(' '))) {
        return QStringLiteral("mosaic");
    }
    return stem;
}

// Both the check for existing files and the writing take their paths from here, so the question in
// SaveFiles counts exactly the files that SaveFilesTo would write.
QString MosaicWindow::TileFilePath(const QString& folder, int column, int row,
                                   chart::ChartFormat format) const {
    return QDir(folder).filePath(chart::TileFileName(fileStem(), column, row, format));
}

void MosaicWindow::tell(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    // The text may carry a folder name, which must not be read as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Records the mosaic before writing, so the job has it even if the file then fails. A failure is
// told to the user here, and callers need only the result.
bool MosaicWindow::SavePdfTo(const QString& path) {
    recordInJob();
    if (const auto written = chart::WriteMosaicPdf(Design(), path, chart::CellMarks::Numbers,
                                                   chart::PaperChoice::Local);
        !written) {
        tell(QStringLiteral("Save Mosaic"), written.error());
        return false;
    }
    return true;
}

// Replaces existing files without asking; the question belongs to SaveFiles. The first tile that
// fails ends the work with false, and the files written before it stay in the folder.
bool MosaicWindow::SaveFilesTo(const QString& folder, chart::ChartFormat format) {
    // mkpath also succeeds when the folder is already there. If it fails, the method returns
    // before the job gets a record.
    if (!QDir().mkpath(folder)) {
        tell(QStringLiteral("Save Mosaic"),
             QStringLiteral("The folder \"%1\" could not be made.").arg(folder));
        return false;
    }
    recordInJob();
    const chart::ChartFileOptions options{.format = format};
    // Not used by name: it acts through its lifetime, so it must be made before the loop and last
    // until the loop ends.
    const chart::PageMemoryReuse reuse;
    for (int row = 1; row <= mosaic_.size.rows; ++row) {
        for (int column = 1; column <= mosaic_.size.columns; ++column) {
            if (const auto written = chart::WriteChartFile(
                    Design().Tile(column, row), TileFilePath(folder, column, row, format), options);
                !written) {
                tell(QStringLiteral("Save Mosaic"), written.error());
                return false;
            }
        }
    }
    return true;
}

// Asks nothing about replacing a file, because QFileDialog does that itself when it accepts a name
// for saving.
void MosaicWindow::SavePdf() {
    QFileDialog dialog(this, QStringLiteral("Save Mosaic as PDF"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setDirectory(lastFolder_.isEmpty() ? QDir::homePath() : lastFolder_);
    dialog.selectFile(fileStem() + QStringLiteral("-tiles.pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString path = dialog.selectedFiles().constFirst();
    // Both save dialogs share this folder and open there the next time. It is kept before the
    // saving starts, so a failed save does not lose it.
    lastFolder_ = QFileInfo(path).absolutePath();
    SavePdfTo(path);
}

void MosaicWindow::SaveFiles() {
    const auto format = static_cast<chart::ChartFormat>(cmbFileFormat->currentData().toInt());
    QFileDialog dialog(this, QStringLiteral("Save Tiles in a Folder"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setDirectory(lastFolder_.isEmpty() ? QDir::homePath() : lastFolder_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString folder = dialog.selectedFiles().constFirst();
    lastFolder_ = folder;
    // A dialog that picks a folder can't know which files will go into it, so they are counted
    // here and the user is asked once for all of them.
    int existing = 0;
    for (int row = 1; row <= mosaic_.size.rows; ++row) {
        for (int column = 1; column <= mosaic_.size.columns; ++column) {
            existing += QFileInfo::exists(TileFilePath(folder, column, row, format)) ? 1 : 0;
        }
    }
    if (existing > 0) {
        QMessageBox replace(
            QMessageBox::Question, QStringLiteral("Save Tiles in a Folder"),
            QStringLiteral("%1 of the tiles' files already exist in %2.\nDo you want to "
                           "replace them?")
                .arg(existing)
                .arg(QDir::toNativeSeparators(folder)),
            QMessageBox::Yes | QMessageBox::No, this);
        replace.setTextFormat(Qt::PlainText);
        // Anything but Yes, closing the box included, leaves the folder untouched.
        if (replace.exec() != QMessageBox::Yes) {
            return;
        }
    }
    SaveFilesTo(folder, format);
}

} // namespace tessarine
