/*
 * Implements the undoable changes to a job. A command records the value before from the job when
 * it is constructed, so it must be built just before it is first applied; Redo then puts the new
 * value in place and Undo the old one, both through the job's setters, which tell the observers.
 * Mappings are held packed and are unpacked each time they are applied. A group applies its
 * commands as they are added, so that each later one can be built on the job the earlier ones
 * left.
 */
#include "job/JobCommands.h"

#include <algorithm>
#include <utility>

#include "palette/Mappings.h"

namespace tessarine::job {

namespace {

constexpr int Side = palette::PictureSide;

// Counts the path's capacity, not its length, as that is the memory the string has reserved.
std::size_t sourceBytes(const SourcePicture& source) {
    return sizeof(source) + source.originalPath.capacity();
}

} // namespace

SourceCommand::SourceCommand(const Job& job, SourcePicture after, std::string text)
    : before_(job.Source()), after_(std::move(after)), text_(std::move(text)) {}

void SourceCommand::Redo(Job& job) {
    setSource(job, after_);
}

void SourceCommand::Undo(Job& job) {
    setSource(job, before_);
}

std::size_t SourceCommand::Bytes() const {
    return sourceBytes(before_) + sourceBytes(after_) + text_.capacity();
}

// Stores the old charts as the old mapping plus the edits of the palettes that have some, not as a
// second full table. The new side gets no edits and no marks, so applying it clears both.
MappingCommand::MappingCommand(const Job& job, std::optional<MappingRecord> after) {
    before_.mapping = pack(job.Mapping());
    for (const int p : job.EditedPalettes()) {
        before_.edits.emplace(p, job.Edits(p));
    }
    before_.done = job.AllDone();
    after_.mapping = pack(std::move(after));
}

// Takes its own copy of the record, so the two names can be moved out while the colour numbers are
// still read below.
std::optional<MappingCommand::PackedMapping>
MappingCommand::pack(std::optional<MappingRecord> mapping) {
    if (!mapping.has_value()) {
        return std::nullopt;
    }
    PackedMapping kept{.request = mapping->request,
                       .name = std::move(mapping->name),
                       .errors = mapping->result.PaletteError,
                       .source = mapping->source,
                       .pictureName = std::move(mapping->pictureName),
                       .packed = {},
                       .unpacked = {}};
    const palette::ColorChoiceTable& choices = mapping->result.ColorChoice;
    // Every number must fit in four bits; the test runs over all of them without a branch,
    // as a mapping is 16 x 1024 numbers and this runs at every click.
    unsigned outOfRange = 0;
    // The cast to unsigned catches negative numbers with the same test: -1 becomes 65535, which is
    // above 15.
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        for (const std::int16_t number : choices.Palette(p)) {
            outOfRange |= static_cast<std::uint16_t>(number) > 15 ? 1U : 0U;
        }
    }
    // One number out of range leaves the whole table unpacked. A filled unpacked list is also what
    // tells unpack which form it has.
    if (outOfRange != 0) {
        for (int p = 1; p <= palette::PaletteCount; ++p) {
            const auto numbers = choices.Palette(p);
            kept.unpacked.insert(kept.unpacked.end(), numbers.begin(), numbers.end());
        }
        return kept;
    }
    // Two numbers share a byte, so 16 x 1024 numbers take 8192 bytes. The first goes in the low
    // four bits: 3 and 12 give 3 + 12 * 16 = 195. This pairing needs an even count of numbers per
    // palette.
    kept.packed.resize(static_cast<std::size_t>(palette::PaletteCount * CellCount / 2));
    std::uint8_t* out = kept.packed.data();
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        const auto numbers = choices.Palette(p);
        for (std::size_t i = 0; i < numbers.size(); i += 2) {
            *out++ = static_cast<std::uint8_t>(numbers[i] | (numbers[i + 1] << 4));
        }
    }
    return kept;
}

// Reverses pack and leaves the stored copy untouched, so that the command can be applied any
// number of times.
std::optional<MappingRecord> MappingCommand::unpack(const std::optional<PackedMapping>& mapping) {
    if (!mapping.has_value()) {
        return std::nullopt;
    }
    MappingRecord record{.request = mapping->request,
                         .name = mapping->name,
                         .result = {},
                         .source = mapping->source,
                         .pictureName = mapping->pictureName};
    record.result.PaletteError = mapping->errors;
    // Counts numbers, not bytes, over all palettes. Palette 2 starts at number 1024, which is byte
    // 1024 / 2 = 512 in the packed form.
    std::size_t next = 0;
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        const auto numbers = record.result.ColorChoice.Palette(p);
        if (!mapping->unpacked.empty()) {
            std::copy_n(mapping->unpacked.begin() + static_cast<std::ptrdiff_t>(next),
                        numbers.size(), numbers.begin());
            next += numbers.size();
            continue;
        }
        const std::uint8_t* in = mapping->packed.data() + next / 2;
        for (std::size_t i = 0; i < numbers.size(); i += 2) {
            // The low half is the first number of the pair: 195 gives 195 & 15 = 3, then 195 >> 4
            // = 12.
            const std::uint8_t both = in[i / 2];
            numbers[i] = static_cast<std::int16_t>(both & 0x0F);
            numbers[i + 1] = static_cast<std::int16_t>(both >> 4);
        }
        next += numbers.size();
    }
    return record;
}

void MappingCommand::apply(Job& job, const State& state) {
    setMapping(job, unpack(state.mapping), state.edits, state.done);
}

void MappingCommand::Redo(Job& job) {
    apply(job, after_);
}

void MappingCommand::Undo(Job& job) {
    apply(job, before_);
}

// First builds an ordinary command, which records the state before, and then rewrites its new
// side. The mapping keeps its name, request and source pixels; only one palette's numbers and
// error total are exchanged.
std::unique_ptr<MappingCommand> MappingCommand::OnePaletteAgain(const Job& job, int palette,
                                                                const palette::MappingResult& again,
                                                                std::string text) {
    std::optional<MappingRecord> mapping = job.Mapping();
    auto command = std::make_unique<MappingCommand>(job, mapping);
    // With no mapping there is no palette to replace, and the command returned has no mapping on
    // either side.
    if (!mapping.has_value()) {
        return command;
    }
    const auto numbers = again.ColorChoice.Palette(palette);
    std::ranges::copy(numbers, mapping->result.ColorChoice.Palette(palette).begin());
    mapping->result.PaletteError(palette) = again.PaletteError(palette);
    command->after_.mapping = pack(std::move(mapping));
    // Edits hold the final number of each cell, so those of the other palettes still fit on their
    // unchanged mapped numbers. The edits of the replaced palette were made against numbers that
    // are gone.
    command->after_.edits = command->before_.edits;
    command->after_.edits.erase(palette);
    command->after_.done = command->before_.done;
    command->after_.done[static_cast<std::size_t>(palette - 1)].reset();
    command->text_ = std::move(text);
    return command;
}

// A command without a text of its own is called after the mapping it puts in place; one that takes
// the mapping away has an empty text.
std::string MappingCommand::Text() const {
    if (!text_.empty()) {
        return text_;
    }
    return after_.mapping.has_value() ? after_.mapping->name : std::string();
}

std::size_t MappingCommand::bytesOf(const State& state) {
    std::size_t bytes = sizeof(state);
    if (state.mapping.has_value()) {
        const PackedMapping& mapping = *state.mapping;
        bytes += sizeof(mapping) + mapping.packed.capacity() +
                 mapping.unpacked.capacity() * sizeof(std::int16_t) + mapping.name.capacity() +
                 mapping.pictureName.capacity();
    }
    for (const auto& [palette, changes] : state.edits) {
        bytes += sizeof(palette) + changes.capacity() * sizeof(CellChange);
    }
    return bytes;
}

std::size_t MappingCommand::Bytes() const {
    return bytesOf(before_) + bytesOf(after_);
}

// Leaves out cells that keep their number, so the list may end up empty. Applying an empty list
// does nothing, and Empty lets a caller see this beforehand.
CellsCommand::CellsCommand(int palette, std::vector<CellChange> changes, std::string text)
    : palette_(palette), text_(std::move(text)) {
    changes_.reserve(changes.size());
    for (const CellChange& change : changes) {
        if (change.before != change.after) {
            changes_.push_back(change);
        }
    }
}

void CellsCommand::Redo(Job& job) {
    setCells(job, palette_, changes_, Job::Side::After);
}

void CellsCommand::Undo(Job& job) {
    setCells(job, palette_, changes_, Job::Side::Before);
}

std::size_t CellsCommand::Bytes() const {
    return sizeof(*this) + changes_.capacity() * sizeof(CellChange) + text_.capacity();
}

// Both error lists start as the job's current one, so palettes with unchanged colours keep their
// exact totals and are not measured again.
PalettesCommand::PalettesCommand(const Job& job, const palette::PaletteTable& after,
                                 std::string text)
    : before_(job.Palettes()), after_(after), errorsBefore_(job.Errors()),
      errorsAfter_(job.Errors()), text_(std::move(text)) {
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        for (int c = 1; c <= palette::ColorsPerPalette; ++c) {
            if (before_(p, c) != after_(p, c)) {
                changed_.push_back(p);
                // One differing colour is enough. Leaving the loop here lists each palette once,
                // in rising order.
                break;
            }
        }
    }
    // Measured against the pixels the mapping read, which may differ from the job's current source
    // picture. Edits do not count, as the mapped numbers are used and not the charts.
    if (const std::optional<MappingRecord>& mapping = job.Mapping();
        mapping.has_value() && errorsAfter_.has_value()) {
        // The error of the numbers as mapped, in the new colours.
        for (const int p : changed_) {
            (*errorsAfter_)(p) =
                palette::ErrorTotal(after_, mapping->source, mapping->result.ColorChoice, p);
        }
    }
}

void PalettesCommand::Redo(Job& job) {
    setPalettes(job, after_, errorsAfter_);
}

// Gives the old totals back with the old colours, so that the two stay in step without measuring
// again.
void PalettesCommand::Undo(Job& job) {
    setPalettes(job, before_, errorsBefore_);
}

SettingsCommand::SettingsCommand(const Job& job, ChartSettings after)
    : before_(job.Settings()), after_(std::move(after)) {}

void SettingsCommand::Redo(Job& job) {
    setSettings(job, after_);
}

void SettingsCommand::Undo(Job& job) {
    setSettings(job, before_);
}

ChartedCommand::ChartedCommand(const Job& job, int palette)
    : before_(job.LastCharted()), after_(palette) {}

void ChartedCommand::Redo(Job& job) {
    setLastCharted(job, after_);
}

void ChartedCommand::Undo(Job& job) {
    setLastCharted(job, before_);
}

// The snapshot holds the charts and the marks as well, so Undo brings back edits and progress too.
RestoreCommand::RestoreCommand(const Job& job, JobState after)
    : before_(job.Snapshot()), after_(std::move(after)) {}

// Passes a copy, so the stored state is still whole for a later Redo.
void RestoreCommand::Redo(Job& job) {
    restore(job, after_);
}

void RestoreCommand::Undo(Job& job) {
    restore(job, before_);
}

// A fixed estimate from the sizes of the types, without walking the two states.
std::size_t RestoreCommand::Bytes() const {
    // Two whole jobs: the charts and mappings dominate.
    return 2 * (sizeof(JobState) + sizeof(MappingRecord) + sizeof(palette::ColorChoiceTable));
}

ProgressCommand::ProgressCommand(const Job& job, int palette, const DoneCells& after,
                                 std::string text)
    : palette_(palette), before_(job.Done(palette)), after_(after), text_(std::move(text)) {}

void ProgressCommand::Redo(Job& job) {
    setDone(job, palette_, after_);
}

void ProgressCommand::Undo(Job& job) {
    setDone(job, palette_, before_);
}

// The command must be built after the earlier ones were added. Otherwise its record of the value
// before would miss their changes, and undoing the group would not lead back to the start.
void CommandGroup::Add(Job& job, std::unique_ptr<JobCommand> command) {
    command->Redo(job);
    commands_.push_back(std::move(command));
}

// After adding A and B, the first Redo only clears the flag. Undo then takes back B and A, and the
// next Redo makes A and B again.
void CommandGroup::Redo(Job& job) {
    if (made_) {
        made_ = false;
        return;
    }
    for (const std::unique_ptr<JobCommand>& command : commands_) {
        command->Redo(job);
    }
}

// Each command expects the job as it was right after its own Redo, so the last one made is taken
// back first.
void CommandGroup::Undo(Job& job) {
    for (auto command = commands_.rbegin(); command != commands_.rend(); ++command) {
        (*command)->Undo(job);
    }
}

std::size_t CommandGroup::Bytes() const {
    std::size_t bytes = sizeof(*this) + text_.capacity();
    for (const std::unique_ptr<JobCommand>& command : commands_) {
        bytes += command->Bytes();
    }
    return bytes;
}

// Takes pairs of cell index and new number. The pair (33, 5) reads column 2, row 2; if 9 is there
// the result is {33, 9, 5}, and if 5 is there already the cell is left out.
std::vector<CellChange> CellChanges(const palette::ColorChoiceTable& choices, int palette,
                                    const std::vector<std::pair<int, int>>& cellNumbers) {
    std::vector<CellChange> changes;
    changes.reserve(cellNumbers.size());
    for (const auto& [cell, number] : cellNumbers) {
        const std::int16_t before = choices(palette, cell % Side + 1, cell / Side + 1);
        // Narrowed before the comparison, so that the test uses the value that would be stored.
        const auto after = static_cast<std::int16_t>(number);
        if (before != after) {
            changes.push_back({cell, before, after});
        }
    }
    return changes;
}

} // namespace tessarine::job
