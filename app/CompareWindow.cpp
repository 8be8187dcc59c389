/*
 * Maps the job's picture onto the palettes by every pairing of six methods and three colour
 * measures, and shows the chosen pairing's results ranked by score. Refresh fills mapped_, one
 * entry a pairing, with the mapping, its scores, its order and a tidied counterpart; the lists,
 * the table and the tidy box then only pick which entry is drawn. A change of strength, seed or
 * budget recalculates just the part it affects and draws again. The display functions look entries
 * up with at(), so Refresh has to have run before any of them.
 */
#include "app/CompareWindow.h"

#include <cmath>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "chart/Tidy.h"
#include "job/qt/JobSession.h"
#include "job/qt/UndoActions.h"
#include "palette/PaletteWorkers.h"
#include "palette/Recommendation.h"
#include "platform/qt/CloseKeys.h"
#include "platform/qt/PictureBox.h"
#include "platform/qt/SpokenComboBox.h"
#include "platform/qt/VisibleChildrenAccessible.h"
#include "platform/qt/WindowPlacement.h"

namespace tessarine {

namespace {

using palette::Method;
using palette::Metric;

// The order here is the order of the rows in the best table and of the items in the mapping list.
// Table rows are turned back into methods by their index in this array, so the table has to be
// filled from it too. A new method also needs its names in plainName().
constexpr std::array<Method, 6> Methods = {Method::Closest,        Method::Speckle,
                                           Method::FloydSteinberg, Method::Atkinson,
                                           Method::Bayer4,         Method::Bayer8};
// Columns of the best table and items of the measure list, in this order. The window starts with
// index 1, so moving Ciede2000 changes the measure shown at first.
constexpr std::array<Metric, 3> Metrics = {Metric::Rgb, Metric::Ciede2000, Metric::Oklab};

// Results and the source are shown at four times their size, one pixel to a 4 x 4 block.
constexpr int Magnification = 4;
constexpr int ShownSide = palette::PictureSide * Magnification;
constexpr int TilesPerRow = 4;
constexpr int PercentTop = 100;
// The largest value of a 32-bit int, which is what a QSpinBox holds. ShowMapping() compares a
// 64-bit seed with it before narrowing.
constexpr int LargestSeed = 2147483647;
constexpr int FirstSeed = 1;
// What the window frame and the desktop's margins take beside the window's own area.
constexpr int FrameRoom = 48;

// Paints the picture at its true size first and enlarges it in one step. The fast transformation
// repeats pixels without blending them, so each one stays a sharp block of a single colour.
// colourAt is asked with columns and rows counted from 0.
QPixmap magnified(const std::function<RGBValue(int column, int row)>& colourAt) {
    QImage image(palette::PictureSide, palette::PictureSide, QImage::Format_RGB32);
    for (int row = 0; row < palette::PictureSide; ++row) {
        for (int column = 0; column < palette::PictureSide; ++column) {
            image.setPixel(column, row, platform::ToQRgb(colourAt(column, row)));
        }
    }
    return QPixmap::fromImage(
        image.scaled(ShownSide, ShownSide, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

// The budget spin box: up to five times the default, in half units.
constexpr double LargestTidyBudget = 40.0;
constexpr double TidyBudgetStep = 0.5;

// "56 → 5": a figure before and after tidying.
QString beforeAfter(int before, int after) {
    // An unchanged figure is shown once: 56 and 56 give "56", not an arrow between equal numbers.
    return before == after ? QString::number(before)
                           : QStringLiteral("%1 \u2192 %2").arg(before).arg(after);
}

// Each choice as the lists show it, in plain words, and as its tooltip explains it with
// the words of the trade.
struct PlainName {
    // Both point to string literals, so a PlainName can be copied and returned freely. The texts
    // are read as UTF-8, which the delta in some of them needs.
    const char* shown;
    const char* explained;
};

PlainName plainName(Method method) {
    switch (method) {
    case Method::Closest:
        return {"Closest Color", "Each pixel gets the nearest of the palette's colours"};
    case Method::Speckle:
        return {"Semi-Random (Speckly)",
                "Each pixel gets the nearest or the second nearest colour, at random"};
    case Method::FloydSteinberg:
        return {"Floyd-Steinberg", "Error diffusion: each pixel's difference is passed on to "
                                   "the pixels right of it and below, by Floyd and Steinberg's "
                                   "weights"};
    case Method::Atkinson:
        return {"Atkinson", "Error diffusion: three quarters of each pixel's difference are "
                            "passed on to six neighbours, by Atkinson's weights"};
    case Method::Bayer4:
        return {"Ordered dither 4 x 4", "Ordered dithering by a 4 x 4 Bayer matrix"};
    case Method::Bayer8:
        return {"Ordered dither 8 x 8", "Ordered dithering by an 8 x 8 Bayer matrix"};
    }
    // Only a value outside the enumerators handled above gets here; it has empty texts rather than
    // none at all.
    return {"", ""};
}

PlainName plainName(Metric metric) {
    switch (metric) {
    case Metric::Rgb:
        return {"RGB numbers", "Colours compared by their red, green and blue numbers, as the "
                               "main window's two buttons compare them"};
    case Metric::Ciede2000:
        return {"Colour difference", "Colours compared by how different they look: the "
                                     "CIEDE2000 colour difference (\u0394E)"};
    case Metric::Oklab:
        return {"Colour difference, simpler",
                "Colours compared by how different they look, by distance in the OKLab colour "
                "space: quicker than CIEDE2000 and a little less exact"};
    }
    return {"", ""};
}

// Decides whether the strength box is enabled and whether ShowMapping() sets it. The methods named
// here have to match those that the box's valueChanged handler maps again, or a new strength would
// leave old results on show.
bool takesStrength(Method method) {
    return method == Method::FloydSteinberg || method == Method::Atkinson;
}

} // namespace

// The order of the steps matters: the controls come first because Refresh() reads them, and the
// first Refresh() fills mapped_ before anything can ask for a result. The session is shared, so it
// lives at least as long as this window.
CompareWindow::CompareWindow(std::shared_ptr<job::JobSession> session, MappingUser useMapping,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), session_(std::move(session)),
      useMapping_(std::move(useMapping)) {
    setObjectName(QStringLiteral("CompareWindow"));
    setWindowTitle(QStringLiteral("Compare Palettes"));
    // Closing the window destroys it, which also ends its observation of the job. Code that keeps
    // a pointer to the window has to allow for that.
    setAttribute(Qt::WA_DeleteOnClose);
    createControls();
    // The job's undo and redo work from this window too.
    job::AddUndoActions(*session_, *this);
    platform::WindowPlacement::Keep(this, QStringLiteral("Compare"));
    platform::AddCloseKeys(*this);
    // A window of its own to a screen reader, not a part of one.
    platform::VisibleChildrenAccessible::UseFor(staticMetaObject, QAccessible::Window);
    Refresh();
    // The window shows the job's picture over the job's palettes: a new picture or new
    // colours, from any window or by undo, are mapped again once the news has settled.
    jobObserver_ = session_->Current().Observe([this](const job::Change& change) {
        // Several changes in a row cause one Refresh(): the first sets the flag and starts the
        // timer, the others find the flag set. The timer fires once control is back in the event
        // loop, and it is dropped if this window is destroyed before then.
        if ((change.Has(job::ChangeKind::Source) || change.Has(job::ChangeKind::Palettes)) &&
            !refreshPending_) {
            refreshPending_ = true;
            QTimer::singleShot(0, this, [this] {
                // Cleared before the work, so that a change announced during Refresh() starts
                // another one instead of being lost.
                refreshPending_ = false;
                Refresh();
            });
        }
    });
}

void CompareWindow::showEvent(QShowEvent* event) {
    // Sized once, when first shown, unless it comes back at the size it was left: by then
    // the style and the fonts have set every control's size, and the screen the window is
    // on is known.
    if (!sized_) {
        sized_ = true;
        platform::WindowPlacement* placement = platform::WindowPlacement::Of(this);
        // A size restored from an earlier use is left alone. Otherwise the window is first grown
        // to its content and only then kept on the screen, since growing can push its edges out.
        if (!placement->Restored()) {
            fitToScreen();
            placement->KeepOnScreen();
        }
    }
    QWidget::showEvent(event);
}

CompareWindow::~CompareWindow() {
    // The observer holds a bare pointer to this window, so it has to be removed before the window
    // is gone. The members still exist while the destructor's body runs, session_ included.
    session_->Current().Forget(jobObserver_);
}

const palette::PaletteTable& CompareWindow::palettes() const {
    // Asked of the session at each call instead of being kept, so a Refresh() works with the
    // palettes as they are at that moment. The picture, in contrast, is held in source_ from the
    // last Refresh().
    return session_->Current().Palettes();
}

// Builds three bands from top to bottom: the row of choices with the rankings, the scrolled
// results, and the buttons. The signals are connected at the very end. Widgets belong to their Qt
// parents, so the members that point to them need no deleting.
void CompareWindow::createControls() {
    auto* layout = new QVBoxLayout(this);

    auto* choices = new QHBoxLayout;
    mappingList_ = new platform::SpokenComboBox(this);
    mappingList_->setObjectName(QStringLiteral("cmbMapping"));
    mappingList_->setAccessibleName(QStringLiteral("Mapping"));
    for (Method method : Methods) {
        const PlainName name = plainName(method);
        // The enumerator travels as the item's data. Request() reads it back and Choose() searches
        // for it, so neither depends on the item's position or its wording.
        mappingList_->addItem(QString::fromUtf8(name.shown), static_cast<int>(method));
        mappingList_->setItemData(mappingList_->count() - 1, QString::fromUtf8(name.explained),
                                  Qt::ToolTipRole);
    }
    measureList_ = new platform::SpokenComboBox(this);
    measureList_->setObjectName(QStringLiteral("cmbMeasure"));
    measureList_->setAccessibleName(QStringLiteral("Measure"));
    for (Metric metric : Metrics) {
        const PlainName name = plainName(metric);
        measureList_->addItem(QString::fromUtf8(name.shown), static_cast<int>(metric));
        measureList_->setItemData(measureList_->count() - 1, QString::fromUtf8(name.explained),
                                  Qt::ToolTipRole);
    }
    // The perceptual measure first: it is what the comparison is for.
    measureList_->setCurrentIndex(1);
    strengthBox_ = new QSpinBox(this);
    strengthBox_->setObjectName(QStringLiteral("spnStrength"));
    // Whole per cent on screen; requestFor() turns them into a share from 0 to 1.
    strengthBox_->setRange(0, PercentTop);
    strengthBox_->setValue(PercentTop);
    strengthBox_->setSuffix(QStringLiteral("%"));
    strengthBox_->setToolTip(QStringLiteral("How much of each pixel's difference Floyd-Steinberg "
                                            "and Atkinson pass on to its neighbours"));
    seedBox_ = new QSpinBox(this);
    seedBox_->setObjectName(QStringLiteral("spnSeed"));
    seedBox_->setRange(0, LargestSeed);
    seedBox_->setValue(FirstSeed);
    seedBox_->setToolTip(QStringLiteral("The start of the random choices of Semi-Random; the "
                                        "same seed gives the same speckle"));
    const auto labelled = [this, choices](const char* caption, QWidget* control) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(control);
        choices->addWidget(label);
        choices->addWidget(control);
    };
    labelled("&Mapping:", mappingList_);
    labelled("M&easure:", measureList_);
    labelled("S&trength:", strengthBox_);
    labelled("See&d:", seedBox_);
    choices->addStretch();
    layout->addLayout(choices);

    // The two rankings side by side, in plain words: the main window's sentence goes by
    // the RGB numbers, the order of the results here by how the colours look.
    rankings_ = new QLabel(this);
    rankings_->setObjectName(QStringLiteral("lblRankings"));
    rankings_->setWordWrap(true);
    rankings_->setTextFormat(Qt::PlainText);
    rankings_->setToolTip(QStringLiteral(
        "Closest in RGB numbers: the least root of the summed squared differences of red, "
        "green and blue, as the main window's sentence ranks.\nLooks closest to the eye: the "
        "least score, from the CIEDE2000 colour difference (\u0394E), as the results here "
        "are ordered."));
    layout->addWidget(rankings_);

    // Everything between the choices and the buttons scrolls, so that the window fits a
    // small screen and its buttons always stay in view.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("compareContent"));
    auto* body = new QHBoxLayout(content);
    auto* left = new QVBoxLayout;
    auto* sourceCaption = new QLabel(QStringLiteral("Source"), content);
    left->addWidget(sourceCaption);
    sourceImage_ = new QLabel(content);
    sourceImage_->setObjectName(QStringLiteral("sourceImage"));
    sourceImage_->setFixedSize(ShownSide, ShownSide);
    sourceImage_->setAccessibleName(QStringLiteral("Source picture"));
    left->addWidget(sourceImage_);
    left->addWidget(
        new QLabel(QStringLiteral("Best palette and score\nof every mapping:"), content));
    // One row a method and one column a measure, so a cell's position is a pair of indexes into
    // Methods and Metrics.
    bestTable_ = new QTableWidget(static_cast<int>(Methods.size()),
                                  static_cast<int>(Metrics.size()), content);
    bestTable_->setObjectName(QStringLiteral("tblBest"));
    bestTable_->setAccessibleName(QStringLiteral("Best palette and score of every mapping"));
    bestTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    bestTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table; the arrows move in it.
    bestTable_->setTabKeyNavigation(false);
    for (std::size_t m = 0; m < Methods.size(); ++m) {
        const PlainName name = plainName(Methods[m]);
        auto* header = new QTableWidgetItem(QString::fromUtf8(name.shown));
        header->setToolTip(QString::fromUtf8(name.explained));
        bestTable_->setVerticalHeaderItem(static_cast<int>(m), header);
    }
    for (std::size_t m = 0; m < Metrics.size(); ++m) {
        const PlainName name = plainName(Metrics[m]);
        // A word a line, so that the table leaves room for four results beside it on a
        // screen 1366 pixels wide, their tidied figures included.
        auto* header = new QTableWidgetItem(
            QString::fromUtf8(name.shown).replace(QLatin1Char(' '), QLatin1Char('\n')));
        header->setToolTip(QString::fromUtf8(name.explained));
        bestTable_->setHorizontalHeaderItem(static_cast<int>(m), header);
    }
    // Sections follow their texts, the table follows its sections and the fixed size policy keeps
    // the layout from squeezing it. The three belong together: with the scroll bars off, a table
    // smaller than its content would hide cells.
    bestTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    bestTable_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The whole table shows, without scroll bars of its own.
    bestTable_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    bestTable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bestTable_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bestTable_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    left->addWidget(bestTable_);
    // Tidying beside the table, in the scrolled part, so that the row of choices stays as
    // narrow as a small screen needs.
    auto* tidyRow = new QHBoxLayout;
    tidyBox_ = new QCheckBox(QStringLiteral("T&idy"), content);
    tidyBox_->setObjectName(QStringLiteral("chkTidy"));
    tidyBox_->setToolTip(QStringLiteral("Specks of one or two cells take a neighbouring colour "
                                        "where their CIEDE2000 difference rises by at most the "
                                        "budget."));
    tidyBudgetBox_ = new QDoubleSpinBox(content);
    tidyBudgetBox_->setObjectName(QStringLiteral("spnTidyBudget"));
    tidyBudgetBox_->setRange(0, LargestTidyBudget);
    tidyBudgetBox_->setSingleStep(TidyBudgetStep);
    tidyBudgetBox_->setDecimals(1);
    tidyBudgetBox_->setValue(chart::DefaultTidyBudget);
    tidyBudgetBox_->setPrefix(QStringLiteral("\u0394E "));
    // Matches the tidy box, which starts unchecked; its toggled handler keeps the two in step from
    // then on.
    tidyBudgetBox_->setEnabled(false);
    auto* budgetLabel = new QLabel(QStringLiteral("&Budget:"), content);
    budgetLabel->setBuddy(tidyBudgetBox_);
    tidyRow->addWidget(tidyBox_);
    tidyRow->addWidget(budgetLabel);
    tidyRow->addWidget(tidyBudgetBox_);
    tidyRow->addStretch();
    left->addLayout(tidyRow);
    left->addStretch();
    body->addLayout(left);

    auto* tiles = new QGridLayout;
    // A tile stands for a rank, not for a palette: the first shows whichever palette scores best,
    // and showChosen() fills them anew for each choice. They run row by row, so rank 6, counted
    // from 0, lands in row 6 / 4 = 1 and column 6 % 4 = 2.
    for (int rank = 0; rank < palette::PaletteCount; ++rank) {
        auto* tile = new QFrame(content);
        tile->setObjectName(QStringLiteral("tile%1").arg(rank + 1));
        tile->setFrameShape(QFrame::StyledPanel);
        auto* tileLayout = new QVBoxLayout(tile);
        tileLayout->setContentsMargins(4, 4, 4, 4);
        auto* image = new QLabel(tile);
        image->setFixedSize(ShownSide, ShownSide);
        auto* text = new QLabel(tile);
        text->setObjectName(QStringLiteral("tileText"));
        text->setToolTip(QStringLiteral(
            "Score: the mean CIEDE2000 colour difference (\u0394E) + a quarter of its 95th "
            "percentile + up to 10 for colour lost (5 for colour added); lower is better.\n"
            "Colour difference: the mean \u0394E of the cells, and up to: the \u0394E that 95 "
            "of 100 cells stay within.\nSwitches: changes of colour when copying row by row. "
            "Isolated: cells with no neighbour of their colour."));
        tileLayout->addWidget(image, 0, Qt::AlignHCenter);
        tileLayout->addWidget(text);
        tiles->addWidget(tile, rank / TilesPerRow, rank % TilesPerRow);
        tileImages_[static_cast<std::size_t>(rank)] = image;
        tileTexts_[static_cast<std::size_t>(rank)] = text;
    }
    body->addLayout(tiles);
    scroller_ = new QScrollArea(this);
    scroller_->setObjectName(QStringLiteral("compareScroller"));
    // A stop of its own, for scrolling the results by the keyboard.
    scroller_->setAccessibleName(QStringLiteral("Results, best first"));
    scroller_->setWidget(content);
    // Lets the content widen with the window; without it the content would keep its own size
    // inside a larger scroll area.
    scroller_->setWidgetResizable(true);
    scroller_->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroller_, 1);

    auto* buttons = new QHBoxLayout;
    auto* scoreText = new QLabel(
        QStringLiteral("Score: how different the chart looks from the picture; lower is better."),
        this);
    scoreText->setWordWrap(true);
    // Borrowed from the first tile so that the score is explained in the same words, which is why
    // the tiles have to be made before this row.
    scoreText->setToolTip(tileTexts_.front()->toolTip());
    buttons->addWidget(scoreText, 1);
    useButton_ = new QPushButton(QStringLiteral("&Use This Mapping"), this);
    useButton_->setObjectName(QStringLiteral("cmdUseMapping"));
    auto* refresh = new QPushButton(QStringLiteral("&Refresh"), this);
    refresh->setObjectName(QStringLiteral("cmdRefresh"));
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    buttons->addWidget(refresh);
    buttons->addWidget(useButton_);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // Connected only now because the starting values set above send signals too. The handlers draw
    // from mapped_, which is still empty at this point, and at() throws for an entry that isn't
    // there.
    connect(mappingList_, &QComboBox::currentIndexChanged, this, &CompareWindow::showChosen);
    connect(measureList_, &QComboBox::currentIndexChanged, this, &CompareWindow::showChosen);
    // valueChanged comes from a change by program as well as by the user, and ShowMapping() relies
    // on that to have its strength mapped.
    connect(strengthBox_, &QSpinBox::valueChanged, this, [this] {
        remapMethods({Method::FloydSteinberg, Method::Atkinson});
    });
    connect(seedBox_, &QSpinBox::valueChanged, this, [this] { remapMethods({Method::Speckle}); });
    // No mapping and no tidying is needed here: each entry already holds both versions, so the box
    // only changes which one is drawn.
    connect(tidyBox_, &QCheckBox::toggled, this, [this](bool on) {
        tidyBudgetBox_->setEnabled(on);
        showBestTable();
        showChosen();
    });
    connect(tidyBudgetBox_, &QDoubleSpinBox::valueChanged, this, &CompareWindow::retidy);
    connect(bestTable_, &QTableWidget::cellClicked, this, [this](int row, int column) {
        Choose(Methods[static_cast<std::size_t>(row)], Metrics[static_cast<std::size_t>(column)]);
    });
    connect(useButton_, &QPushButton::clicked, this, &CompareWindow::UseShownMapping);
    connect(refresh, &QPushButton::clicked, this, &CompareWindow::Refresh);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void CompareWindow::fitToScreen() {
    // As large as the whole content wants, but never beyond the screen's free area; what
    // does not fit scrolls.
    const QScreen* shownOn = screen();
    // Without a screen there is no limit to fit into, so the window keeps the size it has.
    if (shownOn == nullptr) {
        return;
    }
    // The texts set since the layouts last ran have only marked them for a later update;
    // the sizes are needed now.
    scroller_->widget()->layout()->invalidate();
    scroller_->widget()->layout()->activate();
    layout()->invalidate();
    layout()->activate();
    // A free area of 1366 x 728 leaves 1318 x 680. Width and height are limited separately, so a
    // hint of 1400 x 600 becomes 1318 x 600.
    const QSize room = shownOn->availableGeometry().size() - QSize(FrameRoom, FrameRoom);
    resize(sizeHint().boundedTo(room));
}

// Takes the layout's hint and replaces the scroll area's share of it by the size of the whole
// content. The result may be larger than the screen; fitToScreen() does the limiting.
QSize CompareWindow::sizeHint() const {
    // The layout's own hint counts the scroll area at a small size of its own; the window
    // would like the whole content.
    const QSize outer = QWidget::sizeHint();
    const QSize scrollerHint = scroller_->sizeHint();
    const QSize whole = scroller_->widget()->sizeHint();
    const QMargins margins = layout()->contentsMargins();
    // Room for a vertical scroll bar too, which a screen lower than the content brings.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller_);
    // The width is the larger of what the rows outside need and what the content needs with its
    // margins, frame and scroll bar. For the height, the scroll area's hint is swapped for the
    // content's: an outer hint of 400 with 200 for the scroll area and a content of 700 gives 400
    // - 200 + 700 = 900.
    return {std::max(outer.width(), whole.width() + margins.left() + margins.right() + scrollBar +
                                        2 * scroller_->frameWidth()),
            outer.height() - scrollerHint.height() +
                std::max(whole.height(), scrollerHint.height())};
}

// Joins a given method and measure to the strength and seed now in the boxes. Both values go into
// the request whatever the method, even while their box is disabled.
palette::MappingRequest CompareWindow::requestFor(Method method, Metric metric) const {
    return palette::MappingRequest{
        .method = method,
        .metric = metric,
        .strength = strengthBox_->value() / static_cast<double>(PercentTop),
        .seed = static_cast<std::uint64_t>(seedBox_->value()),
    };
}

// The request of the pairing chosen in the two lists. The tidy box and its budget are no part of
// it.
palette::MappingRequest CompareWindow::Request() const {
    return requestFor(static_cast<Method>(mappingList_->currentData().toInt()),
                      static_cast<Metric>(measureList_->currentData().toInt()));
}

void CompareWindow::mapOne(Method method, Metric metric) {
    // Adds the entry if it isn't there yet and otherwise overwrites it in place.
    mapInto(mapped_[{method, metric}], requestFor(method, metric));
}

// Each step feeds the next: the mapping is scored, the scores are ranked, and the tidied version
// starts from the mapping's choices. Results go only into the entry passed in, which lets
// Refresh() give every entry a task of its own.
void CompareWindow::mapInto(Mapped& mapped, const palette::MappingRequest& request) const {
    mapped.result = palette::MapPicture(palettes(), source_, request);
    mapped.scores = palette::ScorePalettes(palettes(), source_, mapped.result);
    mapped.order = palette::RankByScore(mapped.scores);
    tidyInto(mapped);
}

// Starts from the choices as mapped, not from an earlier tidied result, so budgets don't add up:
// going from 20 down to 5 gives the same as 5 from the start. It runs even while the tidy box is
// off, so that ticking the box only has to draw.
void CompareWindow::tidyInto(Mapped& mapped) const {
    const chart::TidiedMapping tidied =
        chart::TidyMapping(palettes(), source_, mapped.result.ColorChoice, tidyBudgetBox_->value());
    mapped.tidied.result.ColorChoice = tidied.choices;
    // The error totals stay those of the mapping: the score ranks the tidied results.
    mapped.tidied.result.PaletteError = mapped.result.PaletteError;
    mapped.tidied.scores = palette::ScorePalettes(palettes(), source_, mapped.tidied.result);
    // The tidied results get a ranking of their own, so a palette may stand at another rank than
    // before tidying.
    mapped.tidied.order = palette::RankByScore(mapped.tidied.scores);
    mapped.tidiedCells = tidied.tidiedCells;
}

// Does the tidying again for every entry and leaves the mappings themselves as they are, since the
// budget has no influence on them.
void CompareWindow::retidy() {
    std::vector<Mapped*> work;
    for (auto& [key, mapped] : mapped_) {
        work.push_back(&mapped);
    }
    // Tasks are numbered from 1, hence the task - 1. The work list is a local passed by reference
    // and the results are drawn right after, so both count on the tasks being finished when this
    // call returns.
    palette::ForEachTask(static_cast<int>(work.size()), [this, &work](int task) {
        tidyInto(*work[static_cast<std::size_t>(task - 1)]);
    });
    showBestTable();
    showChosen();
}

void CompareWindow::Refresh() {
    // Taken before the tasks start, as all of them read the picture from source_. Later changes of
    // strength, seed or budget use this same picture until the next Refresh().
    source_ = session_->Current().Source().pixels;
    // The eighteen mappings are independent: each writes only its own entry, made here first,
    // with its request read from the controls here too.
    std::vector<std::pair<Mapped*, palette::MappingRequest>> work;
    for (Method method : Methods) {
        for (Metric metric : Metrics) {
            // The pointers are kept while more entries are added, so the container has to leave
            // its elements in place on insertion, as std::map does. From the second Refresh() on,
            // the entries exist and are overwritten.
            work.emplace_back(&mapped_[{method, metric}], requestFor(method, metric));
        }
    }
    palette::ForEachTask(static_cast<int>(work.size()), [this, &work](int task) {
        const auto& [mapped, request] = work[static_cast<std::size_t>(task - 1)];
        mapInto(*mapped, request);
    });
    sourceImage_->setPixmap(magnified([this](int column, int row) {
        // The pixels lie row by row: with a side of 32, column 3 of row 2 is at 2 * 32 + 3 = 67.
        return source_[static_cast<std::size_t>(row * palette::PictureSide + column)];
    }));
    showBestTable();
    showChosen();
}

// Maps again only the given methods, under each of the three measures: a new strength costs six
// mappings and a new seed three, instead of eighteen. The other entries don't depend on the
// changed value and stay valid.
void CompareWindow::remapMethods(std::initializer_list<Method> methods) {
    for (Method method : methods) {
        for (Metric metric : Metrics) {
            mapOne(method, metric);
        }
    }
    showBestTable();
    showChosen();
}

// Writes the winner of every pairing into its cell as palette and score: "5: 7.3" means that
// palette 5 leads with 7.3. Needs a full mapped_, as at() doesn't add missing entries.
void CompareWindow::showBestTable() {
    for (std::size_t m = 0; m < Methods.size(); ++m) {
        for (std::size_t n = 0; n < Metrics.size(); ++n) {
            const Mapped& both = mapped_.at({Methods[m], Metrics[n]});
            // Mapped serves as a Scored itself, with the figures before tidying, and holds the
            // tidied ones in a member. The reference binds to one or the other without a copy.
            const Scored& mapped = tidyBox_->isChecked() ? both.tidied : both;
            // Palettes are numbered from 1 and the scores are stored from 0, so palette 5 has its
            // score at index 4.
            const int best = mapped.order.front();
            const QString text = QStringLiteral("%1: %2").arg(best).arg(
                mapped.scores[static_cast<std::size_t>(best - 1)].score, 0, 'f', 1);
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignCenter);
            // The table takes ownership of the new item and deletes the one that was in the cell.
            bestTable_->setItem(static_cast<int>(m), static_cast<int>(n), item);
        }
    }
}

// Strength and seed play no part in the lookup: there is one entry a pairing, kept up to date with
// the two boxes by remapMethods().
const CompareWindow::Mapped& CompareWindow::shown() const {
    const palette::MappingRequest request = Request();
    return mapped_.at({request.method, request.metric});
}

// The one place that picks between tidied and untidied for the shown pairing. showChosen(),
// Result(), Scores() and Order() go through it and so agree with each other.
const CompareWindow::Scored& CompareWindow::shownScored() const {
    const Mapped& mapped = shown();
    return tidyBox_->isChecked() ? mapped.tidied : mapped;
}

const palette::PaletteScore& CompareWindow::UntidiedScore(int palette) const {
    // Read from the entry itself whatever the tidy box says, so that showChosen() has the figure
    // before tidying. The palette is numbered from 1.
    return shown().scores[static_cast<std::size_t>(palette - 1)];
}

int CompareWindow::TidiedCells(int palette) const {
    // The count exists even while the box is off, but then the untidied result is on show, and
    // that has 0 tidied cells.
    return tidyBox_->isChecked() ? shown().tidiedCells[static_cast<std::size_t>(palette - 1)] : 0;
}

// Brings the boxes, tiles, rankings sentence and table selection into line with the lists and the
// tidy box. It only reads stored results, so it has to be called after any recalculation.
void CompareWindow::showChosen() {
    const palette::MappingRequest request = Request();
    // Only the boxes the method uses can be changed. A disabled one keeps its value for the next
    // method that takes it.
    strengthBox_->setEnabled(takesStrength(request.method));
    seedBox_->setEnabled(request.method == Method::Speckle);
    const Scored& mapped = shownScored();
    const bool tidy = tidyBox_->isChecked();
    for (int rank = 0; rank < palette::PaletteCount; ++rank) {
        // The palette at this rank, numbered from 1. From here on the tile is found by rank and
        // the figures by p.
        const int p = mapped.order[static_cast<std::size_t>(rank)];
        const palette::PaletteScore& score = mapped.scores[static_cast<std::size_t>(p - 1)];
        // In the lists' plain words, as a screen reader user chose them.
        tileImages_[static_cast<std::size_t>(rank)]->setAccessibleName(
            QStringLiteral("Palette %1 by %2, %3")
                .arg(p)
                .arg(QString::fromUtf8(plainName(request.method).shown),
                     QString::fromUtf8(plainName(request.metric).shown).toLower()));
        tileImages_[static_cast<std::size_t>(rank)]->setPixmap(
            magnified([this, &mapped, p](int column, int row) {
                // ColorChoice counts columns and rows from 1 while magnified() counts from 0, so
                // the top left pixel is asked for as (p, 1, 1). The answer is the number of a
                // colour within palette p, which the palette table turns into the colour.
                return palettes()(p, mapped.result.ColorChoice(p, column + 1, row + 1));
            }));
        if (!tidy) {
            tileTexts_[static_cast<std::size_t>(rank)]->setText(
                QStringLiteral("%1. Palette %2: score %3\ncolour difference %4\n(up to %5)\n"
                               "switches %6, isolated %7")
                    .arg(rank + 1)
                    .arg(p)
                    .arg(score.score, 0, 'f', 1)
                    .arg(score.meanDeltaE, 0, 'f', 1)
                    .arg(score.p95DeltaE, 0, 'f', 1)
                    .arg(score.switches)
                    .arg(score.isolatedCells));
            continue;
        }
        // Tidied: the figures as mapped and after, and how many cells changed.
        const palette::PaletteScore& before = UntidiedScore(p);
        tileTexts_[static_cast<std::size_t>(rank)]->setText(
            QStringLiteral("%1. Palette %2: score %3\ncolour difference %4 \u2192 %5\n"
                           "switches %6\nisolated %7, %8 tidied")
                .arg(rank + 1)
                .arg(p)
                .arg(score.score, 0, 'f', 1)
                .arg(before.meanDeltaE, 0, 'f', 2)
                .arg(score.meanDeltaE, 0, 'f', 2)
                .arg(beforeAfter(before.switches, score.switches))
                .arg(beforeAfter(before.isolatedCells, score.isolatedCells))
                .arg(TidiedCells(p)));
    }
    // Ranks by the RGB error totals, while the order below goes by score. The two may name
    // different palettes, which is what the sentence lets the user see.
    const palette::PalettePair byNumbers = palette::BestPalettes(mapped.result.PaletteError);
    rankings_->setText(
        QStringLiteral("Closest in RGB numbers: palette %1 or %2, as the main window's sentence "
                       "names them for this mapping.\nLooks closest to the eye: palette %3 or "
                       "%4, the first two results below.")
            .arg(byNumbers.best)
            .arg(byNumbers.second)
            .arg(mapped.order[0])
            .arg(mapped.order[1]));
    // The lists were filled from these same arrays, so the search finds the method and the
    // measure, and the distance from the start is the table's row or column.
    const auto row = std::distance(Methods.begin(), std::ranges::find(Methods, request.method));
    const auto column = std::distance(Metrics.begin(), std::ranges::find(Metrics, request.metric));
    // Silences the table's own signals while the cell is marked. The selection model is a separate
    // object, so the highlight is still drawn.
    const QSignalBlocker blocker(bestTable_);
    const QModelIndex chosen =
        bestTable_->model()->index(static_cast<int>(row), static_cast<int>(column));
    if (bestTable_->hasFocus()) {
        bestTable_->setCurrentIndex(chosen);
    } else {
        // Only selected: the current cell of a table moves a screen reader's focus to it,
        // away from the list the choice was made in.
        bestTable_->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
    }
}

const palette::MappingResult& CompareWindow::Result() const {
    // Refers to the stored entry, not to a copy: the next mapping or tidying overwrites it in
    // place, and it ends with the window. A later choice in the lists doesn't move the reference
    // to another entry.
    return shownScored().result;
}

const std::array<palette::PaletteScore, palette::PaletteCount>& CompareWindow::Scores() const {
    // Ordered by palette number, from palette 1 at index 0, and not by rank.
    return shownScored().scores;
}

const std::array<int, palette::PaletteCount>& CompareWindow::Order() const {
    // Ordered by rank and holding palette numbers from 1: if the first element is 5, the best
    // score is at index 4 of Scores().
    return shownScored().order;
}

void CompareWindow::Choose(Method method, Metric metric) {
    {
        // With both lists silent, the two changes lead to the one showChosen() below. Otherwise
        // the first would draw a pairing of the new method and the old measure that nobody asked
        // for.
        const QSignalBlocker mappingBlocker(mappingList_);
        const QSignalBlocker measureBlocker(measureList_);
        mappingList_->setCurrentIndex(mappingList_->findData(static_cast<int>(method)));
        measureList_->setCurrentIndex(measureList_->findData(static_cast<int>(metric)));
    }
    showChosen();
}

// Sets the controls so that the window shows the mapping described by the request. Values that the
// method doesn't use are left as the user had them.
void CompareWindow::ShowMapping(const palette::MappingRequest& request) {
    // The strength and the seed first: a change of either maps again what takes it.
    if (takesStrength(request.method)) {
        // Rounded to whole per cent, so 0.333 becomes 33 and the mapping shown then uses 0.33. A
        // value that differs from the box's makes it signal, and the six mappings that take a
        // strength are done before Choose() draws.
        strengthBox_->setValue(static_cast<int>(std::lround(request.strength * PercentTop)));
    }
    // A seed too large for the box is left out and the box keeps its own. The comparison is made
    // in 64 bits, before the cast to int could change the number.
    if (request.method == Method::Speckle &&
        request.seed <= static_cast<std::uint64_t>(LargestSeed)) {
        seedBox_->setValue(static_cast<int>(request.seed));
    }
    Choose(request.method, request.metric);
}

void CompareWindow::UseShownMapping() {
    // An empty function can't be called without an exception, so without a receiver the button
    // does nothing. The result passed on is the tidied one when the box is ticked, while the
    // request describes the mapping alone.
    if (useMapping_) {
        useMapping_(Request(), Result());
    }
}

} // namespace tessarine
