/*
 * Keeps the state of one job and changes it through setters that store the new value, drop what
 * was derived from it and then tell the observers. The mapping holds the numbers as they were
 * mapped and the charts hold the same numbers with the edits laid over them, so edits are found by
 * comparing the two. Chart documents and mosaic tiles are built at the first read and kept until a
 * setter drops them. Dropping comes before telling, as an observer may read them while it is told.
 */
#include "job/Job.h"

#include <algorithm>
#include <utility>

#include "job/JobState.h"

namespace tessarine::job {

namespace {

constexpr int GridSide = palette::PictureSide;

// Palettes count from 1 and arrays from 0, so palette 16 is at index 15. Palette 0 would wrap to a
// huge index; callers must pass 1 or more.
std::size_t slot(int palette) {
    return static_cast<std::size_t>(palette - 1);
}

// Cells count from 0 along the rows, while the tables take columns and rows from 1. On the 32-wide
// grid, cell 33 is in column 33 % 32 + 1 = 2 and, by rowOf, in row 33 / 32 + 1 = 2.
int columnOf(int cell) {
    return cell % GridSide + 1;
}

int rowOf(int cell) {
    return cell / GridSide + 1;
}

// Palette 0 stands for a change that is not tied to one palette.
Change changeOf(unsigned kinds, int palette = 0) {
    Change change;
    change.kinds = kinds;
    change.palette = palette;
    return change;
}

unsigned bit(ChangeKind kind) {
    return static_cast<unsigned>(kind);
}

} // namespace

// "a/b.png" gives "b.png". A path without a slash comes back whole, so an empty path stays empty.
std::string SourcePicture::FileName() const {
    const std::size_t slash = originalPath.find_last_of('/');
    return slash == std::string::npos ? originalPath : originalPath.substr(slash + 1);
}

Job::Job() {
    palette::FillStartupPalettes(palettes_);
}

// Fills the cache although it is const. The reference holds only until a setter drops the
// document, so it should not be kept across a change.
const chart::ChartDocument& Job::Chart(int palette) const {
    std::optional<chart::ChartDocument>& document = documents_[slot(palette)];
    if (!document.has_value()) {
        document = chart::MakeChartDocument(palettes_, *charts_, palette, mapping_->name,
                                            mapping_->pictureName);
    }
    return *document;
}

// Compares the charts with the mapping, so a cell edited back to its mapped number is no longer
// listed. Without a mapping there is nothing to compare and the list is empty.
std::vector<CellChange> Job::Edits(int palette) const {
    std::vector<CellChange> edits;
    if (!mapping_.has_value() || !charts_.has_value()) {
        return edits;
    }
    const auto mapped = mapping_->result.ColorChoice.Palette(palette);
    const auto now = charts_->Palette(palette);
    for (int cell = 0; cell < CellCount; ++cell) {
        const auto at = static_cast<std::size_t>(cell);
        if (mapped[at] != now[at]) {
            edits.push_back({cell, mapped[at], now[at]});
        }
    }
    return edits;
}

// Stops at the first difference and builds no list, which makes it cheaper than asking whether
// Edits is empty.
bool Job::HasEdits(int palette) const {
    if (!mapping_.has_value() || !charts_.has_value()) {
        return false;
    }
    return !std::ranges::equal(mapping_->result.ColorChoice.Palette(palette),
                               charts_->Palette(palette));
}

std::vector<int> Job::EditedPalettes() const {
    std::vector<int> edited;
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        if (HasEdits(p)) {
            edited.push_back(p);
        }
    }
    return edited;
}

// Numbers start at 1 and are not used again, so an old number cannot remove a later observer.
int Job::Observe(Observer observer) {
    const int id = nextObserver_++;
    observers_.emplace(id, std::move(observer));
    return id;
}

void Job::Forget(int observer) {
    observers_.erase(observer);
}

void Job::notify(const Change& change) {
    // An observer may forget itself (a window closing) while it is told; work on a copy of
    // the list so that the loop never walks a removed entry.
    const std::map<int, Observer> observers = observers_;
    // An observer forgotten earlier in this round is skipped. One added during the round is not in
    // the copy and hears of the next change first.
    for (const auto& [id, observer] : observers) {
        if (observers_.contains(id)) {
            observer(change);
        }
    }
}

void Job::invalidateCharts() {
    for (std::optional<chart::ChartDocument>& document : documents_) {
        document.reset();
    }
}

// Mapping and charts stay as they are: the mapping record carries its own copy of the pixels and
// picture name it was made from.
void Job::SetSource(SourcePicture source) {
    source_ = std::move(source);
    notify(changeOf(bit(ChangeKind::Source)));
}

void Job::SetPalettes(const palette::PaletteTable& palettes,
                      const std::optional<palette::PaletteErrorList>& errors) {
    palettes_ = palettes;
    if (mapping_.has_value() && errors.has_value()) {
        // The numbers stay; what they cost in the new colours is the mapping's error now,
        // so that the sentence, the figures and a saved project agree with the previews.
        mapping_->result.PaletteError = *errors;
        errors_ = *errors;
    }
    invalidateCharts();
    // The mosaic's tiles map onto the palettes as they are now.
    mosaicTiles_.reset();
    notify(changeOf(bit(ChangeKind::Palettes)));
}

void Job::SetMapping(std::optional<MappingRecord> mapping,
                     const std::map<int, std::vector<CellChange>>& edits,
                     const std::array<DoneCells, palette::PaletteCount>& done) {
    // The charts start as a copy of the mapped numbers and only that copy takes the edits, so the
    // mapping stays the base that Edits compares against.
    mapping_ = std::move(mapping);
    if (mapping_.has_value()) {
        charts_ = mapping_->result.ColorChoice;
        errors_ = mapping_->result.PaletteError;
        mappingName_ = mapping_->name;
        for (const auto& [palette, changes] : edits) {
            for (const CellChange& change : changes) {
                (*charts_)(palette, columnOf(change.cell), rowOf(change.cell)) = change.after;
            }
        }
    } else {
        charts_.reset();
        errors_.reset();
        mappingName_.clear();
    }
    done_ = done;
    // Counts up on undo as well, so a number seen before never comes back for a different mapping.
    ++mappingGeneration_;
    invalidateCharts();
    notify(changeOf(bit(ChangeKind::Mapping) | bit(ChangeKind::Progress)));
}

// An empty list, or a job without charts, changes nothing and tells no one.
void Job::SetCells(int palette, const std::vector<CellChange>& changes, Side side) {
    if (!charts_.has_value() || changes.empty()) {
        return;
    }
    Change change = changeOf(bit(ChangeKind::Cells), palette);
    change.cells.reserve(changes.size());
    for (const CellChange& cell : changes) {
        (*charts_)(palette, columnOf(cell.cell), rowOf(cell.cell)) =
            side == Side::After ? cell.after : cell.before;
        change.cells.push_back(cell.cell);
    }
    // Only this palette's numbers changed, so the other documents stay built.
    documents_[slot(palette)].reset();
    notify(change);
}

// Equal settings end here without a notification.
void Job::SetSettings(ChartSettings settings) {
    if (settings == settings_) {
        return;
    }
    settings_ = std::move(settings);
    notify(changeOf(bit(ChangeKind::Settings)));
}

void Job::SetDone(int palette, const DoneCells& done) {
    done_[slot(palette)] = done;
    notify(changeOf(bit(ChangeKind::Progress), palette));
}

// Needs a mosaic, as the record is read without a test. The result depends on the palettes too,
// which is why SetPalettes also drops it.
const chart::Mosaic& Job::MosaicTiles() const {
    if (!mosaicTiles_.has_value()) {
        mosaicTiles_ = MakeMosaicOf(*mosaic_, palettes_);
    }
    return *mosaicTiles_;
}

void Job::SetMosaic(std::optional<MosaicRecord> mosaic) {
    mosaic_ = std::move(mosaic);
    mosaicTiles_.reset();
    notify(changeOf(bit(ChangeKind::Mosaic)));
}

JobState Job::Snapshot() const {
    return {.source = source_,
            .palettes = palettes_,
            .settings = settings_,
            .mapping = mapping_,
            .charts = charts_,
            .done = done_,
            .lastCharted = lastCharted_,
            .mosaic = mosaic_};
}

// Errors and mapping name are not in the state; they are taken from its mapping again.
void Job::Restore(JobState state) {
    source_ = std::move(state.source);
    palettes_ = state.palettes;
    settings_ = std::move(state.settings);
    mapping_ = std::move(state.mapping);
    if (mapping_.has_value()) {
        // A state with a mapping but no charts gets the mapped numbers, which means no edits.
        // Without a mapping, any charts in the state are ignored.
        charts_ = state.charts.has_value() ? *state.charts : mapping_->result.ColorChoice;
        errors_ = mapping_->result.PaletteError;
        mappingName_ = mapping_->name;
    } else {
        charts_.reset();
        errors_.reset();
        mappingName_.clear();
    }
    done_ = state.done;
    lastCharted_ = state.lastCharted;
    mosaic_ = std::move(state.mosaic);
    mosaicTiles_.reset();
    ++mappingGeneration_;
    invalidateCharts();
    notify(changeOf(bit(ChangeKind::Source) | bit(ChangeKind::Palettes) | bit(ChangeKind::Mapping) |
                    bit(ChangeKind::Settings) | bit(ChangeKind::Progress) |
                    bit(ChangeKind::Mosaic)));
}

} // namespace tessarine::job
