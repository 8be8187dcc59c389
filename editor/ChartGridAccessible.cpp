/*
 * Presents a chart grid to Qt's accessibility layer as a table whose cells are made only when
 * asked for. The installed factory builds the table object for a view, and the table creates a
 * cell object on the first request for its index and keeps the id Qt gives it. Cells hold no chart
 * data: they ask the view for number, colour and position at each question. Qt's rows and columns
 * count from 0 here and the view's from 1, so cell objects convert on the way.
 */
#include "editor/ChartGridAccessible.h"

#include <QCoreApplication>
#include <QPointer>

#include "chart/ChartDocument.h"
#include "editor/ChartGridView.h"
#include "platform/qt/QtColors.h"

namespace tessarine::editor {

namespace {

constexpr int Side = chart::GridSide;

QString translated(const char* text) {
    return QCoreApplication::translate("ChartGridAccessible", text);
}

// One cell of the table, holding just a guarded pointer to the view and its zero-based place. The
// pointer turns null when the view is destroyed, so methods that use it test it first and a cell
// that outlives its view answers with empty values.
class GridCell final : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    GridCell(ChartGridView* view, int row, int column) : view_(view), row_(row), column_(column) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }
    [[nodiscard]] bool isValid() const override { return !view_.isNull(); }
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override {
        return view_.isNull() ? nullptr : view_->window()->windowHandle();
    }
    [[nodiscard]] QAccessibleInterface* parent() const override {
        return view_.isNull() ? nullptr : QAccessible::queryAccessibleInterface(view_.data());
    }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Cell; }
    void setText(QAccessible::Text, const QString&) override {}
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state;
        state.focusable = true;
        if (!view_.isNull()) {
            // The cursor cell counts as focused only while the view has the keyboard focus, so a
            // grid without it reports no focused cell.
            state.focused = view_->hasFocus() && view_->CursorCell() == cell();
            state.invisible = !view_->isVisible();
        }
        return state;
    }
    [[nodiscard]] QString text(QAccessible::Text t) const override {
        if (view_.isNull()) {
            return {};
        }
        // Read from the view at this moment, so an edited cell needs no notice to this object.
        const int number = view_->NumberAt(cell());
        if (t == QAccessible::Name) {
            return translated("row %1, column %2: colour %3")
                .arg(row_ + 1)
                .arg(column_ + 1)
                .arg(number);
        }
        if (t == QAccessible::Description) {
            const QColor colour = platform::ToQColor(view_->ColorOf(number));
            return translated("red %1, green %2, blue %3")
                .arg(colour.red())
                .arg(colour.green())
                .arg(colour.blue());
        }
        return {};
    }
    [[nodiscard]] QRect rect() const override {
        if (view_.isNull()) {
            return {};
        }
        // Accessibility wants screen coordinates, while CellRect gives them relative to the
        // widget; only the corner needs mapping, as the size stays the same.
        const QRect area = view_->CellRect(cell());
        return {view_->mapToGlobal(area.topLeft()), area.size()};
    }

    [[nodiscard]] bool isSelected() const override { return false; }
    [[nodiscard]] QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    [[nodiscard]] QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    [[nodiscard]] int columnIndex() const override { return column_; }
    [[nodiscard]] int rowIndex() const override { return row_; }
    [[nodiscard]] int columnExtent() const override { return 1; }
    [[nodiscard]] int rowExtent() const override { return 1; }
    [[nodiscard]] QAccessibleInterface* table() const override { return parent(); }

private:
    // The view's cell for this place: row 0, column 5 here is row 1, column 6 there.
    [[nodiscard]] Cell cell() const { return {row_ + 1, column_ + 1}; }

    QPointer<ChartGridView> view_;
    int row_;
    int column_;
};

// Qt offers each factory a class name and an object. A null answer means "not mine" and leaves the
// object to other factories, so other widgets keep their usual accessibility.
QAccessibleInterface* gridFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(ChartGridView::staticMetaObject.className())) {
        if (auto* view = qobject_cast<ChartGridView*>(object)) {
            return new ChartGridAccessible(view);
        }
    }
    return nullptr;
}

} // namespace

// An id of 0 marks a cell that has not been made yet.
ChartGridAccessible::ChartGridAccessible(ChartGridView* view)
    : QAccessibleWidget(view, QAccessible::Table), cells_(chart::GridCells, 0) {}

ChartGridAccessible::~ChartGridAccessible() {
    // The cells live in Qt's cache; they go with the table.
    for (const QAccessible::Id id : cells_) {
        if (id != 0) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }
}

ChartGridView* ChartGridAccessible::View() const {
    return static_cast<ChartGridView*>(widget());
}

void* ChartGridAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface) {
        return static_cast<QAccessibleTableInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

// The full count, whether or not the cell objects exist yet.
int ChartGridAccessible::childCount() const {
    return chart::GridCells;
}

// Makes the cell on its first request and registers it, which hands ownership to Qt's cache; later
// requests find the same object through its id. Index 70 gives row 70 / 32 = 2 and column 70 % 32
// = 6, both from 0.
QAccessibleInterface* ChartGridAccessible::child(int index) const {
    if (index < 0 || index >= chart::GridCells) {
        return nullptr;
    }
    QAccessible::Id& id = cells_[static_cast<std::size_t>(index)];
    if (id == 0) {
        id = QAccessible::registerAccessibleInterface(
            new GridCell(View(), index / Side, index % Side));
    }
    return QAccessible::accessibleInterface(id);
}

// The reverse of child(): row 2, column 6 gives 2 * 32 + 6 = 70. The parent test turns away cells
// of another grid, which would otherwise yield a plausible index. The const_cast is there because
// tableCellInterface() is not a const method.
int ChartGridAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* cell =
        child != nullptr ? const_cast<QAccessibleInterface*>(child)->tableCellInterface() : nullptr;
    if (cell == nullptr || child->parent() != this) {
        return -1;
    }
    return cell->rowIndex() * Side + cell->columnIndex();
}

// The point is in screen coordinates; one over the headings or the margin falls outside the grid
// and gives null.
QAccessibleInterface* ChartGridAccessible::childAt(int x, int y) const {
    const Cell cell = View()->CellAt(View()->mapFromGlobal(QPoint(x, y)));
    return cell.Inside() ? child(cell.Index()) : nullptr;
}

QAccessibleInterface* ChartGridAccessible::cellAt(int row, int column) const {
    if (row < 0 || column < 0 || row >= Side || column >= Side) {
        return nullptr;
    }
    return child(row * Side + column);
}

// Counts from 1, to match the headings drawn on the grid and the cell names.
QString ChartGridAccessible::columnDescription(int column) const {
    return translated("column %1").arg(column + 1);
}

QString ChartGridAccessible::rowDescription(int row) const {
    return translated("row %1").arg(row + 1);
}

int ChartGridAccessible::columnCount() const {
    return Side;
}

int ChartGridAccessible::rowCount() const {
    return Side;
}

// The static's initialiser runs once per process, so repeated calls do not register the factory
// again.
void InstallChartGridAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(gridFactory);
        return true;
    }();
    (void)installed;
}

} // namespace tessarine::editor
