/*
 * Shows the job's palettes as a grid of coloured cells, one row per palette, and lets the user
 * change, import, export or reset them. The window holds no table of its own: it reads the
 * session's current job each time, and an edit builds a complete new table and hands it to the
 * replace callback with a name for the step. The grid is redrawn when the job reports a change of
 * its palettes, so edits made elsewhere show here too. Palettes and colours are counted from 1 in
 * the methods and from 0 in the table widget.
 */
#include "app/PalettesWindow.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/PaletteFileCommands.h"
#include "job/qt/UndoActions.h"
#include "palette/Color.h"
#include "platform/qt/CloseKeys.h"
#include "platform/qt/VisibleChildrenAccessible.h"
#include "platform/qt/WindowPlacement.h"

namespace tessarine {

namespace {

// A minimum, as the constructor keeps a column that its contents made wider.
constexpr int CellWidth = 64;
// The fixed height of a row, from which the constructor also works out the height of the whole
// table.
constexpr int CellHeight = 26;
// Below this lightness (0..255, by the eye's weights of the channels) a cell's text is
// white, above it black, so that every hex code reads on its colour.
constexpr double DarkCell = 140.0;

QColor colourOf(RGBValue value) {
    const palette::Channels channels = palette::RGBSplit(value);
    return {static_cast<int>(channels.red), static_cast<int>(channels.green),
            static_cast<int>(channels.blue)};
}

// The reverse of colourOf. QColor gives channels of 0..255, which fit the 16-bit parameters
// without loss.
RGBValue valueOf(const QColor& colour) {
    return palette::RGBPack(static_cast<std::int16_t>(colour.red()),
                            static_cast<std::int16_t>(colour.green()),
                            static_cast<std::int16_t>(colour.blue()));
}

palette::PaletteTable builtInTable() {
    palette::PaletteTable table;
    palette::FillStartupPalettes(table);
    return table;
}

// Paints each cell in its own colour even when it is selected, so that the table always
// shows the palettes' true colours; the selected cell gets a frame in the highlight colour
// with a thin line of the cell's text colour inside, which shows on any colour.
class SwatchDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Both colours come from the item's roles, which showTable fills with brushes, so the
        // delegate needs no access to the palettes.
        const QColor fill = index.data(Qt::BackgroundRole).value<QBrush>().color();
        const QColor text = index.data(Qt::ForegroundRole).value<QBrush>().color();
        // The painter is shared with the other cells, so the pen and font set here are undone at
        // the end.
        painter->save();
        painter->fillRect(option.rect, fill);
        painter->setPen(text);
        painter->setFont(index.data(Qt::FontRole).value<QFont>());
        painter->drawText(option.rect, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
        if ((option.state & QStyle::State_Selected) != 0) {
            constexpr int Frame = 3;
            // The numbers keep the two lines side by side. In a cell 64 wide starting at x = 0,
            // the 3-pixel pen runs along x = 2 and x = 61 and covers 1..3 and 60..62, leaving one
            // pixel of the cell's colour outside it. The thin line then falls on 4 and 59, just
            // inside. A change to Frame needs the offsets of the outer line worked out again.
            const QRect outer = option.rect.adjusted(1, 1, -2, -2);
            QPen pen(option.palette.color(QPalette::Highlight), Frame);
            pen.setJoinStyle(Qt::MiterJoin);
            painter->setPen(pen);
            painter->drawRect(outer.adjusted(1, 1, -1, -1));
            painter->setPen(QPen(text, 1));
            painter->drawRect(outer.adjusted(Frame, Frame, -Frame, -Frame));
        }
        painter->restore();
    }
};

} // namespace

// Gives "#" and six capital digits, two per channel: red 255, green 128, blue 0 becomes "#FF8000".
QString HexCode(RGBValue colour) {
    return colourOf(colour).name(QColor::HexRgb).toUpper();
}

// Builds the grid first, then the buttons, then the connections, and fills in the colours last.
// showTable uses the items and the Restore button without checking them, so both must exist before
// it runs or the observer can call it.
PalettesWindow::PalettesWindow(std::shared_ptr<job::JobSession> session, ReplaceTable replace,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), session_(std::move(session)), replace_(std::move(replace)) {
    setObjectName(QStringLiteral("PalettesWindow"));
    setWindowTitle(tr("Palettes"));

    tblPalettes = new QTableWidget(palette::PaletteCount, palette::ColorsPerPalette, this);
    tblPalettes->setObjectName(QStringLiteral("tblPalettes"));
    tblPalettes->setAccessibleName(tr("Palettes"));
    tblPalettes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One cell at most is selected, in step with the commands, which act on a single current cell.
    tblPalettes->setSelectionMode(QAbstractItemView::SingleSelection);
    tblPalettes->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab leaves the table; the arrows move in it.
    tblPalettes->setTabKeyNavigation(false);
    tblPalettes->setItemDelegate(new SwatchDelegate(tblPalettes));
    QStringList rows;
    QStringList columns;
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        rows << tr("Palette %1").arg(p);
    }
    for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
        columns << QString::number(k);
    }
    tblPalettes->setVerticalHeaderLabels(rows);
    tblPalettes->setHorizontalHeaderLabels(columns);
    tblPalettes->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tblPalettes->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tblPalettes->horizontalHeader()->setDefaultSectionSize(CellWidth);
    tblPalettes->verticalHeader()->setDefaultSectionSize(CellHeight);
    QFont cellFont = tblPalettes->font();
    cellFont.setFamily(QStringLiteral("monospace"));
    cellFont.setStyleHint(QFont::Monospace);
    // Each cell gets its item once, with the settings that stay the same; showTable later changes
    // only text, colours and descriptions.
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            item->setFont(cellFont);
            tblPalettes->setItem(p - 1, k - 1, item);
        }
    }
    // The whole table shows without scrolling.
    tblPalettes->resizeColumnsToContents();
    tblPalettes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tblPalettes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int k = 0; k < palette::ColorsPerPalette; ++k) {
        // Raises narrow columns to 64 and leaves wider ones as they are.
        tblPalettes->setColumnWidth(k, std::max(CellWidth, tblPalettes->columnWidth(k)));
    }
    // With the scroll bars off, the fixed size has to hold everything: headers, cells and the
    // frame on both sides. With all columns at 64 the cells take 15 * 64 = 960 by 16 * 26 = 416
    // pixels.
    int width = tblPalettes->verticalHeader()->sizeHint().width() + 2 * tblPalettes->frameWidth();
    for (int k = 0; k < palette::ColorsPerPalette; ++k) {
        width += tblPalettes->columnWidth(k);
    }
    const int height = tblPalettes->horizontalHeader()->sizeHint().height() +
                       palette::PaletteCount * CellHeight + 2 * tblPalettes->frameWidth();
    tblPalettes->setFixedSize(width, height);

    auto button = [this](const char* name, const QString& caption) {
        auto* control = new QPushButton(caption, this);
        control->setObjectName(QString::fromLatin1(name));
        control->setAutoDefault(false);
        return control;
    };
    cmdChangeColour = button("cmdChangeColour", tr("C&hange Colour..."));
    cmdImport = button("cmdImport", tr("&Import Palettes..."));
    cmdExport = button("cmdExport", tr("&Export Palettes..."));
    cmdRestore = button("cmdRestore", tr("&Restore Built-in Palettes"));
    cmdClose = button("cmdClose", tr("Close"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdChangeColour);
    buttons->addWidget(cmdImport);
    buttons->addWidget(cmdExport);
    buttons->addWidget(cmdRestore);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tblPalettes);
    layout->addLayout(buttons);
    // Ties the window to the size its layout asks for, so the user can't resize it around the
    // fixed table.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The row and column of the signal are dropped because ChangeColour reads the current cell
    // itself.
    connect(tblPalettes, &QTableWidget::cellActivated, this, [this] { ChangeColour(); });
    connect(cmdChangeColour, &QPushButton::clicked, this, &PalettesWindow::ChangeColour);
    connect(cmdImport, &QPushButton::clicked, this, &PalettesWindow::Import);
    connect(cmdExport, &QPushButton::clicked, this, &PalettesWindow::Export);
    connect(cmdRestore, &QPushButton::clicked, this, &PalettesWindow::RestoreBuiltIn);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    job::AddUndoActions(*session_, *this);
    // The callback captures this window, so the registration must not outlive it; the destructor
    // ends it with the kept handle.
    observer_ = session_->Current().Observe([this](const job::Change& change) {
        if (change.Has(job::ChangeKind::Palettes)) {
            showTable();
        }
    });
    SetCurrent(1, 1);
    showTable();
    platform::WindowPlacement::Keep(this, QStringLiteral("Palettes"));
    platform::AddCloseKeys(*this);
    // A window of its own to a screen reader, not a part of one.
    platform::VisibleChildrenAccessible::UseFor(staticMetaObject, QAccessible::Window);
}

PalettesWindow::~PalettesWindow() {
    session_->Current().Forget(observer_);
}

// Returns a reference into the job, not a copy. Callers that want to edit copy it first.
const palette::PaletteTable& PalettesWindow::table() const {
    return session_->Current().Palettes();
}

// Writes all 240 cells again from the job's table, whichever of them changed, and brings the
// Restore button up to date.
void PalettesWindow::showTable() {
    const palette::PaletteTable& palettes = table();
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
            const RGBValue value = palettes(p, k);
            const QColor colour = colourOf(value);
            QTableWidgetItem* item = tblPalettes->item(p - 1, k - 1);
            const QString code = HexCode(value);
            item->setText(code);
            item->setBackground(colour);
            // The weights add up to 1, so the result stays within 0..255. Pure blue gives about 29
            // and gets white text, pure green about 150 and gets black.
            const double lightness =
                0.299 * colour.red() + 0.587 * colour.green() + 0.114 * colour.blue();
            item->setForeground(lightness < DarkCell ? Qt::white : Qt::black);
            // One sentence serves as tooltip and as the text for screen readers, which can't
            // convey the cell's position and colour by sight.
            const QString description = tr("Palette %1, colour %2: %3 (red %4, green %5, blue %6)")
                                            .arg(p)
                                            .arg(k)
                                            .arg(code)
                                            .arg(colour.red())
                                            .arg(colour.green())
                                            .arg(colour.blue());
            item->setToolTip(description);
            item->setData(Qt::AccessibleTextRole, description);
        }
    }
    // Restoring is offered only while the table differs from the built-in one, so it can't make a
    // step that changes nothing.
    cmdRestore->setEnabled(palettes != builtInTable());
}

// The widget reports -1 when no cell is current; that is raised to 0, so the answer is then
// palette 1. CurrentColour does the same for columns.
int PalettesWindow::CurrentPalette() const {
    return std::max(tblPalettes->currentRow(), 0) + 1;
}

int PalettesWindow::CurrentColour() const {
    return std::max(tblPalettes->currentColumn(), 0) + 1;
}

void PalettesWindow::SetCurrent(int palette, int colour) {
    tblPalettes->setCurrentCell(palette - 1, colour - 1);
}

void PalettesWindow::ChangeColour() {
    // The cell is read before the dialog opens, so the chosen colour goes to the cell named in the
    // dialog's title.
    const int p = CurrentPalette();
    const int k = CurrentColour();
    const QColor chosen = QColorDialog::getColor(colourOf(table()(p, k)), this,
                                                 tr("Palette %1, Colour %2").arg(p).arg(k));
    // A cancelled dialog returns an invalid colour, which leaves the palettes alone.
    if (chosen.isValid()) {
        SetColour(p, k, valueOf(chosen));
    }
}

bool PalettesWindow::SetColour(int palette, int colour, RGBValue value) {
    // Choosing the colour a cell already has counts as no change: the callback isn't called and
    // the result is false.
    if (table()(palette, colour) == value) {
        return false;
    }
    // Changes one entry in a copy and passes the whole table on. The job's own table is left to
    // the callback, whose answer becomes the result.
    palette::PaletteTable changed = table();
    changed(palette, colour) = value;
    return replace_(changed, tr("Change Colour"));
}

void PalettesWindow::Import() {
    // The palette of the current cell is offered first when the file holds only one palette. A
    // cancelled or refused import returns nothing, and the callback isn't called.
    if (const auto imported = ImportPalettes(this, table(), CurrentPalette())) {
        replace_(imported->table, imported->stepName);
    }
}

bool PalettesWindow::ImportFrom(const QString& path) {
    const auto imported = ImportPalettesFrom(this, table(), path, CurrentPalette());
    // True needs both a file that gave a table and a callback that returned true; without a table
    // the callback isn't reached.
    return imported.has_value() && replace_(imported->table, imported->stepName);
}

void PalettesWindow::Export() {
    ExportPalettes(this, table());
}

void PalettesWindow::RestoreBuiltIn() {
    // Goes through the same callback as the other edits, with the step's name, and replaces all
    // the palettes at once.
    replace_(builtInTable(), tr("Restore Built-in Palettes"));
}

} // namespace tessarine
