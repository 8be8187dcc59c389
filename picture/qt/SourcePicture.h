#pragma once

#include <atomic>
#include <cstdint>

#include <QImage>
#include <QString>

namespace tessarine::picture {

// Why a picture file could not become the source picture.
enum class PictureProblem {
    None,        // the picture was read
    Missing,     // no file of that name
    NotAFile,    // the name names a folder, a device or another non-file
    Unreadable,  // the file exists but cannot be opened for reading
    NotAPicture, // no installed image reader knows the content
    Damaged,     // the content claims a known format but does not decode
    TooLarge,    // the picture would need more memory than the reader may allocate
    Cancelled,   // the user stopped the loading
};

// A source picture read from a file, or the reason why not. The decoder never needs more
// than AllocationLimitMegabytes for one picture. JPEG, PNG, BMP and GIF files are decoded in
// bands of rows, under the JPEG library's own cap on its memory (a progressive JPEG keeps
// every coefficient of the whole picture; an interlaced PNG is held whole); the other formats go
// through Qt's image reader, whose need is worked out from the header before any pixel
// memory is reserved. A picture that needs more is refused as too large.
struct SourcePicture {
    // 80 MB holds a 20-megapixel picture at four bytes per pixel (JPEG and PNG photos of
    // any size are decoded in bands), and keeps the whole program below 150 MB whatever a
    // file's header claims.
    static constexpr int AllocationLimitMegabytes = 80;
    // Icon files hold several pictures; the one of this side matches the source box.
    static constexpr int PreferredIconSide = 32;
    // No picture of the largest sides read (65535 x 65535), even stored uncompressed at 16
    // bits per channel with transparency, fills a larger file, metadata and all: a larger
    // file is refused before any of it is read.
    static constexpr std::int64_t LargestFileBytes =
        std::int64_t{65535} * 65535 * 8 + std::int64_t{256} * 1024 * 1024;

    QImage picture;
    PictureProblem problem = PictureProblem::None;
    // The whole picture's size as the file stores it (after the orientation for the fit),
    // also when the picture itself holds only the part that is needed.
    QSize size;
    // The size the header claimed, when the picture was refused as too large.
    QSize claimedSize;
    // The file ended (or broke off) before the picture's last row: what could be read is
    // there, and the missing part is grey.
    bool endsEarly = false;

    [[nodiscard]] bool loaded() const { return problem == PictureProblem::None; }

    // Reads the picture in the file at path (a local path; no shell or URL handling) for
    // the source box, which shows it unscaled at its top left: only the top-left 32 x 32
    // pixels are decoded (a JPEG decoder skips the rest), so picture holds at most those.
    // Setting cancel from another thread stops a JPEG, PNG or BMP file's loading (the
    // result is then Cancelled).
    static SourcePicture Load(const QString& path, const std::atomic<bool>* cancel = nullptr);
    // The same for a box of any size: only the top-left box of the picture is decoded.
    static SourcePicture LoadTopLeft(const QString& path, QSize box,
                                     const std::atomic<bool>* cancel = nullptr);
};

// The reason in plain words, to follow "This file is ": "damaged", "too large", ...
QString PictureProblemReason(PictureProblem problem);

// The whole text of the message that tells the user why the file at path was not loaded.
QString PictureProblemMessage(const QString& path, const SourcePicture& result);

// What the windows say of a picture that loaded but ended early.
QString PictureEndsEarlyMessage();

} // namespace tessarine::picture

namespace tessarine {
// The program names a source picture and its problems as its own.
using picture::PictureEndsEarlyMessage;
using picture::PictureProblem;
using picture::PictureProblemMessage;
using picture::PictureProblemReason;
using picture::SourcePicture;
} // namespace tessarine
