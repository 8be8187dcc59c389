#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "chart/ChartDocument.h"
#include "chart/Mosaic.h"
#include "job/MosaicRecord.h"
#include "palette/Mapping.h"
#include "palette/Mappings.h"
#include "palette/PaletteTable.h"
#include "picture/Adjustments.h"
#include "picture/Resample.h"

namespace tessarine::job {

struct JobState;

inline constexpr int CellCount = chart::GridCells;

// How the 32 x 32 source was made from its original picture. A picture taken as it loads
// (unscaled, its top-left 32 x 32) has no fit.
struct FitRecord {
    picture::FitMode mode = picture::FitMode::Fill;
    // The square taken for Fill, in the whole original picture's pixels (edges may lie
    // inside pixels); unused by the other modes.
    double squareLeft = 0;
    double squareTop = 0;
    double squareSide = 0;

    bool operator==(const FitRecord&) const = default;
};

// The picture the mappings read, and what redoing its fit needs.
struct SourcePicture {
    palette::SourcePixels pixels{};
    // The original picture's file, as the user named it, in the bytes of its name (UTF-8
    // where the name is); empty for the built-in picture.
    std::string originalPath;
    int originalWidth = palette::PictureSide;
    int originalHeight = palette::PictureSide;
    std::optional<FitRecord> fit;
    // The brightness, contrast, saturation and gamma the fit gave it; neutral for a picture
    // taken as it loads.
    picture::Adjustments adjustments;

    // The file name without its folders, empty for the built-in picture.
    [[nodiscard]] std::string FileName() const;
    bool operator==(const SourcePicture&) const = default;
};

// One run of a mapping over all sixteen palettes, as it came out, before any edit.
struct MappingRecord {
    palette::MappingRequest request;
    // "Closest Color", "Semi-Random (Speckly)", "Floyd-Steinberg 80%, CIEDE2000", ...
    std::string name;
    palette::MappingResult result;
    // The 32 x 32 pixels the mapping read, which a chart's colour difference is measured
    // against.
    palette::SourcePixels source{};
    // The file name of the picture the mapping read, empty for the built-in one. Charts
    // name it even after another picture has been loaded.
    std::string pictureName;
};

// The texts of the six settings boxes and the two options, as typed.
struct ChartSettings {
    std::string cellSide = "12";
    std::string cellFontSize = "7";
    std::string cellBetween = "2";
    std::string red = "30";
    std::string green = "30";
    std::string blue = "30";
    bool numbers = true;
    bool quarters = false;

    bool operator==(const ChartSettings&) const = default;
};

// Which cells of each palette's chart the user has marked as copied, cell index
// (row - 1) * 32 + (column - 1).
using DoneCells = std::bitset<CellCount>;

// One cell's colour number before and after a change.
struct CellChange {
    int cell = 0;
    std::int16_t before = 0;
    std::int16_t after = 0;

    bool operator==(const CellChange&) const = default;
};

// What a notification says has changed. Several kinds may come together.
enum class ChangeKind : unsigned {
    Source = 1U << 0U,
    Palettes = 1U << 1U,
    // A whole new mapping (or none): every chart, the errors and the recommendation.
    Mapping = 1U << 2U,
    // Cells of one palette's chart were edited; `palette` and `cells` say which.
    Cells = 1U << 3U,
    Settings = 1U << 4U,
    Progress = 1U << 5U,
    // The mosaic was made, changed or taken away.
    Mosaic = 1U << 6U,
};

struct Change {
    unsigned kinds = 0;
    int palette = 0;
    std::vector<int> cells;

    [[nodiscard]] bool Has(ChangeKind kind) const {
        return (kinds & static_cast<unsigned>(kind)) != 0;
    }
};

// The current job: everything the windows show and the files hold. It is plain data with
// observers; windows read it, and change it only through commands (JobCommands.h), so that
// every change can be undone and reaches every window through one notification.
class Job {
public:
    using Observer = std::function<void(const Change&)>;

    Job();

    [[nodiscard]] const SourcePicture& Source() const { return source_; }
    [[nodiscard]] const palette::PaletteTable& Palettes() const { return palettes_; }
    [[nodiscard]] const ChartSettings& Settings() const { return settings_; }
    // The last mapping as it came out; empty before the first.
    [[nodiscard]] const std::optional<MappingRecord>& Mapping() const { return mapping_; }
    // The charts: every palette's colour numbers as the mapping made them, with the edits
    // applied. Empty before the first mapping.
    [[nodiscard]] const std::optional<palette::ColorChoiceTable>& Charts() const { return charts_; }
    // The mapping's errors; empty before the first mapping.
    [[nodiscard]] const std::optional<palette::PaletteErrorList>& Errors() const { return errors_; }
    // The last mapping's name; empty before the first.
    [[nodiscard]] const std::string& MappingName() const { return mappingName_; }
    // A counter that grows with every new mapping (and its undo), so that a window can tell
    // whether what it shows still comes from the current one.
    [[nodiscard]] std::uint64_t MappingGeneration() const { return mappingGeneration_; }

    // The chart document of palette 1..16 as it stands, built once per change. Requires a
    // mapping.
    [[nodiscard]] const chart::ChartDocument& Chart(int palette) const;
    // The cells of palette 1..16 whose numbers differ from the mapping's.
    [[nodiscard]] std::vector<CellChange> Edits(int palette) const;
    [[nodiscard]] bool HasEdits(int palette) const;
    // Palettes 1..16 that have edits, in order.
    [[nodiscard]] std::vector<int> EditedPalettes() const;

    // The mosaic made of the picture; empty until one is made.
    [[nodiscard]] const std::optional<MosaicRecord>& Mosaic() const { return mosaic_; }
    // Its tiles, mapped and with their palettes chosen, made once per change. Requires a
    // mosaic.
    [[nodiscard]] const chart::Mosaic& MosaicTiles() const;

    [[nodiscard]] const DoneCells& Done(int palette) const {
        return done_[static_cast<std::size_t>(palette - 1)];
    }

    // Which numbers of a cell change a command puts in place.
    enum class Side { Before, After };

    // Observers hear of every change after it is made. The number returned forgets it.
    int Observe(Observer observer);
    void Forget(int observer);

    [[nodiscard]] const std::array<DoneCells, palette::PaletteCount>& AllDone() const {
        return done_;
    }

    // The palette whose chart was built last, 1..16, or 0 before the first. Building a chart
    // changes nothing the windows show, so it tells no observer.
    [[nodiscard]] int LastCharted() const { return lastCharted_; }

    // The whole job as one value.
    [[nodiscard]] JobState Snapshot() const;

private:
    // The changes themselves. Only commands make them (JobCommand forwards them to its
    // subclasses), so that every change can be undone and is told to every observer.
    friend class JobCommand;
    void SetSource(SourcePicture source);
    // New colours for the same colour numbers. With a mapping, `errors` are its error
    // totals measured with the new colours.
    void SetPalettes(const palette::PaletteTable& palettes,
                     const std::optional<palette::PaletteErrorList>& errors);
    // A new mapping (or none), its charts (the mapping's choices with `edits` applied) and
    // the progress marks that go with it.
    void SetMapping(std::optional<MappingRecord> mapping,
                    const std::map<int, std::vector<CellChange>>& edits,
                    const std::array<DoneCells, palette::PaletteCount>& done);
    // Sets cells of one palette's chart to their `after` (or `before`) numbers.
    void SetCells(int palette, const std::vector<CellChange>& changes, Side side);
    void SetSettings(ChartSettings settings);
    void SetDone(int palette, const DoneCells& done);
    void SetMosaic(std::optional<MosaicRecord> mosaic);
    void SetLastCharted(int palette) { lastCharted_ = palette; }
    // The whole job replaced by one (an opened project): one notification of every kind
    // follows. The undo history, which is not the job's, is the caller's to clear.
    void Restore(JobState state);

    void notify(const Change& change);
    void invalidateCharts();

    SourcePicture source_;
    palette::PaletteTable palettes_;
    ChartSettings settings_;
    std::optional<MappingRecord> mapping_;
    std::optional<palette::ColorChoiceTable> charts_;
    std::optional<palette::PaletteErrorList> errors_;
    std::string mappingName_;
    std::uint64_t mappingGeneration_ = 0;
    std::array<DoneCells, palette::PaletteCount> done_{};
    int lastCharted_ = 0;

    mutable std::array<std::optional<chart::ChartDocument>, palette::PaletteCount> documents_;

    std::optional<MosaicRecord> mosaic_;
    mutable std::optional<chart::Mosaic> mosaicTiles_;

    std::map<int, Observer> observers_;
    int nextObserver_ = 1;
};

} // namespace tessarine::job
