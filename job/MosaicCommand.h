#pragma once

#include <optional>

#include "job/JobCommands.h"
#include "job/MosaicRecord.h"

namespace tessarine::job {

// The job's mosaic made, changed or taken away ("Make Mosaic"). Undoing it brings back the
// mosaic before, or none.
class MosaicCommand final : public JobCommand {
public:
    MosaicCommand(const Job& job, std::optional<MosaicRecord> after);
    void Redo(Job& job) override;
    void Undo(Job& job) override;
    [[nodiscard]] std::string Text() const override;
    [[nodiscard]] std::size_t Bytes() const override;

private:
    std::optional<MosaicRecord> before_;
    std::optional<MosaicRecord> after_;
};

} // namespace tessarine::job
