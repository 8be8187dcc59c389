#pragma once

#include <bitset>
#include <functional>
#include <optional>
#include <utility>

#include <QObject>
#include <QPointer>
#include <QString>

#include "chart/ChartDocument.h"
#include "chart/qt/ChartPainter.h"

class QAction;
class QMenu;
class QPrintPreviewDialog;
class QWidget;

namespace tessarine::chart {
class CopyPlanWindow;
}

namespace tessarine::templates {

// What the "Design View" offers beside its chart: saving it as PNG, SVG or PDF, printing,
// a print preview, copying it as a picture and the copy plan, from a right-click menu and
// by shortcuts. It works on the chart document that the main window hands over with each
// build; the window's own look and its clicks are none of its business.
class TemplateCommands final : public QObject {
    Q_OBJECT

public:
    explicit TemplateCommands(QWidget& window);
    ~TemplateCommands() override;

    // The chart the window shows now; until the first, every command is disabled.
    void SetDocument(chart::ChartDocument document);
    [[nodiscard]] const chart::ChartDocument* Document() const;
    // Numbers, or symbols when "Symbols Instead of Numbers" is ticked.
    [[nodiscard]] chart::CellMarks Marks() const;
    // What a saved file marks its cells with: Marks(), with the commonest colour left blank
    // when the save dialog's "Leave the commonest colour blank" was ticked with symbols.
    [[nodiscard]] chart::CellMarks SaveMarks() const;
    // The save dialog's choice, kept from one save to the next.
    [[nodiscard]] bool CommonestBlank() const { return commonestBlank_; }
    void SetCommonestBlank(bool blank) { commonestBlank_ = blank; }

    // The right-click menu; its actions are on the window too, for their shortcuts.
    [[nodiscard]] QMenu* Menu() const { return menu_; }
    [[nodiscard]] QAction* SaveAction() const { return save_; }
    [[nodiscard]] QAction* PrintAction() const { return print_; }
    [[nodiscard]] QAction* PreviewAction() const { return preview_; }
    [[nodiscard]] QAction* CopyAction() const { return copy_; }
    [[nodiscard]] QAction* PlanAction() const { return plan_; }
    [[nodiscard]] QAction* SymbolsAction() const { return symbols_; }
    // "Edit Chart..." (Ctrl+E): opens the chart's editor through `open`, which gets the
    // chart's palette. The window that opened the chart sets it; until then the menu has no
    // such item.
    void SetEditChart(std::function<void(int palette)> open);
    [[nodiscard]] QAction* EditAction() const { return edit_; }
    // "Copy Mode..." (Ctrl+M) on the menu and in the Copy Plan window, opening Copy Mode on
    // the chart's palette; as with the editor, the window that opened the chart sets it.
    void SetCopyMode(std::function<void(int palette)> open);
    [[nodiscard]] QAction* CopyModeAction() const { return copyMode_; }
    // The cells marked as copied in the job, for "Mark Copied Cells"; the window that
    // follows the job sets it, and without it the item stays off.
    void SetCopiedCells(std::function<std::bitset<chart::GridCells>()> copied);
    [[nodiscard]] QAction* MarkCopiedAction() const { return markCopied_; }
    // The document as saving, printing and copying write it: with the copied cells when
    // "Mark Copied Cells" is ticked.
    [[nodiscard]] chart::ChartDocument Outgoing() const;
    // Called with the Copy Plan window when it is made, so that its ticks can be joined to
    // the job's progress.
    std::function<void(chart::CopyPlanWindow& window)> on_copy_plan;

    // Asks for a file name (Qt's own dialog) and saves the chart there.
    void SaveChartAs();
    // Saves under `typed`, in the format its extension names or else that of the chosen
    // filter; tells the user when it fails. Returns whether the file was written.
    bool SaveChartTo(const QString& typed, const QString& selectedFilter = QString());
    void PrintChart();
    // Opens the print preview beside the window; it stays until closed.
    void PreviewChart();
    // Puts the chart's page on the clipboard as a picture.
    void CopyChart();
    // Opens the Copy Plan window, or brings it forward.
    void ShowCopyPlan();

    // The open Copy Plan window and print preview, or nullptr.
    [[nodiscard]] chart::CopyPlanWindow* CopyPlan() const;
    [[nodiscard]] QPrintPreviewDialog* Preview() const;

    // Where messages for the user go, as a title and a sentence: a warning box over the
    // window unless something else listens.
    std::function<void(const QString& title, const QString& text)> on_message;

    // The save dialog's filters, PDF first.
    static QStringList SaveFilters();
    // The name the save dialog offers: the picture's name without its extension and the
    // palette, "photo-p07", as tessarine-chart names its chart files.
    static QString SuggestedName(const chart::ChartDocument& document);
    // The file a typed name means, with its format: a known extension (.png, .svg, .pdf, in
    // any case) decides; otherwise the chosen filter does and its extension is added.
    static std::pair<QString, chart::ChartFormat> ResolveSaveName(const QString& typed,
                                                                  const QString& selectedFilter);

private:
    void tell(const QString& title, const QString& text);
    void updateEnabled();

    QWidget& window_;
    std::optional<chart::ChartDocument> document_;
    QMenu* menu_ = nullptr;
    QAction* save_ = nullptr;
    QAction* print_ = nullptr;
    QAction* preview_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* plan_ = nullptr;
    QAction* symbols_ = nullptr;
    QAction* edit_ = nullptr;
    std::function<void(int palette)> openEditor_;
    std::function<void()> copyPlanOpener();
    QAction* copyMode_ = nullptr;
    QAction* markCopied_ = nullptr;
    std::function<std::bitset<chart::GridCells>()> copied_;
    std::function<void(int palette)> openCopyMode_;
    QPointer<chart::CopyPlanWindow> copyPlan_;
    QPointer<QPrintPreviewDialog> previewDialog_;
    QString lastFolder_;
    bool commonestBlank_ = false;
};

} // namespace tessarine::templates

namespace tessarine {
using templates::TemplateCommands;
} // namespace tessarine
