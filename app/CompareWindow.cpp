#include "app/CompareWindow.h"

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
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "chart/Tidy.h"
#include "palette/PaletteWorkers.h"
#include "platform/qt/PictureBox.h"

namespace tessarine {

namespace {

using palette::Method;
using palette::Metric;

constexpr std::array<Method, 6> Methods = {Method::Closest,        Method::Speckle,
                                           Method::FloydSteinberg, Method::Atkinson,
                                           Method::Bayer4,         Method::Bayer8};
constexpr std::array<Metric, 3> Metrics = {Metric::Rgb, Metric::Ciede2000, Metric::Oklab};

// Results and the source are shown at four times their size, one pixel to a 4 x 4 block.
constexpr int Magnification = 4;
constexpr int ShownSide = palette::PictureSide * Magnification;
constexpr int TilesPerRow = 4;
constexpr int PercentTop = 100;
constexpr int LargestSeed = 2147483647;
constexpr int FirstSeed = 1;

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

// The budget spin box: up to five times the default, in tenths.
constexpr double LargestTidyBudget = 40.0;
constexpr double TidyBudgetStep = 0.5;

// "56 → 5": a figure before and after tidying.
QString beforeAfter(int before, int after) {
    return before == after ? QString::number(before)
                           : QStringLiteral("%1 \u2192 %2").arg(before).arg(after);
}

bool takesStrength(Method method) {
    return method == Method::FloydSteinberg || method == Method::Atkinson;
}

} // namespace

CompareWindow::CompareWindow(const palette::PaletteTable& palettes, SourceReader readSource,
                             MappingUser useMapping, QWidget* parent)
    : QWidget(parent, Qt::Window), palettes_(palettes), readSource_(std::move(readSource)),
      useMapping_(std::move(useMapping)) {
    setObjectName(QStringLiteral("CompareWindow"));
    setWindowTitle(QStringLiteral("Compare Palettes"));
    setAttribute(Qt::WA_DeleteOnClose);
    createControls();
    Refresh();
}

CompareWindow::~CompareWindow() = default;

void CompareWindow::createControls() {
    auto* layout = new QVBoxLayout(this);

    auto* choices = new QHBoxLayout;
    cmbMapping = new QComboBox(this);
    cmbMapping->setObjectName(QStringLiteral("cmbMapping"));
    for (Method method : Methods) {
        cmbMapping->addItem(QString::fromStdString(palette::MethodName(method)),
                            static_cast<int>(method));
    }
    cmbMeasure = new QComboBox(this);
    cmbMeasure->setObjectName(QStringLiteral("cmbMeasure"));
    for (Metric metric : Metrics) {
        cmbMeasure->addItem(QString::fromStdString(palette::MetricName(metric)),
                            static_cast<int>(metric));
    }
    // The perceptual measure first: it is what the comparison is for.
    cmbMeasure->setCurrentIndex(1);
    spnStrength = new QSpinBox(this);
    spnStrength->setObjectName(QStringLiteral("spnStrength"));
    spnStrength->setRange(0, PercentTop);
    spnStrength->setValue(PercentTop);
    spnStrength->setSuffix(QStringLiteral("%"));
    spnSeed = new QSpinBox(this);
    spnSeed->setObjectName(QStringLiteral("spnSeed"));
    spnSeed->setRange(0, LargestSeed);
    spnSeed->setValue(FirstSeed);
    const auto labelled = [this, choices](const char* caption, QWidget* control) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(control);
        choices->addWidget(label);
        choices->addWidget(control);
    };
    labelled("&Mapping:", cmbMapping);
    labelled("M&easure:", cmbMeasure);
    labelled("S&trength:", spnStrength);
    labelled("See&d:", spnSeed);
    chkTidy = new QCheckBox(QStringLiteral("T&idy"), this);
    chkTidy->setObjectName(QStringLiteral("chkTidy"));
    chkTidy->setToolTip(QStringLiteral("Specks of one or two cells take a neighbouring colour "
                                       "where their CIEDE2000 difference rises by at most the "
                                       "budget."));
    choices->addWidget(chkTidy);
    spnTidyBudget = new QDoubleSpinBox(this);
    spnTidyBudget->setObjectName(QStringLiteral("spnTidyBudget"));
    spnTidyBudget->setRange(0, LargestTidyBudget);
    spnTidyBudget->setSingleStep(TidyBudgetStep);
    spnTidyBudget->setDecimals(1);
    spnTidyBudget->setValue(chart::DefaultTidyBudget);
    spnTidyBudget->setPrefix(QStringLiteral("\u0394E "));
    spnTidyBudget->setEnabled(false);
    labelled("&Budget:", spnTidyBudget);
    choices->addStretch();
    layout->addLayout(choices);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* sourceCaption = new QLabel(QStringLiteral("Source"), this);
    left->addWidget(sourceCaption);
    sourceImage_ = new QLabel(this);
    sourceImage_->setObjectName(QStringLiteral("sourceImage"));
    sourceImage_->setFixedSize(ShownSide, ShownSide);
    sourceImage_->setAccessibleName(QStringLiteral("Source picture"));
    left->addWidget(sourceImage_);
    left->addWidget(new QLabel(QStringLiteral("Best palette and score\nof every mapping:"), this));
    tblBest =
        new QTableWidget(static_cast<int>(Methods.size()), static_cast<int>(Metrics.size()), this);
    tblBest->setObjectName(QStringLiteral("tblBest"));
    tblBest->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblBest->setSelectionMode(QAbstractItemView::SingleSelection);
    for (std::size_t m = 0; m < Methods.size(); ++m) {
        tblBest->setVerticalHeaderItem(
            static_cast<int>(m),
            new QTableWidgetItem(QString::fromStdString(palette::MethodName(Methods[m]))));
    }
    for (std::size_t m = 0; m < Metrics.size(); ++m) {
        tblBest->setHorizontalHeaderItem(
            static_cast<int>(m),
            new QTableWidgetItem(QString::fromStdString(palette::MetricName(Metrics[m]))));
    }
    tblBest->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tblBest->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The whole table shows, without scroll bars.
    tblBest->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    tblBest->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tblBest->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tblBest->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    left->addWidget(tblBest);
    left->addStretch();
    body->addLayout(left);

    auto* tiles = new QGridLayout;
    for (int rank = 0; rank < palette::PaletteCount; ++rank) {
        auto* tile = new QFrame(this);
        tile->setObjectName(QStringLiteral("tile%1").arg(rank + 1));
        tile->setFrameShape(QFrame::StyledPanel);
        auto* tileLayout = new QVBoxLayout(tile);
        tileLayout->setContentsMargins(4, 4, 4, 4);
        auto* image = new QLabel(tile);
        image->setFixedSize(ShownSide, ShownSide);
        auto* text = new QLabel(tile);
        text->setObjectName(QStringLiteral("tileText"));
        tileLayout->addWidget(image, 0, Qt::AlignHCenter);
        tileLayout->addWidget(text);
        tiles->addWidget(tile, rank / TilesPerRow, rank % TilesPerRow);
        tileImages_[static_cast<std::size_t>(rank)] = image;
        tileTexts_[static_cast<std::size_t>(rank)] = text;
    }
    body->addLayout(tiles);
    layout->addLayout(body);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(
        QStringLiteral("Score: mean CIEDE2000 + a quarter of its 95th percentile + up to 10 "
                       "for colour lost (5 for colour added); lower is better."),
        this));
    buttons->addStretch();
    cmdUseMapping = new QPushButton(QStringLiteral("&Use This Mapping"), this);
    cmdUseMapping->setObjectName(QStringLiteral("cmdUseMapping"));
    auto* refresh = new QPushButton(QStringLiteral("&Refresh"), this);
    refresh->setObjectName(QStringLiteral("cmdRefresh"));
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    buttons->addWidget(refresh);
    buttons->addWidget(cmdUseMapping);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(cmbMapping, &QComboBox::currentIndexChanged, this, &CompareWindow::showChosen);
    connect(cmbMeasure, &QComboBox::currentIndexChanged, this, &CompareWindow::showChosen);
    connect(spnStrength, &QSpinBox::valueChanged, this, [this] {
        remapMethods({Method::FloydSteinberg, Method::Atkinson});
    });
    connect(spnSeed, &QSpinBox::valueChanged, this, [this] { remapMethods({Method::Speckle}); });
    connect(chkTidy, &QCheckBox::toggled, this, [this](bool on) {
        spnTidyBudget->setEnabled(on);
        showBestTable();
        showChosen();
    });
    connect(spnTidyBudget, &QDoubleSpinBox::valueChanged, this, &CompareWindow::retidy);
    connect(tblBest, &QTableWidget::cellClicked, this, [this](int row, int column) {
        Choose(Methods[static_cast<std::size_t>(row)], Metrics[static_cast<std::size_t>(column)]);
    });
    connect(cmdUseMapping, &QPushButton::clicked, this, &CompareWindow::UseShownMapping);
    connect(refresh, &QPushButton::clicked, this, &CompareWindow::Refresh);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

palette::MappingRequest CompareWindow::requestFor(Method method, Metric metric) const {
    return palette::MappingRequest{
        .method = method,
        .metric = metric,
        .strength = spnStrength->value() / static_cast<double>(PercentTop),
        .seed = static_cast<std::uint64_t>(spnSeed->value()),
    };
}

palette::MappingRequest CompareWindow::Request() const {
    return requestFor(static_cast<Method>(cmbMapping->currentData().toInt()),
                      static_cast<Metric>(cmbMeasure->currentData().toInt()));
}

void CompareWindow::mapOne(Method method, Metric metric) {
    mapInto(mapped_[{method, metric}], requestFor(method, metric));
}

void CompareWindow::mapInto(Mapped& mapped, const palette::MappingRequest& request) const {
    mapped.result = palette::MapPicture(palettes_, source_, request);
    mapped.scores = palette::ScorePalettes(palettes_, source_, mapped.result);
    mapped.order = palette::RankByScore(mapped.scores);
    tidyInto(mapped);
}

void CompareWindow::tidyInto(Mapped& mapped) const {
    const chart::TidiedMapping tidied =
        chart::TidyMapping(palettes_, source_, mapped.result.ColorChoice, spnTidyBudget->value());
    mapped.tidied.result.ColorChoice = tidied.choices;
    // The error totals stay those of the mapping: the score ranks the tidied results.
    mapped.tidied.result.PaletteError = mapped.result.PaletteError;
    mapped.tidied.scores = palette::ScorePalettes(palettes_, source_, mapped.tidied.result);
    mapped.tidied.order = palette::RankByScore(mapped.tidied.scores);
    mapped.tidiedCells = tidied.tidiedCells;
}

void CompareWindow::retidy() {
    std::vector<Mapped*> work;
    for (auto& [key, mapped] : mapped_) {
        work.push_back(&mapped);
    }
    palette::ForEachTask(static_cast<int>(work.size()), [this, &work](int task) {
        tidyInto(*work[static_cast<std::size_t>(task - 1)]);
    });
    showBestTable();
    showChosen();
}

void CompareWindow::Refresh() {
    source_ = readSource_();
    // The eighteen mappings are independent: each writes only its own entry, made here first,
    // with its request read from the controls here too.
    std::vector<std::pair<Mapped*, palette::MappingRequest>> work;
    for (Method method : Methods) {
        for (Metric metric : Metrics) {
            work.emplace_back(&mapped_[{method, metric}], requestFor(method, metric));
        }
    }
    palette::ForEachTask(static_cast<int>(work.size()), [this, &work](int task) {
        const auto& [mapped, request] = work[static_cast<std::size_t>(task - 1)];
        mapInto(*mapped, request);
    });
    sourceImage_->setPixmap(magnified([this](int column, int row) {
        return source_[static_cast<std::size_t>(row * palette::PictureSide + column)];
    }));
    showBestTable();
    showChosen();
}

void CompareWindow::remapMethods(std::initializer_list<Method> methods) {
    for (Method method : methods) {
        for (Metric metric : Metrics) {
            mapOne(method, metric);
        }
    }
    showBestTable();
    showChosen();
}

void CompareWindow::showBestTable() {
    for (std::size_t m = 0; m < Methods.size(); ++m) {
        for (std::size_t n = 0; n < Metrics.size(); ++n) {
            const Mapped& both = mapped_.at({Methods[m], Metrics[n]});
            const Scored& mapped = chkTidy->isChecked() ? both.tidied : both;
            const int best = mapped.order.front();
            const QString text = QStringLiteral("%1: %2").arg(best).arg(
                mapped.scores[static_cast<std::size_t>(best - 1)].score, 0, 'f', 1);
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignCenter);
            tblBest->setItem(static_cast<int>(m), static_cast<int>(n), item);
        }
    }
}

const CompareWindow::Mapped& CompareWindow::shown() const {
    const palette::MappingRequest request = Request();
    return mapped_.at({request.method, request.metric});
}

const CompareWindow::Scored& CompareWindow::shownScored() const {
    const Mapped& mapped = shown();
    return chkTidy->isChecked() ? mapped.tidied : mapped;
}

const palette::PaletteScore& CompareWindow::UntidiedScore(int palette) const {
    return shown().scores[static_cast<std::size_t>(palette - 1)];
}

int CompareWindow::TidiedCells(int palette) const {
    return chkTidy->isChecked() ? shown().tidiedCells[static_cast<std::size_t>(palette - 1)] : 0;
}

void CompareWindow::showChosen() {
    const palette::MappingRequest request = Request();
    spnStrength->setEnabled(takesStrength(request.method));
    spnSeed->setEnabled(request.method == Method::Speckle);
    const Scored& mapped = shownScored();
    const bool tidy = chkTidy->isChecked();
    for (int rank = 0; rank < palette::PaletteCount; ++rank) {
        const int p = mapped.order[static_cast<std::size_t>(rank)];
        const palette::PaletteScore& score = mapped.scores[static_cast<std::size_t>(p - 1)];
        tileImages_[static_cast<std::size_t>(rank)]->setAccessibleName(
            QStringLiteral("Palette %1 by %2")
                .arg(p)
                .arg(QString::fromStdString(palette::MappingTitle(request))));
        tileImages_[static_cast<std::size_t>(rank)]->setPixmap(
            magnified([this, &mapped, p](int column, int row) {
                return palettes_(p, mapped.result.ColorChoice(p, column + 1, row + 1));
            }));
        if (!tidy) {
            tileTexts_[static_cast<std::size_t>(rank)]->setText(
                QStringLiteral("%1. Palette %2: score %3\nmean \u0394E %4, 95%: %5\n"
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
            QStringLiteral("%1. Palette %2: score %3\nmean \u0394E %4 \u2192 %5\n"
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
    const auto row = std::distance(Methods.begin(), std::ranges::find(Methods, request.method));
    const auto column = std::distance(Metrics.begin(), std::ranges::find(Metrics, request.metric));
    const QSignalBlocker blocker(tblBest);
    tblBest->setCurrentCell(static_cast<int>(row), static_cast<int>(column));
}

const palette::MappingResult& CompareWindow::Result() const {
    return shownScored().result;
}

const std::array<palette::PaletteScore, palette::PaletteCount>& CompareWindow::Scores() const {
    return shownScored().scores;
}

const std::array<int, palette::PaletteCount>& CompareWindow::Order() const {
    return shownScored().order;
}

void CompareWindow::Choose(Method method, Metric metric) {
    {
        const QSignalBlocker mappingBlocker(cmbMapping);
        const QSignalBlocker measureBlocker(cmbMeasure);
        cmbMapping->setCurrentIndex(cmbMapping->findData(static_cast<int>(method)));
        cmbMeasure->setCurrentIndex(cmbMeasure->findData(static_cast<int>(metric)));
    }
    showChosen();
}

void CompareWindow::UseShownMapping() {
    if (useMapping_) {
        useMapping_(Request(), Result());
    }
}

} // namespace tessarine
