#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include <QWidget>

#include "palette/Mapping.h"
#include "palette/Mappings.h"
#include "palette/PaletteTable.h"
#include "palette/Score.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTableWidget;

namespace tessarine::job {
class JobSession;
}

namespace tessarine {

// "Compare Palettes": the source picture maps onto the sixteen palettes by a chosen mapping
// and measure, and the sixteen results stand side by side at four times their size, best
// score first, each with its score, mean CIEDE2000, colour switches and isolated cells.
// Above them, in plain words, the two palettes the main window's sentence would name for
// the mapping (closest in RGB numbers) beside the first two by score (closest to the eye);
// the words of the trade are in the tooltips. A
// table gives the best palette and score of every mapping and measure, so the two lists can
// be weighed against each other; a click on a cell of it chooses that mapping. "Tidy"
// shows every result tidied within the budget beside it, each palette's figures before and
// after. "Use This Mapping" hands the shown mapping (tidied, when tidy is on) to the window
// that opened this one.
//
// The window owns no picture or palette: it reads the job's source picture each time it maps,
// and the job's palettes, and shares the job with the window that opened it.
class CompareWindow final : public QWidget {
    Q_OBJECT

public:
    using MappingUser =
        std::function<void(const palette::MappingRequest&, const palette::MappingResult&)>;

    CompareWindow(std::shared_ptr<job::JobSession> session, MappingUser useMapping,
                  QWidget* parent = nullptr);
    ~CompareWindow() override;

    // Reads the source again and maps it by every mapping and measure, with the strength and
    // seed shown; then shows the chosen one.
    void Refresh();

    // The mapping the window shows and its results.
    [[nodiscard]] palette::MappingRequest Request() const;
    [[nodiscard]] const palette::MappingResult& Result() const;
    [[nodiscard]] const std::array<palette::PaletteScore, palette::PaletteCount>& Scores() const;
    // Palette numbers in the order shown, best score first.
    [[nodiscard]] const std::array<int, palette::PaletteCount>& Order() const;
    // The figures of the shown mapping's palette 1..16 as mapped, whether or not tidy is on.
    [[nodiscard]] const palette::PaletteScore& UntidiedScore(int palette) const;
    // Cells of palette 1..16 that tidying changed; 0 when tidy is off.
    [[nodiscard]] int TidiedCells(int palette) const;
    // Chooses the mapping and measure, as the two lists do.
    void Choose(palette::Method method, palette::Metric metric);
    // Shows the given mapping, with its strength and seed, as if chosen in the lists: the
    // window opens on the mapping the main window uses.
    void ShowMapping(const palette::MappingRequest& request);
    // "Use This Mapping".
    void UseShownMapping();

    // As large as the whole content, which scrolls where the window is smaller.
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int jobObserver_ = 0;
    bool refreshPending_ = false;
    struct Scored {
        palette::MappingResult result;
        std::array<palette::PaletteScore, palette::PaletteCount> scores{};
        std::array<int, palette::PaletteCount> order{};
    };
    struct Mapped : Scored {
        // The same tidied within the budget, and the cells tidying changed per palette.
        Scored tidied;
        std::array<int, palette::PaletteCount> tidiedCells{};
    };
    using Key = std::pair<palette::Method, palette::Metric>;

    void createControls();
    // Sizes the window to its content, but never beyond the screen it is shown on.
    void fitToScreen();
    [[nodiscard]] palette::MappingRequest requestFor(palette::Method method,
                                                     palette::Metric metric) const;
    void mapOne(palette::Method method, palette::Metric metric);
    void mapInto(Mapped& mapped, const palette::MappingRequest& request) const;
    void tidyInto(Mapped& mapped) const;
    // Tidies every mapping again after the budget changed.
    void retidy();
    // Maps again the methods that take the strength (or the seed) after it changed.
    void remapMethods(std::initializer_list<palette::Method> methods);
    void showBestTable();
    void showChosen();
    [[nodiscard]] const Mapped& shown() const;
    [[nodiscard]] const Scored& shownScored() const;

    // The job's palettes, read anew wherever they are needed, as the main window reads them.
    [[nodiscard]] const palette::PaletteTable& palettes() const;

    std::shared_ptr<job::JobSession> session_;
    MappingUser useMapping_;
    palette::SourcePixels source_{};
    std::map<Key, Mapped> mapped_;

    // The controls, known to tests and to assistive tools by their object names: cmbMapping,
    // cmbMeasure, spnStrength, spnSeed, chkTidy, spnTidyBudget, lblRankings, tblBest,
    // cmdUseMapping, cmdRefresh.
    QComboBox* mappingList_ = nullptr;
    QComboBox* measureList_ = nullptr;
    QSpinBox* strengthBox_ = nullptr;
    QSpinBox* seedBox_ = nullptr;
    QCheckBox* tidyBox_ = nullptr;
    QDoubleSpinBox* tidyBudgetBox_ = nullptr;
    QPushButton* useButton_ = nullptr;
    QTableWidget* bestTable_ = nullptr;
    // The two rankings in plain words: the sentence's, by RGB numbers, and the score's.
    QLabel* rankings_ = nullptr;
    QScrollArea* scroller_ = nullptr;
    bool sized_ = false;
    QLabel* sourceImage_ = nullptr;
    std::array<QLabel*, palette::PaletteCount> tileImages_{};
    std::array<QLabel*, palette::PaletteCount> tileTexts_{};
};

} // namespace tessarine
