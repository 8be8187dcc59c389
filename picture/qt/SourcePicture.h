#pragma once

#include <QImage>
#include <QString>

namespace tessarine {

// Why a picture file could not become the source picture.
enum class PictureProblem {
    None,        // the picture was read
    Missing,     // no file of that name
    NotAFile,    // the name names a folder, a device or another non-file
    Unreadable,  // the file exists but cannot be opened for reading
    NotAPicture, // no installed image reader knows the content
    Damaged,     // the content claims a known format but does not decode
    TooLarge,    // the picture would need more memory than the reader may allocate
};

// A source picture read from a file with Qt's image reader, or the reason why not.
// The reader never allocates more than AllocationLimitMegabytes: a header that claims a
// larger picture is refused before any pixel memory is reserved.
struct SourcePicture {
    // 256 MB holds an 8192 x 8192 picture at four bytes per pixel, far beyond any picture
    // whose top-left 32 x 32 pixels someone wants to map, and still small enough that
    // a forged header cannot make the program reserve gigabytes.
    static constexpr int AllocationLimitMegabytes = 256;
    // Icon files hold several pictures; the one of this side matches the source box.
    static constexpr int PreferredIconSide = 32;

    QImage picture;
    PictureProblem problem = PictureProblem::None;
    // The size the header claimed, when the picture was refused as too large.
    QSize claimedSize;

    [[nodiscard]] bool loaded() const { return problem == PictureProblem::None; }

    // Reads the picture in the file at path (a local path; no shell or URL handling).
    static SourcePicture Load(const QString& path);
};

// The reason in plain words, to follow "This file is ": "damaged", "too large", ...
QString PictureProblemReason(PictureProblem problem);

// The whole text of the message that tells the user why the file at path was not loaded.
QString PictureProblemMessage(const QString& path, const SourcePicture& result);

} // namespace tessarine
