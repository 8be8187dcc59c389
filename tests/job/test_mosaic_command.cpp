/*
 * Puts mosaics into a job by command and checks the record the job then holds, the tiles it shows
 * and the changes it reports. The expected tiles are worked out separately by MakeMosaicOf from
 * the same record and the job's palettes. One test redoes two commands and undoes them in reverse
 * order; the other changes the palettes under a mosaic that stays.
 */
#include <gtest/gtest.h>

#include <vector>

#include "job/Job.h"
#include "job/MosaicCommand.h"
#include "job/MosaicRecord.h"

using namespace tessarine;
using namespace tessarine::job;

namespace {

// A record of a columns x rows mosaic whose picture runs through the colours.
MosaicRecord recordOf(chart::MosaicSize size, chart::TilePaletteRule rule, int shift) {
    MosaicRecord record;
    record.size = size;
    record.rule = rule;
    record.request.method = palette::Method::Speckle;
    record.request.seed = 5;
    record.originalPath = "/pictures/photo.jpg";
    const picture::BoxSize box = size.PictureSize();
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x) {
            // The factors 256 and 65536 place three channels side by side, and each remainder
            // keeps a channel from running into the next: x = 1, y = 1, shift = 0 gives 7 + 1280 +
            // 393216.
            record.picture.push_back(((x * 7 + shift) % 256) + 256 * ((y * 5) % 256) +
                                     65536 * (((x + y) * 3) % 256));
        }
    }
    return record;
}

void expectSameTiles(const chart::Mosaic& shown, const chart::Mosaic& expected) {
    // Guards the indexing below; in a helper it ends just the helper, not the test that called it.
    ASSERT_EQ(shown.tiles.size(), expected.tiles.size());
    for (std::size_t t = 0; t < shown.tiles.size(); ++t) {
        EXPECT_TRUE(shown.tiles[t].mapping.ColorChoice == expected.tiles[t].mapping.ColorChoice);
        EXPECT_EQ(shown.tiles[t].palette, expected.tiles[t].palette);
    }
}

TEST(MosaicCommand, MakesUndoesAndRedoesTheJobsMosaic) {
    Job job;
    std::vector<unsigned> heard;
    job.Observe([&](const Change& change) { heard.push_back(change.kinds); });

    const MosaicRecord first = recordOf({3, 2}, chart::TilePaletteRule::Each, 0);
    const MosaicRecord second = recordOf({2, 2}, chart::TilePaletteRule::Same, 40);
    MosaicCommand make(job, first);
    EXPECT_EQ(make.Text(), "Make Mosaic");
    make.Redo(job);
    ASSERT_TRUE(job.Mosaic().has_value());
    EXPECT_EQ(*job.Mosaic(), first);
    expectSameTiles(job.MosaicTiles(), MakeMosaicOf(first, job.Palettes()));

    // Built after make.Redo, when the job holds `first`, which is what undoing this command must
    // bring back.
    MosaicCommand change(job, second);
    change.Redo(job);
    EXPECT_EQ(*job.Mosaic(), second);
    EXPECT_EQ(job.MosaicTiles().size, (chart::MosaicSize{2, 2}));
    for (const chart::MosaicTile& tile : job.MosaicTiles().tiles) {
        EXPECT_EQ(tile.palette, job.MosaicTiles().BestCommonPalette());
    }

    change.Undo(job);
    EXPECT_EQ(*job.Mosaic(), first);
    expectSameTiles(job.MosaicTiles(), MakeMosaicOf(first, job.Palettes()));
    make.Undo(job);
    EXPECT_FALSE(job.Mosaic().has_value());
    EXPECT_GT(make.Bytes(), first.picture.size() * sizeof(RGBValue));

    // Two redos and two undos, each reported once.
    ASSERT_EQ(heard.size(), 4u);
    for (const unsigned kinds : heard) {
        EXPECT_EQ(kinds, static_cast<unsigned>(ChangeKind::Mosaic));
    }
}

TEST(MosaicCommand, TilesFollowTheJobsPalettes) {
    Job job;
    const MosaicRecord record = recordOf({2, 1}, chart::TilePaletteRule::Each, 9);
    MosaicCommand(job, record).Redo(job);
    const chart::Mosaic before = job.MosaicTiles();
    palette::PaletteTable changed = job.Palettes();
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        // Takes each channel from 255, so 0x336699 would become 0xCC9966.
        changed(p, 1) = 0x00FFFFFF - changed(p, 1);
    }
    PalettesCommand(job, changed, "Palettes").Redo(job);
    expectSameTiles(job.MosaicTiles(), MakeMosaicOf(record, changed));
    // Without a tile whose colours moved, the comparison above could pass on tiles that never
    // followed the palettes.
    EXPECT_FALSE(
        job.MosaicTiles().tiles[0].mapping.ColorChoice == before.tiles[0].mapping.ColorChoice &&
        job.MosaicTiles().tiles[1].mapping.ColorChoice == before.tiles[1].mapping.ColorChoice);
}

} // namespace
