/*
 * Keeps a job tied to its project file and tells listeners when the file or the changed state
 * moves on. An observer on the job raises the changed flag; Save, Open, OpenCopy, Begin, Recover
 * and Discard settle it again. The four that replace the job go through restore(), then set the
 * path, lock, digest and flag themselves. The original picture is held with the path it belongs
 * to, and is used only while the job's source names that same path.
 */
#include "job/qt/ProjectSession.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "job/ProjectLimits.h"

namespace tessarine::job {

ProjectSession::ProjectSession(JobSession& session) : session_(session) {
    // Only the first change after a clean state emits; later ones find the flag already up.
    // Changes made by restore() are passed over, since its callers set the flag themselves.
    observer_ = session_.Current().Observe([this](const Change&) {
        if (!restoring_ && !changed_) {
            changed_ = true;
            emit stateChanged();
        }
    });
}

ProjectSession::~ProjectSession() {
    // The observer captures this object, and the job session is only referenced here, so it may
    // live on and call it.
    session_.Current().Forget(observer_);
}

bool ProjectSession::HasUnsavedWork() const {
    if (!changed_) {
        return false;
    }
    if (!path_.isEmpty()) {
        return true;
    }
    const Job& job = session_.Current();
    const auto& done = job.AllDone();
    return !job.EditedPalettes().empty() ||
           std::ranges::any_of(done, [](const DoneCells& cells) { return cells.any(); }) ||
           job.Source().fit.has_value() || job.Mosaic().has_value();
}

QString ProjectSession::DisplayName() const {
    return path_.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(path_).fileName();
}

bool ProjectSession::KnowsOriginal() const {
    return !originalPath_.empty() && originalPath_ == session_.Current().Source().originalPath;
}

void ProjectSession::AddKnownOriginal(Project& project) const {
    // The path is compared with the project's own source, not the current job's, so a project
    // describing another picture is left as it is.
    if (!originalPath_.empty() && originalPath_ == project.job.source.originalPath) {
        project.originalBytes = originalBytes_;
        project.originalSha256 = originalSha256_;
    }
}

Project ProjectSession::CurrentProject() const {
    Project project;
    project.job = session_.Current().Snapshot();
    // Held bytes win over the file on disk, so saving again keeps the picture the project came
    // with even if that file has since changed or gone.
    if (!originalPath_.empty() && originalPath_ == project.job.source.originalPath) {
        project.originalBytes = originalBytes_;
        project.originalSha256 = originalSha256_;
    } else {
        TakeOriginal(project);
    }
    return project;
}

QByteArray ProjectSession::OriginalForFit() const {
    const std::string& path = session_.Current().Source().originalPath;
    if (originalBytes_.isEmpty() || path.empty() || path != originalPath_) {
        return {};
    }
    Project onDisk;
    onDisk.job.source.originalPath = path;
    TakeOriginal(onDisk);
    // A missing file leaves the digest empty, which differs from the recorded one, so the embedded
    // bytes are returned.
    return onDisk.originalSha256 == originalSha256_ ? QByteArray() : originalBytes_;
}

namespace {

// The lock of a project file: a hidden file beside it, as editors keep them.
QString lockPathOf(const QString& path) {
    const QFileInfo file(path);
    return file.dir().filePath(QStringLiteral(".%1.lock").arg(file.fileName()));
}

// What the project file holds now; empty when it cannot be read.
QByteArray bytesOnDisk(const QString& path) {
    QFile file(path);
    // Reading stops one byte past the limit: memory stays bounded, yet a file grown beyond the
    // limit still differs from one exactly at it.
    return file.open(QIODevice::ReadOnly) ? file.read(LargestProjectFile + 1) : QByteArray();
}

QByteArray digestOf(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

void ProjectSession::takeFile(const QString& path, const QByteArray& bytes) {
    fileDigest_ = digestOf(bytes);
    const QString lockPath = lockPathOf(path);
    // Saving again to the same file keeps the lock without a gap. This relies on path_ still
    // naming the file the lock was taken for.
    if (fileLock_ != nullptr && fileLock_->isLocked() && path == path_) {
        return;
    }
    fileLock_.reset();
    auto lock = std::make_unique<QLockFile>(lockPath);
    // Only the end of its process frees a lock, never its age.
    lock->setStaleLockTime(0);
    // Failing to get the lock is no error: fileLock_ stays null and the job carries on with the
    // file.
    if (lock->tryLock(0)) {
        fileLock_ = std::move(lock);
    }
}

bool ProjectSession::OpenElsewhere(const QString& path) const {
    // The job's own lock would otherwise look like somebody else's.
    if (fileLock_ != nullptr && path == path_) {
        return false;
    }
    QLockFile lock(lockPathOf(path));
    lock.setStaleLockTime(0);
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    // Only a lock held by another counts; failing for another reason, such as a folder that cannot
    // be written, does not.
    return lock.error() == QLockFile::LockFailedError;
}

bool ProjectSession::ChangedOnDisk() const {
    if (path_.isEmpty() || fileDigest_.isEmpty()) {
        return false;
    }
    QFile file(path_);
    if (!file.exists()) {
        return false;
    }
    // A file that exists but cannot be read cannot be shown to be the same, so it counts as
    // changed.
    if (!file.open(QIODevice::ReadOnly)) {
        return true;
    }
    return digestOf(file.read(LargestProjectFile + 1)) != fileDigest_;
}

QString ProjectSession::OpenCopy(const QString& path) {
    ProjectReading reading = ReadProjectFile(path);
    if (!reading.project.has_value()) {
        return reading.problem;
    }
    restore(*reading.project);
    path_.clear();
    fileLock_.reset();
    fileDigest_.clear();
    changed_ = true;
    emit stateChanged();
    return {};
}

QString ProjectSession::Save(const QString& path) {
    const Project project = CurrentProject();
    const QByteArray bytes = ProjectBytes(project);
    QString problem = WriteProjectFile(path, bytes);
    if (problem.isEmpty()) {
        // Must come before path_ is assigned. Saving a job of A as B, takeFile sees B against the
        // old A, drops A's lock and takes B's; the other way round it would keep A's.
        takeFile(path, bytes);
        path_ = path;
        changed_ = false;
        // From here on the session holds the original as just saved, so the next save need not
        // read it again.
        originalPath_ = project.job.source.originalPath;
        originalBytes_ = project.originalBytes;
        originalSha256_ = project.originalSha256;
        emit stateChanged();
    }
    return problem;
}

QString ProjectSession::Open(const QString& path) {
    ProjectReading reading = ReadProjectFile(path);
    if (!reading.project.has_value()) {
        return reading.problem;
    }
    restore(*reading.project);
    takeFile(path, bytesOnDisk(path));
    path_ = path;
    changed_ = false;
    emit stateChanged();
    return {};
}

void ProjectSession::Begin(JobState state) {
    Project start;
    start.job = std::move(state);
    restore(start);
    path_.clear();
    fileLock_.reset();
    fileDigest_.clear();
    if (changed_) {
        changed_ = false;
        emit stateChanged();
    }
}

void ProjectSession::Recover(const Project& project) {
    restore(project);
    path_ = project.autosaveOf;
    // path_ already names the new file here, so a lock left over from the old one would pass
    // takeFile's same-path check and be kept.
    fileLock_.reset();
    fileDigest_.clear();
    if (!path_.isEmpty()) {
        // The file as it is now is the one the recovered job replaces when it is saved.
        takeFile(path_, bytesOnDisk(path_));
    }
    changed_ = true;
    emit stateChanged();
}

void ProjectSession::Discard() {
    if (changed_) {
        changed_ = false;
        emit stateChanged();
    }
}

void ProjectSession::restore(const Project& project) {
    originalPath_ = project.job.source.originalPath;
    originalBytes_ = project.originalBytes;
    originalSha256_ = project.originalSha256;
    // The history belongs to the job that is replaced: its steps cannot apply to this one.
    session_.UndoStack().clear();
    // Applying the command changes the job; without this flag the observer would report a freshly
    // opened project as changed.
    restoring_ = true;
    session_.Apply(std::make_unique<RestoreCommand>(session_.Current(), project.job));
    restoring_ = false;
}

} // namespace tessarine::job
