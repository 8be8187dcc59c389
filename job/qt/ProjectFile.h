#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "job/JobState.h"

namespace tessarine::job {

// What a `.tessarine` project file holds: the job, and the original picture's file as it was
// when the project was saved, so that a fit can be redone on another machine.
struct Project {
    JobState job;
    // The original file's bytes when they were small enough to embed, else empty.
    QByteArray originalBytes;
    // The original file's SHA-256 in lower-case hexadecimal; empty when there is no original
    // (the built-in picture) or it could not be read.
    QString originalSha256;
    // Only in an autosave: the project file the job was opened from or saved to, empty for a
    // job never saved, so that a recovered job is saved where it belongs.
    QString autosaveOf;
};

// The project as the file's UTF-8 JSON.
[[nodiscard]] QByteArray ProjectBytes(const Project& project);

// A project read back, or why not: `problem` says what is wrong, in a sentence that fits
// after "The project ... cannot be opened: ".
struct ProjectReading {
    std::optional<Project> project;
    QString problem;
};
[[nodiscard]] ProjectReading ReadProject(const QByteArray& bytes);

// Reads the file, refusing one too large to be a project before reading it. The problem
// names the file.
[[nodiscard]] ProjectReading ReadProjectFile(const QString& path);

// Writes the bytes whole or not at all. Returns the problem, naming the file; empty on
// success.
[[nodiscard]] QString WriteProjectFile(const QString& path, const QByteArray& bytes);

// Fills the original's digest and, up to the embedding limit, its bytes from the file the
// job's source names. Leaves both empty when there is no such file.
void TakeOriginal(Project& project);

// Whether the path names a project file by its suffix.
[[nodiscard]] bool IsProjectPath(const QString& path);

} // namespace tessarine::job
