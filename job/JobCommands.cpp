#include "job/JobCommands.h"

#include <utility>

namespace tessarine::job {

namespace {

constexpr int Side = palette::PictureSide;

std::size_t sourceBytes(const SourcePicture& source) {
    return sizeof(source) + source.originalPath.capacity();
}

} // namespace

SourceCommand::SourceCommand(const Job& job, SourcePicture after, std::string text)
    : before_(job.Source()), after_(std::move(after)), text_(std::move(text)) {}

void SourceCommand::Redo(Job& job) {
    job.SetSource(after_);
}

void SourceCommand::Undo(Job& job) {
    job.SetSource(before_);
}

std::size_t SourceCommand::Bytes() const {
    return sourceBytes(before_) + sourceBytes(after_) + text_.capacity();
}

MappingCommand::MappingCommand(const Job& job, std::optional<MappingRecord> after) {
    before_.mapping = pack(job.Mapping());
    for (const int p : job.EditedPalettes()) {
        before_.edits.emplace(p, job.Edits(p));
    }
    before_.done = job.AllDone();
    after_.mapping = pack(std::move(after));
}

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
    std::vector<std::int16_t> all;
    all.reserve(static_cast<std::size_t>(palette::PaletteCount * CellCount));
    bool packable = true;
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        for (int cell = 0; cell < CellCount; ++cell) {
            const std::int16_t number = choices(p, cell % Side + 1, cell / Side + 1);
            packable = packable && number >= 0 && number <= 15;
            all.push_back(number);
        }
    }
    if (!packable) {
        kept.unpacked = std::move(all);
        return kept;
    }
    kept.packed.reserve(all.size() / 2);
    for (std::size_t i = 0; i < all.size(); i += 2) {
        kept.packed.push_back(static_cast<std::uint8_t>(all[i] | (all[i + 1] << 4)));
    }
    return kept;
}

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
    const auto numberAt = [&](std::size_t i) -> std::int16_t {
        if (!mapping->unpacked.empty()) {
            return mapping->unpacked[i];
        }
        const std::uint8_t both = mapping->packed[i / 2];
        return static_cast<std::int16_t>(i % 2 == 0 ? both & 0x0F : both >> 4);
    };
    std::size_t i = 0;
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        for (int cell = 0; cell < CellCount; ++cell) {
            record.result.ColorChoice(p, cell % Side + 1, cell / Side + 1) = numberAt(i++);
        }
    }
    return record;
}

void MappingCommand::apply(Job& job, const State& state) {
    job.SetMapping(unpack(state.mapping), state.edits, state.done);
}

void MappingCommand::Redo(Job& job) {
    apply(job, after_);
}

void MappingCommand::Undo(Job& job) {
    apply(job, before_);
}

std::string MappingCommand::Text() const {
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
    job.SetCells(palette_, changes_, Job::Side::After);
}

void CellsCommand::Undo(Job& job) {
    job.SetCells(palette_, changes_, Job::Side::Before);
}

std::size_t CellsCommand::Bytes() const {
    return sizeof(*this) + changes_.capacity() * sizeof(CellChange) + text_.capacity();
}

PalettesCommand::PalettesCommand(const Job& job, const palette::PaletteTable& after,
                                 std::string text)
    : before_(job.Palettes()), after_(after), text_(std::move(text)) {}

void PalettesCommand::Redo(Job& job) {
    job.SetPalettes(after_);
}

void PalettesCommand::Undo(Job& job) {
    job.SetPalettes(before_);
}

ProgressCommand::ProgressCommand(const Job& job, int palette, const DoneCells& after,
                                 std::string text)
    : palette_(palette), before_(job.Done(palette)), after_(after), text_(std::move(text)) {}

void ProgressCommand::Redo(Job& job) {
    job.SetDone(palette_, after_);
}

void ProgressCommand::Undo(Job& job) {
    job.SetDone(palette_, before_);
}

void CommandGroup::Add(Job& job, std::unique_ptr<JobCommand> command) {
    command->Redo(job);
    commands_.push_back(std::move(command));
}

void CommandGroup::Redo(Job& job) {
    if (made_) {
        made_ = false;
        return;
    }
    for (const std::unique_ptr<JobCommand>& command : commands_) {
        command->Redo(job);
    }
}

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

std::vector<CellChange> CellChanges(const palette::ColorChoiceTable& choices, int palette,
                                    const std::vector<std::pair<int, int>>& cellNumbers) {
    std::vector<CellChange> changes;
    changes.reserve(cellNumbers.size());
    for (const auto& [cell, number] : cellNumbers) {
        const std::int16_t before = choices(palette, cell % Side + 1, cell / Side + 1);
        const auto after = static_cast<std::int16_t>(number);
        if (before != after) {
            changes.push_back({cell, before, after});
        }
    }
    return changes;
}

} // namespace tessarine::job
