/*
 * Swaps the job's whole mosaic between two kept copies, the one before the command and the one it
 * puts in place, so undoing never has to compute anything.
 */
#include "job/MosaicCommand.h"

namespace tessarine::job {

namespace {

std::size_t recordBytes(const std::optional<MosaicRecord>& record) {
    if (!record) {
        return 0;
    }
    return sizeof(MosaicRecord) + record->originalPath.capacity() +
           record->picture.capacity() * sizeof(RGBValue);
}

} // namespace

// Build the command before the mosaic changes: the old one is read here, not in Redo.
MosaicCommand::MosaicCommand(const Job& job, std::optional<MosaicRecord> after)
    : before_(job.Mosaic()), after_(std::move(after)) {}

void MosaicCommand::Redo(Job& job) {
    setMosaic(job, after_);
}

void MosaicCommand::Undo(Job& job) {
    setMosaic(job, before_);
}

std::string MosaicCommand::Text() const {
    return after_ ? "Make Mosaic" : "Remove Mosaic";
}

std::size_t MosaicCommand::Bytes() const {
    return sizeof(*this) + recordBytes(before_) + recordBytes(after_);
}

} // namespace tessarine::job
