#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dialogs/qt/QtSystem.h"

namespace tessarine {

// The system under the main window's file dialog: the program's Qt dialogs, and a record
// of how the last open-file dialog ended. The dialog class tells its caller nothing when
// a dialog ends without a file, so a cancel and a path too long for its 255-byte buffer
// look alike to it; this record tells them apart, so that a cancel changes nothing and a
// path that cannot be passed on is reported by name.
class SourcePictureSystem final : public dialogs::QtSystem {
public:
    enum class Outcome {
        NotAsked,    // no open-file dialog since the last Forget()
        Chosen,      // the path is in the record
        Cancelled,   // the user closed the dialog without a file
        PathTooLong, // a file was chosen whose path does not fit the record's buffer
    };

    std::int32_t GetOpenFileName(dialogs::OPENFILENAME& record) override;

    void Forget();
    [[nodiscard]] Outcome LastOutcome() const { return outcome_; }
    // For PathTooLong: the chosen path and the most bytes a path may have.
    [[nodiscard]] const std::string& TooLongPath() const { return tooLongPath_; }
    [[nodiscard]] std::size_t PathLimit() const { return pathLimit_; }

private:
    Outcome outcome_ = Outcome::NotAsked;
    std::string tooLongPath_;
    std::size_t pathLimit_ = 0;
};

// The one system that the main windows' file dialogs run on.
SourcePictureSystem& SourcePictureDialogSystem();

} // namespace tessarine
