#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "job/Job.h"
#include "job/JobState.h"

namespace tessarine::job {

// A change to the job that can be made, taken back and made again. Each keeps exactly
// what it needs to go both ways, so undoing or redoing never recomputes anything (a
// speckled mapping comes back as it was drawn, with nothing drawn from any generator).
class JobCommand {
public:
    virtual ~JobCommand() = default;
    virtual void Redo(Job& job) = 0;
    virtual void Undo(Job& job) = 0;
    // What the command did, for "Undo <what>": "Closest Color", "Load Picture", "Pencil".
    [[nodiscard]] virtual std::string Text() const = 0;
    // The memory the command holds, for keeping the history small.
    [[nodiscard]] virtual std::size_t Bytes() const = 0;

protected:
    // The job's changes, which only commands make.
    static void setSource(Job& job, SourcePicture source) { job.SetSource(std::move(source)); }
    static void setPalettes(Job& job, const palette::PaletteTable& palettes,
                            const std::optional<palette::PaletteErrorList>& errors) {
        job.SetPalettes(palettes, errors);
    }
    static void setMapping(Job& job, std::optional<MappingRecord> mapping,
                           const std::map<int, std::vector<CellChange>>& edits,
                           const std::array<DoneCells, palette::PaletteCount>& done) {
        job.SetMapping(std::move(mapping), edits, done);
    }
    static void setCells(Job& job, int palette, const std::vector<CellChange>& changes,
                         Job::Side side) {
        job.SetCells(palette, changes, side);
    }
    static void setSettings(Job& job, ChartSettings settings) {
        job.SetSettings(std::move(settings));
    }
    static void setDone(Job& job, int palette, const DoneCells& done) {
        job.SetDone(palette, done);
    }
    static void setMosaic(Job& job, std::optional<MosaicRecord> mosaic) {
        job.SetMosaic(std::move(mosaic));
    }
    static void setLastCharted(Job& job, int palette) { job.SetLastCharted(palette); }
    static void restore(Job& job, JobState state) { job.Restore(std::move(state)); }
};

// The source picture replaced: a picture loaded by any route, or fitted.
class SourceCommand final : public JobCommand {
public:
    SourceCommand(const Job& job, SourcePicture after, std::string text);
    void Redo(Job& job) override;
    void Undo(Job& job) override;
    [[nodiscard]] std::string Text() const override { return text_; }
    [[nodiscard]] std::size_t Bytes() const override;

private:
    SourcePicture before_;
    SourcePicture after_;
    std::string text_;
};

// A new mapping over all sixteen palettes. It replaces every chart, with its edits, and
// the progress marks; undoing it brings back the mapping before, with its edits and marks.
class MappingCommand final : public JobCommand {
public:
    MappingCommand(const Job& job, std::optional<MappingRecord> after);
    // The current mapping with palette 1..16 mapped again (its colour numbers and error
    // total replaced by those given): that palette's edits and marks go, every other
    // palette keeps its chart, edits and marks.
    static std::unique_ptr<MappingCommand> OnePaletteAgain(const Job& job, int palette,
                                                           const palette::MappingResult& again,
                                                           std::string text);
    void Redo(Job& job) override;
    void Undo(Job& job) override;
    [[nodiscard]] std::string Text() const override;
    [[nodiscard]] std::size_t Bytes() const override;

private:
    // A mapping kept small: colour numbers 1..15 two to a byte. A table with any other
    // number (none comes from a mapping) is kept as it is.
    struct PackedMapping {
        palette::MappingRequest request;
        std::string name;
        palette::PaletteErrorList errors;
        palette::SourcePixels source{};
        std::string pictureName;
        std::vector<std::uint8_t> packed;
        std::vector<std::int16_t> unpacked;
    };
    struct State {
        std::optional<PackedMapping> mapping;
        std::map<int, std::vector<CellChange>> edits;
        std::array<DoneCells, palette::PaletteCount> done{};
    };
    static std::optional<PackedMapping> pack(std::optional<MappingRecord> mapping);
    static std::optional<MappingRecord> unpack(const std::optional<PackedMapping>& mapping);
    static void apply(Job& job, const State& state);
    static std::size_t bytesOf(const State& state);
    State before_;
    State after_;
    std::string text_;
};

// Cells of one palette's chart changed by hand: a pencil stroke, a fill, a replace, a
// tidy. Cells whose number does not change are left out.
class CellsCommand final : public JobCommand {
public:
    CellsCommand(int palette, std::vector<CellChange> changes, std::string text);
    void Redo(Job& job) override;
    void Undo(Job& job) override;
    [[nodiscard]] std::string Text() const override { return text_; }
    [[nodiscard]] std::size_t Bytes() const override;
    [[nodiscard]] bool Empty() const { return changes_.empty(); }
    [[nodiscard]] int Palette() const { return palette_; }
    [[nodiscard]] const std::vector<CellChange>& Changes() const { return changes_; }

private:
    int palette_;
    std::vector<CellChange> changes_;
    std::string text_;
};

// The palette table replaced (an import, one colour changed, the built-in table restored).
// Charts are colour numbers: every chart keeps its numbers, edits and marks and is shown in
// the new colours. With a mapping, the error totals of the palettes whose colours changed
// are measured again; the others keep theirs exactly.
class PalettesCommand final : public JobCommand {
public:
    PalettesCommand(const Job& job, const palette::PaletteTable& after, std::string text);
    void Redo(Job& job) override;
    void Undo(Job& job) override;
    [[nodiscard]] std::string Text() const override { return text_; }
    [[nodiscard]] std::size_t Bytes() const override { return sizeof(*this) + text_.capacity(); }
    // Palettes 1..16 whose colours the command changes.
    [[nodiscard]] const std::vector<int>& ChangedPalettes() const { return changed_; }

private:
    palette::PaletteTable before_;
    palette::PaletteTable after_;
    std::optional<palette::PaletteErrorList> errorsBefore_;
    std::optional<palette::PaletteErrorList> errorsAfter_;
    std::vector<int> changed_;
    std::string text_;
};

// The texts of the settings boxes and the two options, as typed. Typing is no step of the
// history (each box keeps its own undo): the session applies this without keeping it.
class SettingsCommand final : public JobCommand {
public:
    SettingsCommand(const Job& job, ChartSettings after);
    void Redo(Job& job) override;
    void Undo(Job& job) override;
    [[nodiscard]] std::string Text() const override { return "Settings"; }
    [[nodiscard]] std::size_t Bytes() const override { return sizeof(*this); }

private:
    ChartSettings before_;
    ChartSettings after_;
};

// The palette whose chart was built last, which a project keeps. Applied without a step of
// the history, as building a chart changes nothing the windows show.
class ChartedCommand final : public JobCommand {
public:
    ChartedCommand(const Job& job, int palette);
    void Redo(Job& job) override;
    void Undo(Job& job) override;
    [[nodiscard]] std::string Text() const override { return "Chart"; }
    [[nodiscard]] std::size_t Bytes() const override { return sizeof(*this); }

private:
    int before_;
    int after_;
};

// The whole job replaced (a project opened or recovered, the job a start begins with).
// Applied without a step of the history, which belongs to the job that is replaced.
class RestoreCommand final : public JobCommand {
public:
    RestoreCommand(const Job& job, JobState after);
    void Redo(Job& job) override;
    void Undo(Job& job) override;
    [[nodiscard]] std::string Text() const override { return "Open"; }
    [[nodiscard]] std::size_t Bytes() const override;

private:
    JobState before_;
    JobState after_;
};

// Cells of one palette's chart marked as copied, or unmarked.
class ProgressCommand final : public JobCommand {
public:
    ProgressCommand(const Job& job, int palette, const DoneCells& after, std::string text);
    void Redo(Job& job) override;
    void Undo(Job& job) override;
    [[nodiscard]] std::string Text() const override { return text_; }
    [[nodiscard]] std::size_t Bytes() const override { return sizeof(*this) + text_.size(); }

private:
    int palette_;
    DoneCells before_;
    DoneCells after_;
    std::string text_;
};

// Several commands as one step, made and taken back together (a palette import that maps
// again, for instance). Undone in reverse order.
class CommandGroup final : public JobCommand {
public:
    explicit CommandGroup(std::string text) : text_(std::move(text)) {}
    // Makes the command at once (so that the next one is built on its result) and keeps it.
    void Add(Job& job, std::unique_ptr<JobCommand> command);
    [[nodiscard]] bool Empty() const { return commands_.empty(); }
    void Redo(Job& job) override;
    void Undo(Job& job) override;
    [[nodiscard]] std::string Text() const override { return text_; }
    [[nodiscard]] std::size_t Bytes() const override;

private:
    std::vector<std::unique_ptr<JobCommand>> commands_;
    std::string text_;
    // Add has made every command already; the first Redo (when the group is pushed) has
    // nothing left to do.
    bool made_ = true;
};

// The changes that would turn `before` into `after` for one palette's numbers.
std::vector<CellChange> CellChanges(const palette::ColorChoiceTable& choices, int palette,
                                    const std::vector<std::pair<int, int>>& cellNumbers);

} // namespace tessarine::job
