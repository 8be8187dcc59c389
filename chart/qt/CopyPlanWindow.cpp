/*
 * Shows a chart's copy plan as a list of steps to tick, beside a small grid of the chart. The
 * window keeps its own copy of the document and the grid points at that copy. Choosing a row runs
 * showChosen, which sends the step's colour number to the grid and its runs to the text box. The
 * ticks live only in the list's check states; updateDone collects their colour numbers for the
 * grid. A row of the list and a step of the plan share one index, so the list must be rebuilt
 * whenever the document changes.
 */
#include "chart/qt/CopyPlanWindow.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/CloseKeys.h"
#include "platform/qt/VisibleChildrenAccessible.h"
#include "platform/qt/WindowPlacement.h"

namespace tessarine::chart {
namespace {

constexpr int GridCellPixels = 10;
// A faded cell shows a quarter of its colour over white.
constexpr double FadedShare = 0.25;
constexpr int SwatchPixels = 14;

// Red is in the lowest byte, then green, then blue: 0xFF8000 gives red 0, green 128, blue 255.
QColor qColor(RGBValue value) {
    const auto packed = static_cast<std::uint32_t>(value);
    return QColor(static_cast<int>(packed & 0xFFu), static_cast<int>((packed >> 8) & 0xFFu),
                  static_cast<int>((packed >> 16) & 0xFFu));
}

// Mixes each channel with white: 0 becomes 191, 100 becomes 216, and 255 stays 255, so a white
// cell looks the same faded or not.
QColor faded(const QColor& color) {
    const auto mix = [](int channel) {
        return static_cast<int>(std::lround(channel * FadedShare + 255 * (1 - FadedShare)));
    };
    return QColor(mix(color.red()), mix(color.green()), mix(color.blue()));
}

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

CopyPlanGrid::CopyPlanGrid(QWidget* parent) : QWidget(parent) {
    setFixedSize(sizeHint());
}

// The extra pixel is for the frame: a rectangle drawn 320 wide from 0 covers the pixels 0 to 320,
// which makes 321.
QSize CopyPlanGrid::sizeHint() const {
    return QSize(GridSide * GridCellPixels + 1, GridSide * GridCellPixels + 1);
}

// Only the pointer is kept, so the document must live as long as the grid shows it. The repaint is
// asked for even when the pointer is the same, since what it points at may have changed.
void CopyPlanGrid::SetDocument(const ChartDocument* document) {
    document_ = document;
    update();
}

void CopyPlanGrid::SetChosen(int number) {
    chosen_ = number;
    update();
}

void CopyPlanGrid::SetDone(std::vector<int> numbers) {
    done_ = std::move(numbers);
    update();
}

QColor CopyPlanGrid::ShownColor(int row, int column) const {
    if (document_ == nullptr) {
        return palette().color(QPalette::Base);
    }
    const int number = document_->NumberAt(row, column);
    const QColor color = qColor(document_->ColorOf(number));
    // A colour is kept when it is the chosen one or its number is among the done ones; the others
    // fade.
    const bool kept =
        number == chosen_ || std::find(done_.begin(), done_.end(), number) != done_.end();
    return kept ? color : faded(color);
}

void CopyPlanGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (document_ == nullptr) {
        return;
    }
    for (int row = 1; row <= GridSide; ++row) {
        for (int column = 1; column <= GridSide; ++column) {
            painter.fillRect((column - 1) * GridCellPixels, (row - 1) * GridCellPixels,
                             GridCellPixels, GridCellPixels, ShownColor(row, column));
        }
    }
    // The chosen cells get an outline in black or white, whichever stands out on them.
    painter.setBrush(Qt::NoBrush);
    for (int row = 1; row <= GridSide; ++row) {
        for (int column = 1; column <= GridSide; ++column) {
            const int number = document_->NumberAt(row, column);
            if (number != chosen_) {
                continue;
            }
            const QColor color = qColor(document_->ColorOf(number));
            painter.setPen(color.lightnessF() > 0.5 ? Qt::black : Qt::white);
            // Covers pixels 1 to 8 of the cell's 0 to 9, so a rim of the cell's own colour stays
            // around the outline and no neighbour is touched.
            painter.drawRect((column - 1) * GridCellPixels + 1, (row - 1) * GridCellPixels + 1,
                             GridCellPixels - 3, GridCellPixels - 3);
        }
    }
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(0, 0, GridSide * GridCellPixels, GridSide * GridCellPixels);
}

CopyPlanWindow::CopyPlanWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Copy Plan"));
    summary_ = new QLabel(this);
    summary_->setWordWrap(true);
    summary_->setTextFormat(Qt::PlainText);
    steps_ = new QListWidget(this);
    steps_->setAccessibleName(QStringLiteral("Colours in the order of copying"));
    steps_->setSelectionMode(QAbstractItemView::SingleSelection);
    steps_->setIconSize(QSize(SwatchPixels, SwatchPixels));
    runs_ = new QPlainTextEdit(this);
    runs_->setAccessibleName(QStringLiteral("Runs of the chosen colour"));
    runs_->setReadOnly(true);
    grid_ = new CopyPlanGrid(this);

    auto* right = new QVBoxLayout;
    right->addWidget(summary_);
    right->addWidget(steps_, 2);
    right->addWidget(runs_, 1);
    copyMode_ = new QPushButton(QStringLiteral("Copy &Mode..."), this);
    copyMode_->setVisible(false);
    // The function is looked up at the click, so SetCopyMode can replace it at any time without
    // connecting again.
    connect(copyMode_, &QPushButton::clicked, this, [this] {
        if (openCopyMode_) {
            openCopyMode_();
        }
    });
    auto* left = new QVBoxLayout;
    left->addWidget(grid_);
    left->addWidget(copyMode_);
    left->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    resize(760, 440);
    platform::WindowPlacement::Keep(this, QStringLiteral("CopyPlan"));
    platform::AddCloseKeys(*this);
    // A window of its own to a screen reader, not a part of one.
    platform::VisibleChildrenAccessible::UseFor(staticMetaObject, QAccessible::Window);

    connect(steps_, &QListWidget::currentRowChanged, this, [this] { showChosen(); });
    // SetStepDone gets here as well as a click on a tick box, because both change the item's check
    // state. SetDocument and SetDoneCells do not, as they block the list's signals while they
    // work. The grid is brought up to date before the listener is called.
    connect(steps_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        updateDone();
        const int step = steps_->row(item);
        if (on_colour_done && step >= 0 && step < static_cast<int>(document_.plan.steps.size())) {
            on_colour_done(document_.plan.steps[static_cast<std::size_t>(step)].number,
                           item->checkState() == Qt::Checked);
        }
    });
}

void CopyPlanWindow::SetDoneCells(const std::bitset<GridCells>& done) {
    {
        // Without this each changed tick would go back out through on_colour_done, as if it had
        // been set in the list.
        const QSignalBlocker blocker(steps_);
        for (int step = 0; step < steps_->count(); ++step) {
            const int number = document_.plan.steps[static_cast<std::size_t>(step)].number;
            // One cell of the colour that is not done clears the tick: with colour 5 on cells 10
            // and 11 and only 10 done, its step stays unticked. Cells of other colours do not
            // count.
            bool all = true;
            for (std::size_t cell = 0; cell < document_.numbers.size(); ++cell) {
                all = all && (document_.numbers[cell] != number || done.test(cell));
            }
            steps_->item(step)->setCheckState(all ? Qt::Checked : Qt::Unchecked);
        }
    }
    updateDone();
}

void CopyPlanWindow::SetCopyMode(std::function<void()> open) {
    openCopyMode_ = std::move(open);
    copyMode_->setVisible(static_cast<bool>(openCopyMode_));
}

void CopyPlanWindow::SetDocument(const ChartDocument& document) {
    // Ticks belong to colour numbers; they carry over only when the same chart comes again.
    std::vector<int> done;
    // Has to happen before document_ is replaced and the list cleared, since the rows still index
    // the old plan. Numbers are collected rather than rows, so a tick finds its colour even if the
    // steps come in another order.
    if (document.numbers == document_.numbers && document.colors == document_.colors) {
        for (int step = 0; step < steps_->count(); ++step) {
            if (StepDone(step)) {
                done.push_back(document_.plan.steps[static_cast<std::size_t>(step)].number);
            }
        }
    }
    document_ = document;
    setWindowTitle(QStringLiteral("Copy Plan \u2013 ") + fromUtf8(document_.caption.PaletteText()));
    summary_->setText(fromUtf8(document_.caption.Text()) + QStringLiteral("\n") +
                      fromUtf8(document_.plan.Summary()));
    // Blocked until the function returns: clearing the list and setting the current row would
    // otherwise run showChosen while the list is half built. That is why showChosen and updateDone
    // are called by hand at the end.
    const QSignalBlocker blocker(steps_);
    steps_->clear();
    int position = 0;
    for (const CopyStep& step : document_.plan.steps) {
        QPixmap swatch(SwatchPixels, SwatchPixels);
        swatch.fill(qColor(step.color));
        {
            QPainter outline(&swatch);
            outline.setPen(Qt::black);
            outline.drawRect(0, 0, SwatchPixels - 1, SwatchPixels - 1);
        }
        // The heading ends in a colon before its runs; the list shows no runs.
        QString heading = fromUtf8(step.Heading());
        if (heading.endsWith(QLatin1Char(':'))) {
            heading.chop(1);
        }
        auto* item = new QListWidgetItem(QIcon(swatch), QString::number(++position) +
                                                            QStringLiteral(". ") + heading);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        const bool wasDone = std::find(done.begin(), done.end(), step.number) != done.end();
        item->setCheckState(wasDone ? Qt::Checked : Qt::Unchecked);
        steps_->addItem(item);
    }
    // Points at the window's own copy, never at the caller's document, which may be gone after
    // this call.
    grid_->SetDocument(&document_);
    // Row -1 means no row, which showChosen turns into an empty text and no chosen colour.
    steps_->setCurrentRow(steps_->count() > 0 ? 0 : -1);
    showChosen();
    updateDone();
}

// The rest follows from the list's signal: a changed row runs showChosen, while choosing the
// current row again does nothing.
void CopyPlanWindow::ChooseStep(int step) {
    steps_->setCurrentRow(step);
}

int CopyPlanWindow::ChosenStep() const {
    return steps_->currentRow();
}

void CopyPlanWindow::SetStepDone(int step, bool done) {
    // A step outside the list has no item and is ignored; StepDone answers false for it.
    if (QListWidgetItem* item = steps_->item(step)) {
        item->setCheckState(done ? Qt::Checked : Qt::Unchecked);
    }
}

bool CopyPlanWindow::StepDone(int step) const {
    const QListWidgetItem* item = steps_->item(step);
    return item != nullptr && item->checkState() == Qt::Checked;
}

QString CopyPlanWindow::RunsText() const {
    return runs_->toPlainText();
}

void CopyPlanWindow::showChosen() {
    const int step = ChosenStep();
    if (step < 0 || step >= static_cast<int>(document_.plan.steps.size())) {
        // Number 0 leaves no cell chosen, so the grid fades all but the cells of ticked colours.
        grid_->SetChosen(0);
        runs_->clear();
        return;
    }
    const CopyStep& chosen = document_.plan.steps[static_cast<std::size_t>(step)];
    grid_->SetChosen(chosen.number);
    QStringList lines;
    lines << fromUtf8(chosen.Heading());
    // The list of runs means something else for a fill step: its cells get covered by the fill and
    // are not copied one by one, so a line says so first.
    if (chosen.fill) {
        lines << QStringLiteral("Its own cells, which the fill covers:");
    }
    for (const RowRuns& row : chosen.rows) {
        lines << fromUtf8(row.Text());
    }
    runs_->setPlainText(lines.join(QLatin1Char('\n')));
}

// Rebuilds the whole set from the check states, so the grid cannot drift from the list. It holds
// colour numbers, not steps: a tick on step 0 with colour 7 gives 7.
void CopyPlanWindow::updateDone() {
    std::vector<int> done;
    for (int step = 0; step < steps_->count(); ++step) {
        if (StepDone(step)) {
            done.push_back(document_.plan.steps[static_cast<std::size_t>(step)].number);
        }
    }
    grid_->SetDone(std::move(done));
}

} // namespace tessarine::chart
