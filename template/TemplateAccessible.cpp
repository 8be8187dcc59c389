/*
 * Gives Qt's accessibility layer a tree of interfaces for a window that paints its labels itself.
 * The factory makes the window's interface, which hands out a chart table, a legend list and a
 * caption; table and list make their own children when first asked for one. Parts hold only a
 * window pointer and a position and read the labels anew at every question. Each part is
 * registered with Qt and its id noted in a per-window record, which the window's destroyed signal
 * uses to delete them all. InstallTemplateAccessibility has to run before Qt first asks for the
 * window's interface.
 */
#include "template/TemplateAccessible.h"

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QHash>
#include <QPointer>

#include "platform/SystemColors.h"
#include "platform/qt/QtColors.h"
#include "template/frmTemplate.h"

namespace tessarine::templates {

namespace {

using templates::LabelId;

// Turns a row and column into a cell position throughout, so it must match the row length the
// template builder lays out.
constexpr int Side = 32;
constexpr int CellsInChart = Side * Side;
constexpr int LegendEntries = 15;

// The interfaces made for one window, kept until the window is destroyed. Qt's
// accessibility cache owns every registered interface; the window's end removes them
// from it.
using PartIds = std::vector<QAccessible::Id>;

// Hands made over to Qt's cache, which deletes it later through the id noted here. An interface
// made without this call would have no id in the list and would outlive its window.
QAccessibleInterface* registered(const std::shared_ptr<PartIds>& ids, QAccessibleInterface* made) {
    ids->push_back(QAccessible::registerAccessibleInterface(made));
    return made;
}

// Chart cells are elements 1 to 1024, so the count must pass 1024, not just reach it. Cell labels
// are looked up for the table only once this holds.
bool chartBuilt(const frmTemplate& window) {
    return window.CellCount() > CellsInChart;
}

bool legendBuilt(const frmTemplate& window) {
    // The same test for legend elements 1 to 15; element 0 of that array is the caption.
    return window.ColorsCount() > LegendEntries;
}

// The colour number of a cell: its caption while the chart is numbered, otherwise the
// legend entry that has the cell's colour.
int colourNumber(const frmTemplate& window, int cell) {
    const TemplateLabel& shown = window.Label(LabelId::Cell(cell));
    bool numeric = false;
    // An empty caption, which the builder sets with numbers off, fails to convert and leads to the
    // colour search below.
    const int number = shown.caption.toInt(&numeric);
    if (numeric) {
        return number;
    }
    if (!legendBuilt(window)) {
        return 0;
    }
    // The lowest number wins where two entries share a colour: if 3 and 7 are equal, a cell of
    // colour 7 is reported as 3.
    for (int k = 1; k <= LegendEntries; ++k) {
        if (window.Label(LabelId::Colors(k)).backColor == shown.backColor) {
            return k;
        }
    }
    // 0 stands for no known number, since the legend's numbers start at 1.
    return 0;
}

QString colourDescription(const TemplateLabel& label) {
    // A system colour has no red, green and blue parts of its own in the label's value, so it gets
    // no description.
    if (platform::IsSystemColor(label.backColor)) {
        return {};
    }
    const QColor colour = platform::ToQColor(static_cast<RGBValue>(label.backColor));
    return QCoreApplication::translate("TemplateAccessible", "red %1, green %2, blue %3")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue());
}

// A part of the window: no object of its own, placed by the labels it stands for.
class WindowPart : public QAccessibleInterface {
public:
    explicit WindowPart(frmTemplate* window) : window_(window) {}

    // Turns false once the window is destroyed, as the pointer clears itself.
    [[nodiscard]] bool isValid() const override { return !window_.isNull(); }
    // With no object to be found by, a part is known to Qt only by its registered id, which is why
    // the ids are collected.
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override {
        return window_.isNull() ? nullptr : window_->windowHandle();
    }
    // Takes screen coordinates, as rect() gives them. Children are tried in order and made on the
    // way, so where rectangles overlap the lowest index answers. A part without children gives
    // null.
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* candidate = child(i);
            if (candidate != nullptr && candidate->rect().contains(x, y)) {
                return candidate;
            }
        }
        return nullptr;
    }
    void setText(QAccessible::Text, const QString&) override {}
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        state.invisible = window_.isNull() || !window_->isVisible();
        return state;
    }

protected:
    // The screen rectangle of a label of the window.
    [[nodiscard]] QRect onScreen(const TemplateLabel& label) const {
        // An empty rectangle contains no point, so a part whose window is gone is never hit.
        if (window_.isNull()) {
            return {};
        }
        const QRectF area(label.left, label.top, label.width, label.height);
        // Position and size are rounded separately: a label at left 10.4 with width 20.4 becomes
        // 10 and 20, ending at 30 although its true edge is at 30.8.
        return QRect(window_->mapToGlobal(area.topLeft().toPoint()), area.size().toSize());
    }
    [[nodiscard]] QAccessibleInterface* windowInterface() const {
        // Asks Qt for the window's interface each time instead of storing it, because the parts
        // can outlast one interface of the window and be used by the next.
        return window_.isNull() ? nullptr : QAccessible::queryAccessibleInterface(window_.data());
    }

    // Clears itself when the window is destroyed, so the parts must test it before reading a
    // label.
    QPointer<frmTemplate> window_;
};

class ChartTable;

// One square of the chart. It keeps its row and column from 0, and only ChartTable::child makes
// it, after checking that the chart is built.
class ChartCell final : public WindowPart, public QAccessibleTableCellInterface {
public:
    ChartCell(frmTemplate* window, const ChartTable* table, int row, int column)
        : WindowPart(window), table_(table), row_(row), column_(column) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast to the table cell base has to happen before the pointer becomes void*: the
        // second base lies at another address than the object's start.
        return type == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* parent() const override;
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Cell; }
    // The keyboard's cursor is on one cell, which has the focus while the window has it.
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state = WindowPart::state();
        state.focusable = true;
        // CursorCell counts from 0 while labels count from 1: row 2, column 5 is cursor position
        // 69 but label 70.
        state.focused = !window_.isNull() && window_->hasFocus() &&
                        window_->CursorCell() == Side * row_ + column_;
        return state;
    }
    [[nodiscard]] QString text(QAccessible::Text t) const override {
        if (window_.isNull()) {
            return {};
        }
        const TemplateLabel& shown = window_->Label(LabelId::Cell(index()));
        if (t == QAccessible::Name) {
            // Rows and columns are spoken from 1, so the cell at row 0, column 2 with number 7
            // reads "row 1, column 3: colour 7".
            return QCoreApplication::translate("TemplateAccessible", "row %1, column %2: colour %3")
                .arg(row_ + 1)
                .arg(column_ + 1)
                .arg(colourNumber(*window_, index()));
        }
        if (t == QAccessible::Description) {
            return colourDescription(shown);
        }
        return {};
    }
    [[nodiscard]] QRect rect() const override {
        return window_.isNull() ? QRect() : onScreen(window_->Label(LabelId::Cell(index())));
    }

    [[nodiscard]] bool isSelected() const override { return false; }
    [[nodiscard]] QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    [[nodiscard]] QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    [[nodiscard]] int columnIndex() const override { return column_; }
    [[nodiscard]] int rowIndex() const override { return row_; }
    [[nodiscard]] int columnExtent() const override { return 1; }
    [[nodiscard]] int rowExtent() const override { return 1; }
    [[nodiscard]] QAccessibleInterface* table() const override;

private:
    // The cell label of row r, column c (from 0) is element 32 r + c + 1.
    [[nodiscard]] int index() const { return Side * row_ + column_ + 1; }

    // Not owned. The table's id is noted before those of its cells, so the table is deleted first;
    // a cell's destructor must therefore not follow this pointer.
    const ChartTable* table_;
    int row_;
    int column_;
};

// The chart as a table whose 1024 slots start null and are filled by child(). A cell once made is
// returned again for the same index, so its id stays the same for the screen reader.
class ChartTable final : public WindowPart, public QAccessibleTableInterface {
public:
    ChartTable(frmTemplate* window, std::shared_ptr<PartIds> ids)
        : WindowPart(window), ids_(std::move(ids)), cells_(CellsInChart, nullptr) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this)
                                                   : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* parent() const override { return windowInterface(); }
    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        // A reference to the slot, so that the assignment below stores the new cell for later
        // calls. The vector keeps its length, which keeps the reference good.
        QAccessibleInterface*& cell = cells_[static_cast<std::size_t>(index)];
        if (cell == nullptr) {
            // Cells run row by row: index 70 is row 70 / 32 = 2, column 70 % 32 = 6.
            cell =
                registered(ids_, new ChartCell(window_.data(), this, index / Side, index % Side));
        }
        return cell;
    }
    [[nodiscard]] int childCount() const override { return rowCount() * columnCount(); }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        // Searches only the cells already made and makes none.
        for (std::size_t i = 0; i < cells_.size(); ++i) {
            if (cells_[i] == child) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Table; }
    [[nodiscard]] QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return QCoreApplication::translate("TemplateAccessible", "Chart");
        }
        return {};
    }
    [[nodiscard]] QRect rect() const override {
        if (window_.isNull() || !chartBuilt(*window_)) {
            return {};
        }
        // The first and last cells are opposite corners, so their union also takes in the wider
        // middle gaps of a chart split into quarters.
        return onScreen(window_->Label(LabelId::Cell(1)))
            .united(onScreen(window_->Label(LabelId::Cell(CellsInChart))));
    }

    [[nodiscard]] QAccessibleInterface* caption() const override {
        // The caption is a sibling, reached through the window's interface.
        QAccessibleInterface* parentPart = parent();
        return parentPart != nullptr ? parentPart->child(TemplateAccessible::Caption) : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* summary() const override { return nullptr; }
    [[nodiscard]] QAccessibleInterface* cellAt(int row, int column) const override {
        // Both limits are needed before the index is worked out: row 0, column 32 would otherwise
        // give index 32, which is row 1, column 0.
        if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) {
            return nullptr;
        }
        return child(row * Side + column);
    }
    [[nodiscard]] int selectedCellCount() const override { return 0; }
    [[nodiscard]] QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    [[nodiscard]] QString columnDescription(int column) const override {
        return QCoreApplication::translate("TemplateAccessible", "column %1").arg(column + 1);
    }
    [[nodiscard]] QString rowDescription(int row) const override {
        return QCoreApplication::translate("TemplateAccessible", "row %1").arg(row + 1);
    }
    [[nodiscard]] int selectedColumnCount() const override { return 0; }
    [[nodiscard]] int selectedRowCount() const override { return 0; }
    [[nodiscard]] int columnCount() const override {
        // 0 until the chart is built, which also makes childCount() 0 and keeps child() and
        // cellAt() from making cells without labels.
        return !window_.isNull() && chartBuilt(*window_) ? Side : 0;
    }
    [[nodiscard]] int rowCount() const override { return columnCount(); }
    [[nodiscard]] QList<int> selectedColumns() const override { return {}; }
    [[nodiscard]] QList<int> selectedRows() const override { return {}; }
    [[nodiscard]] bool isColumnSelected(int) const override { return false; }
    [[nodiscard]] bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Nothing to update: the cells store no colours or captions, only their place.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    // Shared with the window's record, so cells made later add their ids to the list that is
    // worked through when the window goes.
    std::shared_ptr<PartIds> ids_;
    mutable std::vector<QAccessibleInterface*> cells_;
};

QAccessibleInterface* ChartCell::parent() const {
    // The cell holds its table as const because child() is const, while Qt's interface wants a
    // plain pointer. Defined after ChartTable, since the conversion to its base needs the complete
    // class.
    return const_cast<ChartTable*>(table_);
}

QAccessibleInterface* ChartCell::table() const {
    return parent();
}

// One legend colour. Its number, 1 to 15, is both the colour number spoken and the index of its
// label.
class LegendEntry final : public WindowPart {
public:
    LegendEntry(frmTemplate* window, QAccessibleInterface* list, int number)
        : WindowPart(window), list_(list), number_(number) {}

    [[nodiscard]] QAccessibleInterface* parent() const override { return list_; }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::ListItem; }
    [[nodiscard]] QString text(QAccessible::Text t) const override {
        if (window_.isNull()) {
            return {};
        }
        if (t == QAccessible::Name) {
            return QCoreApplication::translate("TemplateAccessible", "colour %1").arg(number_);
        }
        if (t == QAccessible::Description) {
            return colourDescription(window_->Label(LabelId::Colors(number_)));
        }
        return {};
    }
    [[nodiscard]] QRect rect() const override {
        return window_.isNull() ? QRect() : onScreen(window_->Label(LabelId::Colors(number_)));
    }

private:
    QAccessibleInterface* list_;
    int number_;
};

// The legend as a list, with its entries made and kept in the same way as the table's cells.
class LegendList final : public WindowPart {
public:
    LegendList(frmTemplate* window, std::shared_ptr<PartIds> ids)
        : WindowPart(window), ids_(std::move(ids)), entries_(LegendEntries, nullptr) {}

    [[nodiscard]] QAccessibleInterface* parent() const override { return windowInterface(); }
    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        QAccessibleInterface*& entry = entries_[static_cast<std::size_t>(index)];
        if (entry == nullptr) {
            // Child indices start at 0 but colour numbers at 1, so index 0 becomes entry 1;
            // passing the index unchanged would show the caption's label as the first colour.
            entry = registered(
                ids_, new LegendEntry(window_.data(), const_cast<LegendList*>(this), index + 1));
        }
        return entry;
    }
    [[nodiscard]] int childCount() const override {
        return !window_.isNull() && legendBuilt(*window_) ? LegendEntries : 0;
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i] == child) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::List; }
    [[nodiscard]] QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return QCoreApplication::translate("TemplateAccessible", "Legend");
        }
        return {};
    }
    [[nodiscard]] QRect rect() const override {
        if (window_.isNull() || !legendBuilt(*window_)) {
            return {};
        }
        return onScreen(window_->Label(LabelId::Colors(1)))
            .united(onScreen(window_->Label(LabelId::Colors(LegendEntries))));
    }

private:
    std::shared_ptr<PartIds> ids_;
    mutable std::vector<QAccessibleInterface*> entries_;
};

// The caption is element 0 of the legend's label array. It is read without a legendBuilt test, so
// that element must exist from the window's start; the builder sets it but does not create it.
class CaptionText final : public WindowPart {
public:
    using WindowPart::WindowPart;

    [[nodiscard]] QAccessibleInterface* parent() const override { return windowInterface(); }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::StaticText; }
    [[nodiscard]] QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && !window_.isNull()) {
            return window_->Label(LabelId::Colors(0)).caption;
        }
        return {};
    }
    [[nodiscard]] QRect rect() const override {
        return window_.isNull() ? QRect() : onScreen(window_->Label(LabelId::Colors(0)));
    }
};

// Qt takes ownership of the interface returned; null tells it that this factory has no answer for
// the object.
QAccessibleInterface* templateFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(frmTemplate::staticMetaObject.className())) {
        if (auto* window = qobject_cast<frmTemplate*>(object)) {
            return new TemplateAccessible(window);
        }
    }
    return nullptr;
}

// The parts of each window, made on first use, by window.
struct WindowParts {
    std::shared_ptr<PartIds> ids = std::make_shared<PartIds>();
    // Indexed by Part; null means not made yet.
    QAccessibleInterface* parts[TemplateAccessible::PartCount] = {};
};

// Keyed by the window's address, which is only compared. There is no lock, so it belongs to the
// GUI thread.
QHash<const QObject*, WindowParts>& partsByWindow() {
    static QHash<const QObject*, WindowParts> table;
    return table;
}

} // namespace

TemplateAccessible::TemplateAccessible(frmTemplate* window)
    : QAccessibleWidget(window, QAccessible::Window) {
    // The parts outlive this interface only until the window itself goes; then every
    // interface made for it leaves Qt's cache.
    if (!partsByWindow().contains(window)) {
        partsByWindow().insert(window, WindowParts{});
        // Connected once per record: a later interface for the same window finds the record and
        // reuses its parts.
        QObject::connect(window, &QObject::destroyed, [window] {
            // The pointer serves only as a key here, as the window is already being destroyed.
            // Taking the record out first means a new window at the same address starts with none,
            // and the local copy keeps the id list alive through the loop.
            const WindowParts parts = partsByWindow().take(window);
            for (const QAccessible::Id id : *parts.ids) {
                QAccessible::deleteAccessibleInterface(id);
            }
        });
    }
}

// Gives the same interface at every call, made on the first, and never null. The argument must be
// below PartCount, because it indexes an array of that length.
QAccessibleInterface* TemplateAccessible::part(Part which) const {
    auto* window = static_cast<frmTemplate*>(widget());
    WindowParts& parts = partsByWindow()[window];
    QAccessibleInterface*& made = parts.parts[which];
    if (made == nullptr) {
        switch (which) {
        case Chart:
            made = registered(parts.ids, new ChartTable(window, parts.ids));
            break;
        case Legend:
            made = registered(parts.ids, new LegendList(window, parts.ids));
            break;
        case Caption:
        case PartCount:
            made = registered(parts.ids, new CaptionText(window));
            break;
        }
    }
    return made;
}

int TemplateAccessible::childCount() const {
    // All three parts are there even before the labels are built; chart and legend then simply
    // have no children.
    return PartCount;
}

QAccessibleInterface* TemplateAccessible::focusChild() const {
    const auto* window = static_cast<frmTemplate*>(widget());
    if (!window->hasFocus() || !chartBuilt(*window)) {
        return nullptr;
    }
    // Cursor position 69 becomes row 2, column 5. A position outside the chart, such as -1, gives
    // column -1, for which cellAt returns null.
    return part(Chart)->tableInterface()->cellAt(window->CursorCell() / Side,
                                                 window->CursorCell() % Side);
}

QAccessibleInterface* TemplateAccessible::child(int index) const {
    if (index < 0 || index >= PartCount) {
        return nullptr;
    }
    return part(static_cast<Part>(index));
}

int TemplateAccessible::indexOfChild(const QAccessibleInterface* child) const {
    for (int i = 0; i < PartCount; ++i) {
        // Makes any part not made yet, so the comparison is never with an empty slot.
        if (part(static_cast<Part>(i)) == child) {
            return i;
        }
    }
    return -1;
}

QAccessibleInterface* TemplateAccessible::childAt(int x, int y) const {
    for (int i = 0; i < PartCount; ++i) {
        QAccessibleInterface* candidate = part(static_cast<Part>(i));
        if (candidate->rect().contains(x, y)) {
            QAccessibleInterface* inner = candidate->childAt(x, y);
            // Goes one level down to a cell or legend entry; a point in a gap between cells
            // belongs to the chart itself.
            return inner != nullptr ? inner : candidate;
        }
    }
    return nullptr;
}

void InstallTemplateAccessibility() {
    // A local static is initialised once only, so later calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(templateFactory);
        return true;
    }();
    (void)installed;
}

} // namespace tessarine::templates
