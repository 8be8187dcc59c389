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
// The decoder never needs more than AllocationLimitMegabytes for one picture: before any
// pixel memory is reserved, the need is worked out from the header (the pixels at their
// decoded depth, or the coefficient buffer of a progressive JPEG) and a picture that
// needs more is refused as too large.
struct SourcePicture {
    // 80 MB holds a 20-megapixel picture at four bytes per pixel (JPEG photos of any
    // size decode at a reduced size for the fit), and keeps the whole program below
    // 150 MB whatever a file's header claims.
    static constexpr int AllocationLimitMegabytes = 80;
    // Icon files hold several pictures; the one of this side matches the source box.
    static constexpr int PreferredIconSide = 32;

    QImage picture;
    PictureProblem problem = PictureProblem::None;
    // The whole picture's size as the file stores it (after the orientation for the fit),
    // also when the picture itself holds only the part that is needed.
    QSize size;
    // The size the header claimed, when the picture was refused as too large.
    QSize claimedSize;

    [[nodiscard]] bool loaded() const { return problem == PictureProblem::None; }

    // Reads the picture in the file at path (a local path; no shell or URL handling) for
    // the source box, which shows it unscaled at its top left: only the top-left 32 x 32
    // pixels are decoded (a JPEG decoder skips the rest), so picture holds at most those.
    static SourcePicture Load(const QString& path);
    // The same for a box of any size: only the top-left box of the picture is decoded.
    static SourcePicture LoadTopLeft(const QString& path, QSize box);
};

// The reason in plain words, to follow "This file is ": "damaged", "too large", ...
QString PictureProblemReason(PictureProblem problem);

// The whole text of the message that tells the user why the file at path was not loaded.
QString PictureProblemMessage(const QString& path, const SourcePicture& result);

} // namespace tessarine
