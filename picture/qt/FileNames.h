#pragma once

#include <QByteArray>
#include <QString>

#include "platform/Expected.h"

namespace tessarine::picture {

// A Linux file name is any string of bytes; one that is not UTF-8 (a Latin-1 "caf\xe9.png")
// still names a file. Qt turns such bytes into U+FFFD and the name is lost, so the program
// reads its arguments itself: bytes of valid UTF-8 become their characters, and every other
// byte b becomes the lone surrogate U+DC00 + b. The name then goes back to its exact bytes,
// and in JSON the surrogate is written as the escape \udcXX, plain ASCII, from which a
// reader gets the byte back (Python's os.fsencode does exactly this).
QString NameFromBytes(const QByteArray& bytes);
QByteArray BytesFromName(const QString& name);

// Whether the name holds a byte that is not UTF-8.
bool HasForeignBytes(const QString& name);

// The name for a file's own name in a chart file's name: each foreign byte becomes U+FFFD,
// so the chart is written under a name that is UTF-8 and that the JSON names exactly.
QString ChartNameFromName(const QString& name);

// Text for the error stream, one line whatever a file name holds: control characters and
// foreign bytes are written as \xHH.
QString PrintableText(const QString& text);

// Why a file was not opened for reading.
struct FileRefusal {
    enum class Kind {
        Missing,    // no file of the name
        NotAFile,   // a folder, a FIFO, a device or another non-file
        Unreadable, // a file that cannot be opened; error says why
    };
    Kind kind = Kind::Unreadable;
    int error = 0; // the system's error number
};

// Opens the file whose name has these bytes for reading, only where it is a regular file (a
// link to one counts): a FIFO or a device is refused from its status alone, before anything
// opens it, so that nothing waits for a writer that never comes. The opening itself never
// waits either (it is non-blocking, and the open file is checked again, should the name
// have changed in between); the descriptor given back blocks as usual and is the caller's
// to close.
platform::Expected<int, FileRefusal> OpenRegularFile(const QByteArray& name);

// Holds a picture file open by its exact bytes while it is read, and gives a path to it
// that Qt can open: the file itself where its name is UTF-8, or the open file in /proc
// where it is not. A file that cannot be opened keeps its name, so that the reader reports
// why.
class PictureFileAccess {
public:
    explicit PictureFileAccess(const QString& name);
    ~PictureFileAccess();
    PictureFileAccess(const PictureFileAccess&) = delete;
    PictureFileAccess& operator=(const PictureFileAccess&) = delete;

    [[nodiscard]] const QString& Path() const { return path_; }

private:
    int descriptor_ = -1;
    QString path_;
};

} // namespace tessarine::picture
