/*
 * Guides a user through copying one palette's chart by hand, run by run, and records the cells
 * already done. rebuildRoute turns the chart into an ordered route of runs, moveTo chooses the
 * current one, and showPosition and paintMarks put it on screen. The done cells belong to the
 * session's job: markings pass through setMarks as commands, and job changes come back through
 * showJobChange. current_ indexes route_, and a value equal to route_.size() means that no run is
 * current, which is also the state once everything is done. After a change of chart, order or
 * plan, the route has to be rebuilt before it is used again.
 */
#include "editor/CopyModeWindow.h"

#include <algorithm>
#include <array>

#include <QAccessible>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "editor/ChartGridView.h"
#include "editor/ChartScrollArea.h"
#include "editor/ChartWindowList.h"
#include "editor/RunLine.h"
#include "job/JobCommands.h"
#include "job/qt/UndoActions.h"
#include "platform/qt/CloseKeys.h"
#include "platform/qt/FocusFrame.h"
#include "platform/qt/QtColors.h"
#include "platform/qt/SpokenComboBox.h"
#include "platform/qt/WindowPlacement.h"

namespace tessarine::editor {

namespace {

// Cells of other colours and cells already done fade this far towards white.
constexpr int DimmedAlpha = 170;
constexpr int OutlineWidth = 3;
constexpr int SwatchSide = 48;
// Compact keeps the run line and the progress, at least this wide.
constexpr int CompactWidth = 420;
// Room either side of a label in the tool bar.
constexpr int LabelSpace = 4;

// Tells a screen reader that what a label says has changed (the widget sends the event).
void announce(QLabel* label) {
    label->setAccessibleName(label->text());
}

} // namespace

CopyModeWindow::CopyModeWindow(std::shared_ptr<job::JobSession> session, int palette)
    : session_(std::move(session)), palette_(palette) {
    // Closing deletes the window. ChartWindowList holds it through a QPointer, which then turns
    // null, so Find skips it and Open makes a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("CopyModeWindow"));
    setWindowTitle(tr("Copy Mode \u2013 Palette %1/16").arg(palette_));
    createControls();
    job::AddUndoActions(*session_, *this);
    observer_ =
        session_->Current().Observe([this](const job::Change& change) { showJobChange(change); });
    // Needs the controls from createControls, because it fills the grid and ends by updating the
    // run line, swatch and progress.
    rebuildRoute();
    // As large as the screen's available area allows, within reason.
    resize(900, 860);
    platform::WindowPlacement::Keep(this, QStringLiteral("CopyMode"));
    platform::AddCloseKeys(*this);
}

CopyModeWindow::~CopyModeWindow() {
    // The observer captured this window's address, and the shared session can outlive the window,
    // so it has to be taken off before the window is gone.
    session_->Current().Forget(observer_);
}

// Matches on the session's address and the palette, so two sessions can each have a window for
// palette 3. Gives null when there is none.
CopyModeWindow* CopyModeWindow::Existing(const job::JobSession& session, int palette) {
    return ChartWindowList<CopyModeWindow>::Find(session, palette);
}

CopyModeWindow* CopyModeWindow::Open(const std::shared_ptr<job::JobSession>& session, int palette) {
    return ChartWindowList<CopyModeWindow>::Open(session, palette);
}

// Refers to the job's own chart, not a copy. rebuildRoute and showPosition test Charts() before
// they come here.
const chart::ChartDocument& CopyModeWindow::document() const {
    return session_->Current().Chart(palette_);
}

void CopyModeWindow::createControls() {
    scroll_ = new ChartScrollArea;
    grid_ = &scroll_->Grid();
    grid_->setObjectName(QStringLiteral("CopyGrid"));
    // The keys are the window's, not the grid's; the grid follows the current run.
    grid_->setFocusPolicy(Qt::NoFocus);
    scroll_->setFocusProxy(nullptr);
    scroll_->setFocusPolicy(Qt::NoFocus);
    // The grid hands over a 1-based cell while paintMarks takes the row-major index: row 2, column
    // 3 becomes (2 - 1) * 32 + 2 = 34.
    grid_->SetMarkPainter([this](QPainter& painter, const QRect& area, Cell cell) {
        paintMarks(painter, area, cell.Index());
    });
    connect(grid_, &ChartGridView::cellPressed, this,
            [this](int row, int column, Qt::MouseButton button, Qt::KeyboardModifiers) {
                if (button == Qt::LeftButton) {
                    ToggleCell(row, column);
                }
            });

    runLine_ = new RunLine;
    runLine_->setObjectName(QStringLiteral("RunLine"));
    QFont large = runLine_->font();
    large.setPointSizeF(large.pointSizeF() * 1.4);
    large.setBold(true);
    runLine_->setFont(large);
    runLine_->setWordWrap(true);
    // The run line is where the focus rests: a screen reader reads it as it changes.
    runLine_->installEventFilter(this);
    swatch_ = new QLabel;
    swatch_->setFixedSize(SwatchSide, SwatchSide);
    swatch_->setAccessibleName(tr("Current colour"));
    progress_ = new QLabel;
    progress_->setObjectName(QStringLiteral("Progress"));
    bar_ = new QProgressBar;
    // The bar counts cells, 0 to 1024, not runs, so single cells toggled with the mouse move it
    // too.
    bar_->setRange(0, chart::GridCells);
    bar_->setAccessibleName(tr("Cells done"));

    orderBox_ = new platform::SpokenComboBox;
    orderBox_->setAccessibleName(tr("Order"));
    orderBox_->addItem(tr("By colour (the copy plan)"));
    orderBox_->addItem(tr("Row by row (reading order)"));
    // Connected only after the items are in. The first addItem moves the index from -1 to 0, and
    // that signal would run SetOrder before layeringBox_ is made.
    connect(orderBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        SetOrder(index == 0 ? job::CopyOrder::ByColour : job::CopyOrder::ReadingOrder);
    });
    layeringBox_ = new platform::SpokenComboBox;
    layeringBox_->setAccessibleName(tr("Plan"));
    layeringBox_->addItem(tr("Layered: fill first, then paint over"));
    layeringBox_->addItem(tr("Cells only: never paint over (pens)"));
    connect(layeringBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        SetLayering(index == 0 ? job::Layering::Layered : job::Layering::CellsOnly);
    });

    auto* toolBar = addToolBar(tr("Copy Mode"));
    toolBar->setObjectName(QStringLiteral("CopyModeTools"));
    // A tool bar's widget shows and hides through its action.
    const auto labelled = [this, toolBar](const QString& caption, QComboBox* list) {
        auto* label = new QLabel(caption);
        // The buddy is what makes the marked letter work: Alt+O on "&Order:" puts the focus in the
        // list.
        label->setBuddy(list);
        label->setContentsMargins(LabelSpace, 0, LabelSpace, 0);
        return std::pair{toolBar->addWidget(label), toolBar->addWidget(list)};
    };
    const auto [orderLabelShown, orderShown] = labelled(tr("&Order:"), orderBox_);
    const auto [layeringLabelShown, layeringShown] = labelled(tr("P&lan:"), layeringBox_);
    stayOnTop_ = toolBar->addAction(tr("Stay on &Top"));
    // A tool bar button takes its Alt letter from the action's icon text.
    stayOnTop_->setIconText(stayOnTop_->text());
    stayOnTop_->setCheckable(true);
    connect(stayOnTop_, &QAction::toggled, this, [this](bool on) {
        // Qt hides a visible window when its flags change, so the visibility is read first and the
        // window is shown again afterwards.
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (shown) {
            show();
        }
    });
    compact_ = toolBar->addAction(tr("&Compact"));
    compact_->setIconText(compact_->text());
    compact_->setCheckable(true);
    // Tool bar buttons take no focus of their own; these are reached by Tab too.
    for (QAction* choice : {stayOnTop_, compact_}) {
        toolBar->widgetForAction(choice)->setFocusPolicy(Qt::TabFocus);
    }
    const std::array<QAction*, 4> lists = {orderLabelShown, orderShown, layeringLabelShown,
                                           layeringShown};
    connect(compact_, &QAction::toggled, this, [this, lists](bool on) {
        if (on) {
            // Taken before anything is hidden, since this is the size to go back to when compact
            // is switched off.
            sizeBeforeCompact_ = size();
        }
        scroll_->setVisible(!on);
        for (QAction* shown : lists) {
            shown->setVisible(!on);
        }
        if (on) {
            // The width is the larger of the hint and 420, the height is the hint's: a hint of 300
            // x 120 gives 420 x 120, one of 500 x 120 stays as it is.
            resize(minimumSizeHint().expandedTo(QSize(CompactWidth, 0)));
        } else if (sizeBeforeCompact_.isValid()) {
            resize(sizeBeforeCompact_);
        }
    });

    // The keys that follow the chart act wherever the focus is in the window, the order
    // and plan lists and the tool bar's buttons included.
    const std::pair<Qt::Key, void (CopyModeWindow::*)()> steps[] = {
        {Qt::Key_Space, &CopyModeWindow::MarkCurrentRun},
        {Qt::Key_Backspace, &CopyModeWindow::TakeBackLastMark},
        {Qt::Key_Right, &CopyModeWindow::NextRun},
        {Qt::Key_Left, &CopyModeWindow::PreviousRun},
        {Qt::Key_N, &CopyModeWindow::NextColour},
        {Qt::Key_P, &CopyModeWindow::PreviousColour},
    };
    for (const auto& [key, step] : steps) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        // Only stepping repeats while a key is held. Holding Space therefore marks one run, not a
        // whole series of them.
        shortcut->setAutoRepeat(key == Qt::Key_Left || key == Qt::Key_Right);
        connect(shortcut, &QShortcut::activated, this, step);
    }

    auto* status = new QHBoxLayout;
    status->addWidget(swatch_);
    status->addWidget(runLine_, 1);
    auto* counts = new QHBoxLayout;
    counts->addWidget(progress_);
    counts->addWidget(bar_, 1);
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addLayout(status);
    layout->addLayout(counts);
    layout->addWidget(scroll_, 1);
    setCentralWidget(central);
    // Made before the run line takes the focus, because eventFilter uses the frame as soon as a
    // FocusIn arrives.
    runFocus_ = new platform::FocusFrame(runLine_);
    runLine_->setFocus();
}

// Only watches the run line's focus to show or hide the frame; the event still goes on to the base
// class.
bool CopyModeWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == runLine_ && event->type() == QEvent::FocusIn) {
        runFocus_->ShowAround();
    } else if (watched == runLine_ && event->type() == QEvent::FocusOut) {
        runFocus_->hide();
    }
    return QMainWindow::eventFilter(watched, event);
}

// Sorts a change by how much it invalidates. The test for charts comes first because the other
// branches read the chart. Edited cells of another palette need nothing here.
void CopyModeWindow::showJobChange(const job::Change& change) {
    if (!session_->Current().Charts().has_value()) {
        // The mapping behind the chart was undone: there is nothing to copy any more.
        close();
        return;
    }
    if (change.Has(job::ChangeKind::Mapping) || change.Has(job::ChangeKind::Palettes) ||
        (change.Has(job::ChangeKind::Cells) && change.palette == palette_)) {
        rebuildRoute();
        return;
    }
    // Progress leaves the route valid, so current_ stays put: undoing a mark redraws the ticks
    // without moving the user to another run.
    if (change.Has(job::ChangeKind::Progress)) {
        grid_->update();
        showPosition();
    }
}

void CopyModeWindow::rebuildRoute() {
    if (!session_->Current().Charts().has_value()) {
        return;
    }
    const chart::ChartDocument& chart = document();
    grid_->SetChart(chart);
    route_ = job::MakeCopyRoute(chart, order_, layering_);
    // The remembered marks were made run by run on the old route, so Backspace has nothing to take
    // back until a run is marked on the new one.
    marked_.clear();
    const job::DoneCells& done = session_->Current().Done(palette_);
    // Skips the finished runs at the start: with runs 0 and 1 done and run 2 open, it begins at 2.
    // If every run is done, first reaches route_.size(), the finished state.
    std::size_t first = 0;
    while (first < route_.size() && job::RunDone(route_[first], done)) {
        ++first;
    }
    moveTo(first);
}

void CopyModeWindow::SetOrder(job::CopyOrder order) {
    order_ = order;
    // The plan can be chosen only for the order by colour. layering_ keeps its value meanwhile and
    // applies again when that order returns.
    layeringBox_->setEnabled(order == job::CopyOrder::ByColour);
    // Without the blocker, setting the index from code would send currentIndexChanged and call
    // SetOrder a second time.
    const QSignalBlocker blocker(orderBox_);
    orderBox_->setCurrentIndex(order == job::CopyOrder::ByColour ? 0 : 1);
    rebuildRoute();
}

void CopyModeWindow::SetLayering(job::Layering layering) {
    layering_ = layering;
    const QSignalBlocker blocker(layeringBox_);
    layeringBox_->setCurrentIndex(layering == job::Layering::Layered ? 0 : 1);
    rebuildRoute();
}

// Makes a run current and brings the outline flags, scroll position and texts in line with it. A
// run past the end is clamped to route_.size(), which leaves no cell outlined.
void CopyModeWindow::moveTo(std::size_t run) {
    current_ = std::min(run, route_.size());
    std::fill(inRun_.begin(), inRun_.end(), false);
    if (current_ < route_.size()) {
        const job::CopyRun& shown = route_[current_];
        // A run over the whole grid gets no outline and no scrolling, as there is no single place
        // to point at.
        if (!shown.wholeGrid) {
            // Columns are 1-based and inclusive: row 3, columns 5 to 7, sets indexes 68, 69 and
            // 70.
            for (int column = shown.first; column <= shown.last; ++column) {
                inRun_[static_cast<std::size_t>((shown.row - 1) * chart::GridSide + column - 1)] =
                    true;
            }
            // A chart zoomed larger than the window scrolls to the run.
            const QRect cells = grid_->CellRect({shown.row, shown.first})
                                    .united(grid_->CellRect({shown.row, shown.last}));
            // ensureVisible takes a point and margins around it. The centre with half the width
            // and height as margins asks for the whole run, not just its middle.
            scroll_->ensureVisible(cells.center().x(), cells.center().y(), cells.width() / 2,
                                   cells.height() / 2);
        }
    }
    // The whole grid is painted again, because a new current colour changes which cells are faded
    // everywhere.
    grid_->update();
    showPosition();
}

// job::RunLine supplies the wording; the RunLine class in this namespace is the widget that shows
// it. current_ may be route_.size() here.
QString CopyModeWindow::RunText() const {
    return QString::fromStdString(
        job::RunLine(document(), route_, current_, session_->Current().Done(palette_)));
}

QString CopyModeWindow::ProgressText() const {
    const std::size_t done = session_->Current().Done(palette_).count();
    return tr("%1 of %2 cells done").arg(done).arg(chart::GridCells);
}

void CopyModeWindow::showPosition() {
    if (!session_->Current().Charts().has_value()) {
        return;
    }
    runLine_->ShowRun(RunText(), static_cast<int>(current_), static_cast<int>(route_.size()));
    // Colours are numbered from 1, so 0 can stand for no current run. The swatch then takes the
    // window's background and loses its description.
    const int number = current_ < route_.size() ? route_[current_].number : 0;
    QPixmap colour(SwatchSide, SwatchSide);
    colour.fill(number > 0 ? platform::ToQColor(document().ColorOf(number))
                           : palette().window().color());
    swatch_->setPixmap(colour);
    swatch_->setAccessibleDescription(number > 0 ? tr("colour %1").arg(number) : QString());
    progress_->setText(ProgressText());
    announce(progress_);
    bar_->setValue(static_cast<int>(session_->Current().Done(palette_).count()));
}

// Takes the complete new set of done cells, not a difference. An unchanged set returns early, so
// no command is made for it.
void CopyModeWindow::setMarks(const job::DoneCells& marks, const QString& text) {
    if (marks == session_->Current().Done(palette_)) {
        return;
    }
    session_->Do(std::make_unique<job::ProgressCommand>(session_->Current(), palette_, marks,
                                                        text.toStdString()));
}

void CopyModeWindow::MarkCurrentRun() {
    if (current_ >= route_.size()) {
        return;
    }
    job::DoneCells marks = session_->Current().Done(palette_);
    // Holds only the cells this mark adds. With cells 10, 11 and 12 in the run and 11 already
    // done, it is 10 and 12, so taking the mark back leaves 11 done.
    std::vector<int> newly;
    for (const int cell : route_[current_].cells) {
        if (!marks.test(static_cast<std::size_t>(cell))) {
            marks.set(static_cast<std::size_t>(cell));
            newly.push_back(cell);
        }
    }
    const std::size_t from = current_;
    if (!newly.empty()) {
        marked_.push_back(std::move(newly));
        setMarks(marks, tr("Mark Run Done"));
    }
    // On to the next run that is not done, round to the start if need be.
    const job::DoneCells& done = session_->Current().Done(palette_);
    // With 5 runs and from at 3, this tries 4, 0, 1, 2 and finally 3 itself. The route cannot be
    // empty here, since the test at the top would have returned.
    for (std::size_t step = 1; step <= route_.size(); ++step) {
        const std::size_t run = (from + step) % route_.size();
        if (!job::RunDone(route_[run], done)) {
            moveTo(run);
            return;
        }
    }
    // Every run is done, so the window goes to its finished state.
    moveTo(route_.size());
}

void CopyModeWindow::TakeBackLastMark() {
    if (marked_.empty()) {
        return;
    }
    // A copy, because pop_back destroys the stored list. It has at least one cell, as
    // MarkCurrentRun stores no empty lists, so front() below is valid.
    const std::vector<int> cells = marked_.back();
    marked_.pop_back();
    job::DoneCells marks = session_->Current().Done(palette_);
    for (const int cell : cells) {
        marks.reset(static_cast<std::size_t>(cell));
    }
    // Back to the run the mark came from.
    for (std::size_t run = 0; run < route_.size(); ++run) {
        if (std::ranges::find(route_[run].cells, cells.front()) != route_[run].cells.end()) {
            // Set directly so that a refresh caused by setMarks already describes this run. The
            // moveTo at the end then updates the outline and the scroll position.
            current_ = run;
            break;
        }
    }
    setMarks(marks, tr("Take Back Mark"));
    moveTo(current_);
}

// Steps to the next run whether it is done or not, and stops at the last: Right never enters the
// finished state.
void CopyModeWindow::NextRun() {
    if (current_ + 1 < route_.size()) {
        moveTo(current_ + 1);
    }
}

void CopyModeWindow::PreviousRun() {
    if (current_ > 0) {
        // From the finished state this gives the last run: with 5 runs, current_ is 5 and the move
        // goes to 4.
        moveTo(std::min(current_, route_.size()) - 1);
    }
}

// Goes to the first later run of another colour, done or not, without wrapping round. If none
// follows, nothing moves.
void CopyModeWindow::NextColour() {
    const int number = current_ < route_.size() ? route_[current_].number : 0;
    for (std::size_t run = current_ + 1; run < route_.size(); ++run) {
        if (route_[run].number != number) {
            moveTo(run);
            return;
        }
    }
}

// Walks back over the current colour, then to the start of the one before. With run colours 2, 2,
// 5, 5, 7 and current_ at 3, run goes 2, 1, then 0. Within the first colour it ends at run 0.
void CopyModeWindow::PreviousColour() {
    if (route_.empty() || current_ == 0) {
        return;
    }
    // The first run of the colour before the current one.
    std::size_t run = std::min(current_, route_.size()) - 1;
    // In the finished state this is 0, which matches no run, so the first loop stops at once and
    // the move goes to the start of the last colour.
    const int number = current_ < route_.size() ? route_[current_].number : 0;
    while (run > 0 && route_[run].number == number) {
        --run;
    }
    const int previous = route_[run].number;
    while (run > 0 && route_[run - 1].number == previous) {
        --run;
    }
    moveTo(run);
}

// A toggled cell is not added to marked_, so Backspace does not take it back, and the current run
// stays where it is.
void CopyModeWindow::ToggleCell(int row, int column) {
    const Cell cell{row, column};
    if (!cell.Inside()) {
        return;
    }
    job::DoneCells marks = session_->Current().Done(palette_);
    const auto index = static_cast<std::size_t>(cell.Index());
    marks.flip(index);
    // Tested after the flip, so a set bit means that the cell has just been marked.
    setMarks(marks, marks.test(index) ? tr("Mark Cell Done") : tr("Unmark Cell"));
}

// Unlike the shortcuts, these keys arrive only when the focused widget has not used them, so
// Return in a control that handles it marks nothing.
void CopyModeWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        MarkCurrentRun();
        break;
    case Qt::Key_Plus:
    // Plus shares its key with the equals sign on many keyboards, so Ctrl with either one zooms
    // in.
    case Qt::Key_Equal:
        if (event->modifiers().testFlag(Qt::ControlModifier)) {
            scroll_->ZoomIn();
            break;
        }
        QMainWindow::keyPressEvent(event);
        return;
    case Qt::Key_Minus:
        if (event->modifiers().testFlag(Qt::ControlModifier)) {
            scroll_->ZoomOut();
            break;
        }
        QMainWindow::keyPressEvent(event);
        return;
    default:
        QMainWindow::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CopyModeWindow::closeEvent(QCloseEvent* event) {
    // Compact is not kept from one opening to the next: the window is left at its full size.
    if (compact_->isChecked()) {
        // Unchecking runs the toggled handler, which shows the grid again and restores the saved
        // size before the base class handles the close.
        compact_->setChecked(false);
    }
    QMainWindow::closeEvent(event);
}

// Paints in layers: the fade first, then the tick, then the outline, so that the later marks stay
// clear on a faded cell.
void CopyModeWindow::paintMarks(QPainter& painter, const QRect& area, int cell) const {
    const auto index = static_cast<std::size_t>(cell);
    const chart::ChartDocument& chart = document();
    const int number = current_ < route_.size() ? route_[current_].number : 0;
    const bool done = session_->Current().Done(palette_).test(index);
    // True for every cell of the current colour, not just those in the run. With no current run
    // the number is 0, no cell matches, and the whole chart fades.
    const bool current = chart.numbers[index] == number;
    if (!current || done) {
        painter.fillRect(area, QColor(255, 255, 255, DimmedAlpha));
    }
    if (done) {
        // A tick in the cell, dark enough to see on the faded colour.
        QPen tick(QColor(20, 110, 40));
        // The tick grows with the cell: 24 pixels give a width of 3, while 8 pixels would give 1
        // and are raised to 1.5.
        tick.setWidthF(std::max(1.5, area.width() / 8.0));
        painter.setPen(tick);
        const QRectF box = QRectF(area).adjusted(area.width() * 0.2, area.height() * 0.25,
                                                 -area.width() * 0.2, -area.height() * 0.2);
        painter.drawPolyline(QPolygonF({QPointF(box.left(), box.center().y()),
                                        QPointF(box.left() + box.width() * 0.35, box.bottom()),
                                        QPointF(box.right(), box.top())}));
    }
    // moveTo sets these flags only for a run inside the route, which is why route_[current_] can
    // be read below.
    if (inRun_[index]) {
        // The run's outline: its top and bottom edges on every cell, its ends on the first
        // and the last.
        QPen outline(Qt::black);
        outline.setWidth(OutlineWidth);
        painter.setPen(outline);
        // The inset keeps the 3-pixel pen, which is centred on its line, within the cell's own
        // rectangle, so repainting the cell also removes its old outline.
        const QRect edge = area.adjusted(1, 1, -2, -2);
        painter.drawLine(edge.topLeft(), edge.topRight());
        painter.drawLine(edge.bottomLeft(), edge.bottomRight());
        // Back to a 1-based column: cell 70 gives 70 % 32 + 1 = 7, the right end of a run over
        // columns 5 to 7. A run of one cell gets both ends.
        const int column = cell % chart::GridSide + 1;
        const job::CopyRun& run = route_[current_];
        if (column == run.first) {
            painter.drawLine(edge.topLeft(), edge.bottomLeft());
        }
        if (column == run.last) {
            painter.drawLine(edge.topRight(), edge.bottomRight());
        }
    }
}

} // namespace tessarine::editor
