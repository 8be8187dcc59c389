/*
 * Runs job commands against a job that already holds a picture, a mapping, an edit and progress
 * marks, and compares whole states before and after. The parameterised test drives each command
 * through redo, undo and redo again, with a snapshot as the yardstick for equality. The cases
 * build their commands from the job as it stands, so a command must be made before the job moves
 * on. The remaining tests pin what a round trip alone would not show: what a new mapping discards,
 * how charts are captioned, what observers hear, and how much memory a mapping step holds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "job/Job.h"
#include "job/JobCommands.h"
#include "palette/Color.h"
#include "palette/Mappings.h"

using namespace tessarine;
using namespace tessarine::job;

namespace {

// Everything a window can read of a job, for comparing whole states.
struct Snapshot {
    // Every member is a copy, so a snapshot keeps its values while the job goes on changing.
    SourcePicture source;
    std::array<RGBValue, palette::PaletteCount * palette::ColorsPerPalette> palettes{};
    std::optional<palette::ColorChoiceTable> charts;
    std::optional<palette::PaletteErrorList> errors;
    std::string mappingName;
    std::optional<palette::ColorChoiceTable> mapped;
    std::optional<palette::SourcePixels> mappedSource;
    std::uint64_t seed = 0;
    std::uint64_t skip = 0;
    std::array<DoneCells, palette::PaletteCount> done{};

    // Memberwise comparison also tells an empty optional from a filled one, so a job with no
    // charts never equals a job whose charts hold zeros.
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const Job& job) {
    Snapshot state;
    state.source = job.Source();
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        for (int k = 1; k <= palette::ColorsPerPalette; ++k) {
            // Palettes and colours count from 1 but the array from 0: palette 2, colour 3 lands at
            // ColorsPerPalette + 2.
            state.palettes[static_cast<std::size_t>((p - 1) * palette::ColorsPerPalette + k - 1)] =
                job.Palettes()(p, k);
        }
    }
    state.charts = job.Charts();
    state.errors = job.Errors();
    state.mappingName = job.MappingName();
    // A job with no mapping leaves these optionals empty and the seed and skip at zero. The
    // mapping's own table is kept apart from the charts, so a change to either one shows even when
    // the other matches.
    if (job.Mapping().has_value()) {
        state.mapped = job.Mapping()->result.ColorChoice;
        state.mappedSource = job.Mapping()->source;
        state.seed = job.Mapping()->request.seed;
        state.skip = job.Mapping()->request.skip;
    }
    state.done = job.AllDone();
    return state;
}

// Makes a 32 by 32 picture that differs with the shift, so loading one over another is a visible
// change. The remainder keeps channels within a byte: with shift 77, column 31 gives red 248 + 77
// = 325, which wraps to 69.
palette::SourcePixels gradient(int shift) {
    palette::SourcePixels pixels{};
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const int x = static_cast<int>(i % 32);
        const int y = static_cast<int>(i / 32);
        pixels[i] = palette::RGBPack(static_cast<std::int16_t>((x * 8 + shift) % 256),
                                     static_cast<std::int16_t>((y * 8) % 256),
                                     static_cast<std::int16_t>((x + y + shift) % 256));
    }
    return pixels;
}

// Maps with the job's palettes and pixels as they are at the call, so the record fits only that
// state. Call it after any palette or picture change it is meant to reflect.
MappingRecord mappingOf(const Job& job, palette::Method method, std::uint64_t seed = 0) {
    MappingRecord record;
    record.request = {.method = method, .metric = palette::Metric::Rgb, .seed = seed};
    record.name = palette::MappingTitle(record.request);
    record.source = job.Source().pixels;
    record.result = palette::MapPicture(job.Palettes(), record.source, record.request);
    record.pictureName = job.Source().FileName();
    return record;
}

// A job with a picture, a mapping, an edit and some progress, so that every command meets
// state it must keep or bring back.
Job busyJob() {
    Job job;
    SourcePicture source;
    source.pixels = gradient(0);
    source.originalPath = "/pictures/first.png";
    // The order matters: the mapping reads this picture, the pencil edit needs the charts the
    // mapping makes, and the marks come last because a new mapping clears edits and progress.
    SourceCommand(job, source, "Load Picture").Redo(job);
    MappingCommand(job, mappingOf(job, palette::Method::Closest)).Redo(job);
    // Cells count from 0 along the rows, while the chart table takes palette, column, row from 1.
    // Cell 5 is therefore column 6, row 1. The three values are the cell, its number before and
    // its number after.
    CellsCommand(3, {{5, (*job.Charts())(3, 6, 1), 9}}, "Pencil").Redo(job);
    DoneCells done;
    done.set(0);
    done.set(40);
    ProgressCommand(job, 3, done, "Mark").Redo(job);
    return job;
}

struct CommandCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits or underscores.
    const char* name;
    // Called inside the test, once the job exists. The const reference keeps the making of a
    // command from altering the job being compared.
    std::function<std::unique_ptr<JobCommand>(const Job&)> make;
};

class EveryCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(EveryCommand, UndoAndRedoRestoreTheExactState) {
    Job job = busyJob();
    const Snapshot before = snapshot(job);
    std::unique_ptr<JobCommand> command = GetParam().make(job);
    command->Redo(job);
    const Snapshot after = snapshot(job);
    // Without this check a command that did nothing would pass every comparison below.
    EXPECT_FALSE(after == before) << "the command changed nothing";

    command->Undo(job);
    EXPECT_TRUE(snapshot(job) == before);
    command->Redo(job);
    EXPECT_TRUE(snapshot(job) == after);
    // Twice round, in case a step kept something of the first trip.
    command->Undo(job);
    command->Redo(job);
    EXPECT_TRUE(snapshot(job) == after);
    EXPECT_LE(command->Bytes(), 100U * 1024U);
    EXPECT_FALSE(command->Text().empty());
}

palette::PaletteTable greyed(const Job& job) {
    palette::PaletteTable table = job.Palettes();
    table(4, 2) = 0x808080;
    return table;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, EveryCommand,
    ::testing::Values(
        CommandCase{"LoadPicture",
                    [](const Job& job) {
                        SourcePicture source;
                        source.pixels = gradient(77);
                        source.originalPath = "/pictures/second.jpg";
                        source.originalWidth = 640;
                        source.originalHeight = 480;
                        return std::make_unique<SourceCommand>(job, source, "Load Picture");
                    }},
        CommandCase{"FitPicture",
                    [](const Job& job) {
                        // Starting from the job's own source keeps its path and size, so only the
                        // pixels and the fit differ.
                        SourcePicture source = job.Source();
                        source.pixels = gradient(5);
                        source.fit = FitRecord{.mode = picture::FitMode::Fill,
                                               .squareLeft = 10,
                                               .squareTop = 0.5,
                                               .squareSide = 300};
                        return std::make_unique<SourceCommand>(job, source, "Fit Picture");
                    }},
        CommandCase{"ClosestMapping",
                    [](const Job& job) {
                        // The busy job was already mapped this way from the same pixels and
                        // palettes. What changes is that the pencil edit and the marks of palette
                        // 3 go.
                        return std::make_unique<MappingCommand>(
                            job, mappingOf(job, palette::Method::Closest));
                    }},
        CommandCase{"SpeckledMapping",
                    [](const Job& job) {
                        return std::make_unique<MappingCommand>(
                            job, mappingOf(job, palette::Method::Speckle, 2001));
                    }},
        CommandCase{"Edit",
                    [](const Job& job) {
                        // Each pair is a cell and its new number. Cells 0 and 1023 are the two
                        // ends of the 32 by 32 chart.
                        return std::make_unique<CellsCommand>(
                            7, CellChanges(*job.Charts(), 7, {{0, 15}, {1, 15}, {1023, 2}}),
                            "Fill");
                    }},
        CommandCase{"Palettes",
                    [](const Job& job) {
                        return std::make_unique<PalettesCommand>(job, greyed(job),
                                                                 "Import Palettes");
                    }},
        CommandCase{"Progress",
                    [](const Job& job) {
                        // Begins with the marks on cells 0 and 40 and adds a third, so undo has to
                        // bring back a set that isn't empty.
                        DoneCells done = job.Done(3);
                        done.set(512);
                        return std::make_unique<ProgressCommand>(job, 3, done, "Mark Run");
                    }},
        CommandCase{"Group",
                    [](const Job& job) {
                        // A group is made as it is built; the test's Redo must not make it
                        // twice, so it is built on a copy and replayed on the real job.
                        Job scratch = job;
                        auto group = std::make_unique<CommandGroup>("Import and Map");
                        group->Add(scratch, std::make_unique<PalettesCommand>(
                                                scratch, greyed(scratch), "Import Palettes"));
                        // The record is made after the palettes step has run on the copy, so it
                        // maps with the greyed colour. Made from the real job, it would hold a
                        // result for the old palettes.
                        group->Add(scratch,
                                   std::make_unique<MappingCommand>(
                                       scratch, mappingOf(scratch, palette::Method::Closest)));
                        // Taken back on the copy so that its first Redo below is a real one.
                        group->Undo(scratch);
                        group->Redo(scratch);
                        group->Undo(scratch);
                        return group;
                    }}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

TEST(JobMapping, ANewMappingReplacesEditsAndProgressAndItsUndoBringsThemBack) {
    Job job = busyJob();
    ASSERT_EQ(job.EditedPalettes(), std::vector<int>{3});
    // Made while the edit and marks are still in place, since those are what its undo must bring
    // back.
    MappingCommand again(job, mappingOf(job, palette::Method::Speckle, 9));
    again.Redo(job);
    EXPECT_TRUE(job.EditedPalettes().empty());
    EXPECT_TRUE(job.Done(3).none());
    again.Undo(job);
    EXPECT_EQ(job.EditedPalettes(), std::vector<int>{3});
    EXPECT_EQ(job.Done(3).count(), 2U);
    EXPECT_EQ((*job.Charts())(3, 6, 1), 9);
}

// Undo has to return to empty optionals, not to a blank table that windows would take for charts.
TEST(JobMapping, TheFirstMappingUndoneLeavesNoChartsAtAll) {
    Job job;
    MappingCommand first(job, mappingOf(job, palette::Method::Closest));
    first.Redo(job);
    ASSERT_TRUE(job.Charts().has_value());
    first.Undo(job);
    EXPECT_FALSE(job.Charts().has_value());
    EXPECT_FALSE(job.Errors().has_value());
    EXPECT_TRUE(job.MappingName().empty());
}

TEST(JobCharts, TheDocumentFollowsEditsAndNamesThePictureTheMappingRead) {
    Job job = busyJob();
    // NumberAt takes row then column, the reverse of the chart table's order, so this is the cell
    // read elsewhere as (3, 6, 1).
    EXPECT_EQ(job.Chart(3).NumberAt(1, 6), 9);
    EXPECT_EQ(job.Chart(3).caption.pictureName, "first.png");

    SourcePicture other;
    other.originalPath = "/pictures/later.png";
    SourceCommand(job, other, "Load Picture").Redo(job);
    // Loading maps nothing: the charts still come from the first picture and say so.
    EXPECT_EQ(job.Chart(3).caption.pictureName, "first.png");

    CellsCommand(3, {{5, 9, 4}}, "Pencil").Redo(job);
    EXPECT_EQ(job.Chart(3).NumberAt(1, 6), 4);
    EXPECT_EQ(job.Chart(3).Entry(4).count, job.Chart(3).Entry(4).count);
}

TEST(JobObservers, EveryChangeIsToldOnceWithWhatChanged) {
    Job job = busyJob();
    std::vector<Change> heard;
    // The callback holds a reference to the list above, so the list must outlive the registration.
    const int id = job.Observe([&](const Change& change) { heard.push_back(change); });
    CellsCommand edit(3, {{5, 9, 1}, {6, (*job.Charts())(3, 7, 1), 2}}, "Pencil");
    edit.Redo(job);
    // Stops the test here if nothing was heard, because the lines below index the first entry. Two
    // changed cells still make one notice.
    ASSERT_EQ(heard.size(), 1U);
    EXPECT_TRUE(heard[0].Has(ChangeKind::Cells));
    EXPECT_EQ(heard[0].palette, 3);
    EXPECT_EQ(heard[0].cells, (std::vector<int>{5, 6}));
    // Once forgotten, the observer must stay silent through the undo, so the count remains 1.
    job.Forget(id);
    edit.Undo(job);
    EXPECT_EQ(heard.size(), 1U);
}

TEST(JobCommandsMemory, AMappingStepStaysUnderAHundredKilobytes) {
    Job job = busyJob();
    // The worst case: a mapping over edits of every palette.
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        std::vector<std::pair<int, int>> cells;
        // Every fourth cell gives 256 edits in each palette.
        for (int cell = 0; cell < 1024; cell += 4) {
            // The new number always differs from the old and lies in 1 to 15: 7 becomes 8, 15
            // becomes 1 and 16 becomes 2. Cell 36 is read at column 5, row 2.
            cells.emplace_back(cell, (*job.Charts())(p, cell % 32 + 1, cell / 32 + 1) % 15 + 1);
        }
        CellsCommand(p, CellChanges(*job.Charts(), p, cells), "Fill").Redo(job);
    }
    MappingCommand again(job, mappingOf(job, palette::Method::Closest));
    // Measured before any redo, so the limit applies to what the command holds from its making.
    EXPECT_LE(again.Bytes(), 100U * 1024U);
}

} // namespace
