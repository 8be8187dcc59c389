/*
 * Builds the window for painting one palette's chart by hand and keeps it in step with the job of
 * a shared session. The constructor lays out the grid, the source picture, the colour list and the
 * actions, then registers an observer on the job. Events on the grid go to the stroke methods,
 * which change the job through commands and not directly. What the window shows is redrawn from
 * the changes the job reports: a new mapping or new palettes rebuild the whole view, while changed
 * cells redraw only themselves and have the figures computed again a little later.
 */
#include "editor/EditChartWindow.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

#include "editor/ChartGridAccessible.h"
#include "editor/ChartGridView.h"
#include "editor/ChartScrollArea.h"
#include "editor/ChartWindowList.h"
#include "job/qt/UndoActions.h"
#include "platform/qt/QtColors.h"
#include "platform/qt/WindowPlacement.h"

namespace tessarine::editor {

namespace {

// The source picture beside the grid: each pixel a square of this side.
constexpr int SourceZoom = 6;
// How much of a cell the source's pixel covers in the overlay.
constexpr double OverlayOpacity = 0.6;

// One row per tool. createTools makes a checkable action from each and stores the tool in the
// action's data, where ToolAction looks it up.
struct ToolInfo {
    EditChartWindow::Tool tool;
    const char* text;
    const char* key;
    const char* tip;
};

// The order here is the order in the Tools menu and on the tool bar. Every Tool that SetTool may
// be given needs a row, because SetTool uses the action ToolAction finds without testing it for
// null.
constexpr ToolInfo ToolInfos[] = {
    {EditChartWindow::Tool::Pencil, "&Pencil", "P",
     "Paint the cells you click or drag over with the chosen colour"},
    {EditChartWindow::Tool::Fill, "&Fill", "F",
     "Paint the area of one colour around the cell you click"},
    {EditChartWindow::Tool::Replace, "&Replace Colour", "R",
     "Paint every cell of the colour you click with the chosen colour"},
    {EditChartWindow::Tool::Pick, "Pic&k Colour", "K",
     "Choose the colour of the cell you click (also a right-click or Alt+click)"},
    {EditChartWindow::Tool::Rectangle, "Rec&tangle", "T",
     "Paint the rectangle you drag with the chosen colour"},
};

// The outline keeps a colour close to the list's background visible. A one-pixel pen draws a
// rectangle one pixel wider and higher than its size, so 19 by 19 from the corner runs along the
// last row and column of the 20 by 20 pixmap.
QPixmap swatch(RGBValue colour) {
    QPixmap pixmap(20, 20);
    pixmap.fill(platform::ToQColor(colour));
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.drawRect(0, 0, 19, 19);
    return pixmap;
}

} // namespace

EditChartWindow::EditChartWindow(std::shared_ptr<job::JobSession> session, int palette)
    : session_(std::move(session)), palette_(palette) {
    InstallChartGridAccessibility();
    // Closing deletes the window, so a pointer to it must not be kept past that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("EditChartWindow"));
    job::AddUndoActions(*session_, *this);

    scroll_ = new ChartScrollArea;
    grid_ = &scroll_->Grid();
    grid_->setObjectName(QStringLiteral("ChartGrid"));

    // createTools makes the Edit menu and the tool bar, and AddChartCommand puts actions into
    // both, so the Tidy action can be added only after it.
    createPanel();
    createTools();
    tidy_ = new QAction(tr("&Tidy..."), this);
    tidy_->setObjectName(QStringLiteral("TidyAction"));
    tidy_->setToolTip(tr("Take away specks of one or two cells within a colour budget"));
    connect(tidy_, &QAction::triggered, this, &EditChartWindow::OpenTidy);
    AddChartCommand(tidy_);

    // The widgets made without a parent get one here: the layout hands its widgets to the panel,
    // and the splitter and then the window take over the rest.
    auto* splitter = new QSplitter;
    splitter->addWidget(scroll_);
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    auto* sourceHeading = new QLabel(tr("Source picture"));
    column->addWidget(sourceHeading);
    column->addWidget(source_);
    auto* coloursHeading = new QLabel(tr("&Colours"));
    coloursHeading->setBuddy(colours_);
    column->addWidget(coloursHeading);
    column->addWidget(colours_, 1);
    column->addWidget(figuresText_);
    splitter->addWidget(panel);
    // Only the grid's side has a stretch factor, so extra width goes to the chart and not to the
    // panel.
    splitter->setStretchFactor(0, 1);
    setCentralWidget(splitter);

    // A press with the pencil or the rectangle opens a stroke, drags extend it and the release
    // commits it. Drags and releases without an open stroke do nothing, so these signals can be
    // passed on unfiltered. cellActivated runs a press and a release on the same cell, which makes
    // a whole stroke of one cell.
    connect(grid_, &ChartGridView::cellPressed, this,
            [this](int row, int column, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
                press({row, column}, button, modifiers);
            });
    connect(grid_, &ChartGridView::cellDragged, this, [this](int row, int column) {
        drag({row, column});
    });
    connect(grid_, &ChartGridView::cellReleased, this, [this](int row, int column) {
        release({row, column});
    });
    connect(grid_, &ChartGridView::cellActivated, this, [this](int row, int column) {
        applyAt({row, column});
    });

    observer_ =
        session_->Current().Observe([this](const job::Change& change) { showJobChange(change); });
    // showChart reaches the central widget, the tool group, the grid, the list and both labels, so
    // it has to come after all of them are made.
    showChart();
    resize(1000, 760);
    platform::WindowPlacement::Keep(this, QStringLiteral("EditChart"));
    grid_->setFocus();
}

EditChartWindow::~EditChartWindow() {
    // The observer's callback holds a bare pointer to this window, and the session is shared and
    // can outlive it. Without this, a later change would call into a deleted window.
    session_->Current().Forget(observer_);
}

EditChartWindow* EditChartWindow::Existing(const job::JobSession& session, int palette) {
    return ChartWindowList<EditChartWindow>::Find(session, palette);
}

EditChartWindow* EditChartWindow::Open(const std::shared_ptr<job::JobSession>& session,
                                       int palette) {
    return ChartWindowList<EditChartWindow>::Open(session, palette);
}

void EditChartWindow::createPanel() {
    source_ = new QLabel;
    source_->setObjectName(QStringLiteral("SourcePicture"));
    // A fixed size, because showChart scales the picture to exactly the label's size. At a zoom of
    // 6 the pixel at x 3, y 2 covers x 18 to 23 and y 12 to 17.
    source_->setFixedSize(palette::PictureSide * SourceZoom, palette::PictureSide * SourceZoom);
    source_->setAccessibleName(tr("Source picture"));

    colours_ = new QListWidget;
    colours_->setObjectName(QStringLiteral("Colours"));
    colours_->setAccessibleName(tr("Colours"));
    colours_->setIconSize(QSize(20, 20));
    colours_->setMinimumWidth(220);
    // Every item is one line: a new count lays out no item but its own.
    colours_->setUniformItemSizes(true);
    // Row k - 1 stands for colour k throughout: colours are numbered from 1, rows and the figures'
    // counts from 0.
    for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
        auto* item = new QListWidgetItem(colours_);
        item->setData(Qt::AccessibleTextRole, tr("colour %1").arg(k));
    }
    // The one place in this file that sets colour_, so choosing a colour by mouse, key or pick
    // goes through the list's current row. A row of -1 means that no item is current; the last
    // colour then stays chosen.
    connect(colours_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) {
            colour_ = row + 1;
        }
    });
    // Comes after the connect, so that the change of row also sets colour_ to 1.
    colours_->setCurrentRow(0);

    figuresText_ = new QLabel;
    figuresText_->setObjectName(QStringLiteral("Figures"));
    // Three lines of a fixed height, so that new figures never lay the window out again.
    figuresText_->setFixedHeight(figuresText_->fontMetrics().lineSpacing() * 3 + 4);
    figuresText_->setToolTip(tr("Mean CIEDE2000: the mean colour difference between each cell "
                                "and the source pixel the mapping read"));
    // Plain text drawn as it is: new figures are neither a document to lay out nor a
    // reason to lay the window out again.
    figuresText_->setTextFormat(Qt::PlainText);
    figuresText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void EditChartWindow::createTools() {
    toolBar_ = addToolBar(tr("Tools"));
    toolBar_->setObjectName(QStringLiteral("ToolBar"));
    editMenu_ = menuBar()->addMenu(tr("&Edit"));
    job::AddUndoItems(*this, *editMenu_);
    QMenu* toolsMenu = menuBar()->addMenu(tr("&Tools"));
    QMenu* viewMenu = menuBar()->addMenu(tr("&View"));

    tools_ = new QActionGroup(this);
    tools_->setExclusive(true);
    for (const ToolInfo& info : ToolInfos) {
        // An action whose parent is an action group joins that group, which makes the tools
        // exclusive and lets showChart disable them together.
        auto* action = new QAction(tr(info.text), tools_);
        action->setCheckable(true);
        action->setShortcut(QKeySequence(QString::fromLatin1(info.key)));
        action->setToolTip(tr(info.tip));
        action->setData(static_cast<int>(info.tool));
        connect(action, &QAction::triggered, this, [this, tool = info.tool] { SetTool(tool); });
        toolsMenu->addAction(action);
        toolBar_->addAction(action);
        // The window holds the action as well, so its shortcut does not depend on the menu or the
        // tool bar being visible.
        addAction(action);
    }
    // Checking an action emits toggled and not triggered, so this marks the button without running
    // SetTool.
    ToolAction(Tool::Pencil)->setChecked(true);

    toolsMenu->addSeparator();
    const auto addStep = [&](const QString& text, const QKeySequence& key, int step) {
        auto* action = new QAction(text, this);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, [this, step] {
            // Steps around the ends. Adding ColorsPerPalette before the remainder keeps the value
            // from going negative: from colour 1 a step of -1 gives ColorsPerPalette - 1 before
            // the final + 1, so the last colour; from the last colour a step of 1 gives 0 and so
            // colour 1.
            SetCurrentColour(
                (colour_ - 1 + step + palette::ColorsPerPalette) % palette::ColorsPerPalette + 1);
        });
        toolsMenu->addAction(action);
        addAction(action);
    };
    addStep(tr("Previous Colour"), QKeySequence(Qt::Key_BracketLeft), -1);
    addStep(tr("Next Colour"), QKeySequence(Qt::Key_BracketRight), 1);

    toolBar_->addSeparator();
    const auto addView = [&](const QString& text, const QList<QKeySequence>& keys, auto slot) {
        auto* action = new QAction(text, this);
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, slot);
        viewMenu->addAction(action);
        toolBar_->addAction(action);
        addAction(action);
        return action;
    };
    // Two keys, because on many keyboards plus is Shift with the equals key; Ctrl with that key
    // then zooms in with or without Shift.
    addView(tr("Zoom &In"),
            {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
            &EditChartWindow::ZoomIn);
    addView(tr("Zoom &Out"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, &EditChartWindow::ZoomOut);
    addView(tr("&Fit to Window"), {QKeySequence(Qt::CTRL | Qt::Key_0)},
            &EditChartWindow::FitToWindow);
    viewMenu->addSeparator();
    overlay_ = new QAction(tr("&Source Over Chart"), this);
    overlay_->setCheckable(true);
    overlay_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    overlay_->setToolTip(tr("Show the source picture over the cells"));
    // The source over the chart: each cell covered by its pixel of the picture the mapping
    // read. Without it the grid paints no marks at all.
    connect(overlay_, &QAction::toggled, this, [this](bool shown) {
        if (!shown) {
            grid_->SetMarkPainter(nullptr);
            return;
        }
        // The pixel is read from the job at each painting, so the overlay follows a new mapping
        // without being set again. The mapping can also go away while the overlay is on, hence the
        // test before it is used.
        grid_->SetMarkPainter([this](QPainter& painter, const QRect& area, Cell cell) {
            if (!hasChart()) {
                return;
            }
            const RGBValue pixel =
                session_->Current().Mapping()->source[static_cast<std::size_t>(cell.Index())];
            // At 0.6, a pixel with red 200 over a cell with red 100 shows as 0.6 * 200 + 0.4 * 100
            // = 160, so the chart's own colour still shows through.
            painter.setOpacity(OverlayOpacity);
            painter.fillRect(area, platform::ToQColor(pixel));
        });
    });
    viewMenu->addAction(overlay_);
    toolBar_->addAction(overlay_);
    addAction(overlay_);

    // Whole-chart commands (AddChartCommand) follow on the tool bar and in the Edit menu.
    toolBar_->addSeparator();
    editMenu_->addSeparator();
}

QAction* EditChartWindow::ToolAction(Tool tool) const {
    for (QAction* action : tools_->actions()) {
        if (action->data().toInt() == static_cast<int>(tool)) {
            return action;
        }
    }
    return nullptr;
}

// Also called from code, not just from the action, so it checks the action itself. setChecked does
// not emit triggered, so this does not call back into SetTool.
void EditChartWindow::SetTool(Tool tool) {
    tool_ = tool;
    ToolAction(tool)->setChecked(true);
}

// A number outside the palette is ignored and the current colour stays. colour_ is not set here;
// it follows from the list's change of row.
void EditChartWindow::SetCurrentColour(int number) {
    if (number >= 1 && number <= palette::ColorsPerPalette) {
        colours_->setCurrentRow(number - 1);
    }
}

void EditChartWindow::AddChartCommand(QAction* action) {
    editMenu_->addAction(action);
    toolBar_->addAction(action);
    addAction(action);
}

// The test to make before document() or the mapping's source is used. An open stroke stands in for
// it in drag and release: press starts one only with a chart, and showChart drops it when the
// mapping changes.
bool EditChartWindow::hasChart() const {
    const job::Job& job = session_->Current();
    return job.Charts().has_value() && job.Mapping().has_value();
}

const chart::ChartDocument& EditChartWindow::document() const {
    return session_->Current().Chart(palette_);
}

void EditChartWindow::showJobChange(const job::Change& change) {
    // Either change can replace the numbers or the colours of every cell, so nothing shown is
    // kept, and a stroke under way is dropped without being committed.
    if (change.Has(job::ChangeKind::Mapping) || change.Has(job::ChangeKind::Palettes)) {
        showChart();
        return;
    }
    // Changes to other palettes' cells are passed over. commit clears previewed_ before it runs
    // its command, so a finished stroke's cells are not painted over again by the loop below.
    if (change.Has(job::ChangeKind::Cells) && change.palette == palette_ && hasChart()) {
        grid_->SetCells(document().numbers, change.cells);
        // A stroke under way (an undo in the middle of a drag, say) keeps showing its cells.
        for (const int cell : previewed_) {
            grid_->SetCell(Cell::At(cell), colour_);
        }
        showFiguresSoon();
    }
}

// Shows the job's present state from nothing. The stroke and its preview go first, since their
// cells belong to the chart shown before.
void EditChartWindow::showChart() {
    stroke_.reset();
    previewed_.clear();
    // Another mapping, or other colours: the figures of the chart before do not hold.
    figures_.reset();
    const bool shown = hasChart();
    centralWidget()->setEnabled(shown);
    tools_->setEnabled(shown);
    if (!shown) {
        setWindowTitle(tr("Edit Chart — Palette %1/%2").arg(palette_).arg(palette::PaletteCount));
        figuresText_->setText(tr("No chart: map the picture first."));
        figures_.reset();
        return;
    }
    generation_ = session_->Current().MappingGeneration();
    const chart::ChartDocument& chart = document();
    setWindowTitle(tr("Edit Chart — %1").arg(QString::fromStdString(chart.caption.Text())));
    grid_->SetChart(chart);

    QImage picture(palette::PictureSide, palette::PictureSide, QImage::Format_RGB32);
    const palette::SourcePixels& pixels = session_->Current().Mapping()->source;
    for (int y = 0; y < palette::PictureSide; ++y) {
        for (int x = 0; x < palette::PictureSide; ++x) {
            // The source is stored row by row: x 3, y 2 is pixel 2 * PictureSide + 3.
            picture.setPixelColor(
                x, y,
                platform::ToQColor(pixels[static_cast<std::size_t>(y * palette::PictureSide + x)]));
        }
    }
    source_->setPixmap(QPixmap::fromImage(picture.scaled(source_->size())));

    // showFigures skips an item whose text is unchanged. Were a colour replaced while its count
    // stayed at 40, the text would match and the accessible description would keep the old red,
    // green and blue; the empty text forces both to be written.
    for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
        QListWidgetItem* item = colours_->item(k - 1);
        item->setIcon(swatch(chart.ColorOf(k)));
        // The colours may be new: the figures name them afresh.
        item->setText(QString());
    }
    showFigures();
}

void EditChartWindow::showFiguresSoon() {
    // Has to come before the early return. If Figures() is called between two changes it fills the
    // cache again, and the second change must empty it although a timer is already waiting.
    figures_.reset();
    if (figuresDue_) {
        return;
    }
    // A drag or a run of keys changes many cells one after another; the figures follow
    // once the events waiting have been handled.
    figuresDue_ = true;
    // With this window as its context, the timer is dropped if the window is deleted first. If the
    // chart has gone by then, showFigures returns at once.
    QTimer::singleShot(0, this, [this] {
        figuresDue_ = false;
        showFigures();
    });
}

// Computes the figures on first use after a reset and keeps them. The reference points into
// figures_, so it must not be held across a change to the job, which may reset it.
const ChartFigures& EditChartWindow::Figures() {
    if (!figures_.has_value()) {
        figures_ = hasChart() ? FiguresOf(session_->Current(), palette_) : ChartFigures{};
    }
    return *figures_;
}

void EditChartWindow::showFigures() {
    if (!hasChart()) {
        return;
    }
    const ChartFigures& figures = Figures();
    const chart::ChartDocument& chart = document();
    for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
        const int count = figures.counts[static_cast<std::size_t>(k - 1)];
        QListWidgetItem* item = colours_->item(k - 1);
        // Only the items whose count changed are laid out and painted again.
        const QString text =
            count == 1 ? tr("%1\t1 cell").arg(k) : tr("%1\t%2 cells").arg(k).arg(count);
        if (item->text() != text) {
            item->setText(text);
            const QColor colour = platform::ToQColor(chart.ColorOf(k));
            item->setData(Qt::AccessibleDescriptionRole, tr("red %1, green %2, blue %3; %4 cells")
                                                             .arg(colour.red())
                                                             .arg(colour.green())
                                                             .arg(colour.blue())
                                                             .arg(count));
        }
    }
    // The two line breaks make the three lines that createPanel fixed the label's height for; a
    // further line would be cut off.
    figuresText_->setText(tr("Isolated cells: %1\nChanges of colour, row by row: %2\n"
                             "Mean CIEDE2000: %3")
                              .arg(figures.isolatedCells)
                              .arg(figures.rowByRowSwitches)
                              .arg(figures.meanDeltaE, 0, 'f', 2));
}

void EditChartWindow::ZoomIn() {
    scroll_->ZoomIn();
}

void EditChartWindow::ZoomOut() {
    scroll_->ZoomOut();
}

void EditChartWindow::FitToWindow() {
    scroll_->FitToWindow();
}

} // namespace tessarine::editor
