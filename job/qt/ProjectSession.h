#pragma once

#include <memory>

#include <QLockFile>
#include <QObject>
#include <QString>

#include "job/qt/JobSession.h"
#include "job/qt/ProjectFile.h"

namespace tessarine::job {

// The job's place on disk: the project file it was opened from or last saved to, whether it
// has changed since, and the original picture's bytes that a project opened elsewhere
// brought along.
class ProjectSession final : public QObject {
    Q_OBJECT

public:
    explicit ProjectSession(JobSession& session);
    ~ProjectSession() override;

    [[nodiscard]] JobSession& Session() const { return session_; }
    // The project file, empty until the job has been saved or opened.
    [[nodiscard]] const QString& Path() const { return path_; }
    // Whether the job changed since it was saved or opened (or since the start).
    [[nodiscard]] bool Changed() const { return changed_; }
    // Whether closing would lose work someone would miss: since the last save, hand edits,
    // progress marks, a fitted picture, a mosaic, or any change to a job that has a project
    // file. A job of pictures loaded as they are and plain mappings never counts.
    [[nodiscard]] bool HasUnsavedWork() const;
    // The name the windows give the job: the project file's name, or "Untitled".
    [[nodiscard]] QString DisplayName() const;

    // The job as a project, with the original picture's bytes and digest.
    [[nodiscard]] Project CurrentProject() const;
    // The original picture's bytes and digest when the session already holds them for the
    // job's source (a project opened, saved or recovered); without reading any file.
    [[nodiscard]] bool KnowsOriginal() const;
    void AddKnownOriginal(Project& project) const;

    // The original picture's bytes that a project brought along, when the original file the
    // source names is no longer there as it was (missing, or changed since): what a fit is
    // to be redone from. Empty when the file itself serves, or when nothing was embedded.
    [[nodiscard]] QByteArray OriginalForFit() const;

    // Saves the job to the file; returns the problem, or empty on success.
    QString Save(const QString& path);
    // Whether another running Tessarine (or another job of this one) has the project file
    // open: it holds the file's lock.
    [[nodiscard]] bool OpenElsewhere(const QString& path) const;
    // Whether the project file is no longer what this job opened or saved there (another
    // program or instance wrote it since). A file that has gone counts as unchanged.
    [[nodiscard]] bool ChangedOnDisk() const;
    // Opens the project in the file as a copy: the job has no file, and counts as changed.
    QString OpenCopy(const QString& path);
    // Replaces the job with the project in the file in one step and clears the undo history;
    // returns the problem (nothing of the job changes then), or empty on success.
    QString Open(const QString& path);
    // Starts the job afresh with the state given, as nothing to save and with no history.
    void Begin(JobState state);
    // Replaces the job with a project read elsewhere (a recovered autosave): the job counts
    // as changed, and belongs to the project file the autosave names, if any.
    void Recover(const Project& project);
    // The job's changes since the last save are given up (the user chose to discard them):
    // nothing counts as unsaved any more.
    void Discard();

signals:
    // The file or the changed state moved on.
    void stateChanged();

private:
    void restore(const Project& project);

    // Holds the project file's lock while the job is the file's; records what the file
    // held when the job last read or wrote it.
    void takeFile(const QString& path, const QByteArray& bytes);

    JobSession& session_;
    int observer_ = 0;
    QString path_;
    std::unique_ptr<QLockFile> fileLock_;
    QByteArray fileDigest_;
    bool changed_ = false;
    bool restoring_ = false;
    // The original picture a project brought, kept for the path it belongs to.
    std::string originalPath_;
    QByteArray originalBytes_;
    QString originalSha256_;
};

} // namespace tessarine::job
