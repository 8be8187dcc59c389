#include "job/qt/Autosave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>

#include "platform/FileCommit.h"

namespace tessarine::job {

namespace {

constexpr const char* FilePrefix = "autosave-";
constexpr const char* FileSuffix = ".tessarine";
constexpr const char* LockSuffix = ".lock";
// The name an autosave that cannot be read is kept under, out of the way of the next starts.
constexpr const char* UnreadablePrefix = "unreadable-";
// A lock file is written in one go; one that says no process after this long never will.
constexpr qint64 GarbageLockSeconds = 10;

QString lockPathOf(const QString& autosavePath) {
    return autosavePath.chopped(static_cast<qsizetype>(qstrlen(FileSuffix))) +
           QLatin1String(LockSuffix);
}

} // namespace

Autosave::Autosave(ProjectSession& project, QString folder, std::chrono::milliseconds delay)
    : project_(project), folder_(std::move(folder)) {
    writer_.setMaxThreadCount(1);
    timer_.setSingleShot(true);
    timer_.setInterval(delay);
    connect(&timer_, &QTimer::timeout, this, &Autosave::WriteNow);

    if (!QDir().mkpath(folder_) || !QFileInfo(folder_).isDir()) {
        problem_ = QStringLiteral("the folder %1 cannot be made").arg(folder_);
        return;
    }
    // The process number keeps names apart between running instances; the random part keeps
    // a new instance from meeting the file of an ended one that had the same number.
    const QString name = QStringLiteral("%1%2-%3")
                             .arg(QLatin1String(FilePrefix))
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    filePath_ = QDir(folder_).filePath(name + QLatin1String(FileSuffix));
    auto lock = std::make_unique<QLockFile>(lockPathOf(filePath_));
    // A lock is never stale by age; only the end of its process frees it.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        lock_ = std::move(lock);
    } else {
        problem_ = lock->error() == QLockFile::PermissionError
                       ? QStringLiteral("the folder %1 cannot be written to").arg(folder_)
                       : QStringLiteral("no lock could be taken in %1").arg(folder_);
    }
    connect(&project_.Session(), &JobSession::changed, this, &Autosave::schedule);
    connect(&project_, &ProjectSession::stateChanged, this, &Autosave::schedule);
}

Autosave::~Autosave() {
    timer_.stop();
    writer_.waitForDone();
    if (lock_ != nullptr) {
        if (!keepForNextStart_ || !written_) {
            QFile::remove(filePath_);
        }
        lock_->unlock();
    }
}

QString Autosave::StateFolder() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // The folder must be absolute to count; otherwise the default applies.
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.local/state");
    }
    return base + QStringLiteral("/tessarine");
}

void Autosave::schedule() {
    // A change after the end was announced (a logout that was cancelled) belongs to the
    // running program again: a clean end then leaves nothing behind.
    keepForNextStart_ = false;
    // The first change after a write starts the clock; later ones ride along, so that a
    // stream of changes is still written every delay.
    if (!timer_.isActive()) {
        timer_.start();
    }
}

void Autosave::WriteNow() {
    timer_.stop();
    if (lock_ == nullptr) {
        return;
    }
    const QString path = filePath_;
    if (!project_.Changed()) {
        // Saved, or nothing done yet: there is nothing a crash could lose.
        if (written_) {
            written_ = false;
            writer_.start([path] { QFile::remove(path); });
        }
        return;
    }
    // The job as it stands is copied here, on the thread that owns it, in a fraction of a
    // millisecond; making its bytes (a few milliseconds) and the disk are the writer's.
    auto project = std::make_shared<Project>();
    project->job = project_.Session().Current().Snapshot();
    project->autosaveOf = project_.Path();
    // The original picture goes with it, as in a project: from what the session holds, or
    // read from its file by the writer.
    const bool known = project_.KnowsOriginal();
    if (known) {
        project_.AddKnownOriginal(*project);
    }
    written_ = true;
    writer_.start([path, project, known, cache = originalRead_, self = QPointer<Autosave>(this)] {
        if (!known && !project->job.source.originalPath.empty()) {
            const QString original =
                QFile::decodeName(QByteArray::fromStdString(project->job.source.originalPath));
            const QFileInfo file(original);
            if (cache->path != original || cache->size != file.size() ||
                cache->modified != file.lastModified()) {
                Project read;
                read.job.source.originalPath = project->job.source.originalPath;
                TakeOriginal(read);
                *cache = {original, file.size(), file.lastModified(), read.originalBytes,
                          read.originalSha256};
            }
            project->originalBytes = cache->bytes;
            project->originalSha256 = cache->sha256;
        }
        const QByteArray bytes = ProjectBytes(*project);
        if (const auto written = platform::CommitFile(
                QFile::encodeName(path).toStdString(),
                std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
            !written) {
            // Said on the autosave's own thread, once.
            QMetaObject::invokeMethod(self,
                                      [self, reason = QString::fromStdString(written.error())] {
                                          self->tellProblem(reason);
                                      });
        }
    });
}

void Autosave::tellProblem(const QString& reason) {
    if (problemTold_) {
        return;
    }
    problemTold_ = true;
    problem_ = reason;
    emit cannotWrite(reason);
}

void Autosave::KeepForNextStart() {
    WriteNow();
    Wait();
    keepForNextStart_ = true;
}

void Autosave::Wait() {
    writer_.waitForDone();
}

std::optional<Autosave::Leftover> Autosave::FindLeftover(const QString& folder) {
    const QDir dir(folder);
    // A lock that says no process (empty or garbage, as a crash while it was written leaves
    // it) holds nothing; once it is older than any lock being written, it goes, and the
    // autosave it held can be offered.
    for (const QFileInfo& lockFile : dir.entryInfoList(
             {QLatin1String(FilePrefix) + QLatin1Char('*') + QLatin1String(LockSuffix)},
             QDir::Files)) {
        QLockFile lock(lockFile.filePath());
        qint64 pid = 0;
        QString host;
        QString application;
        if (!lock.getLockInfo(&pid, &host, &application) &&
            lockFile.lastModified().secsTo(QDateTime::currentDateTime()) >= GarbageLockSeconds) {
            QFile::remove(lockFile.filePath());
        }
    }
    // An instance that ended before its first write leaves only its lock: nothing to offer,
    // and nothing to keep.
    for (const QFileInfo& lockFile : dir.entryInfoList(
             {QLatin1String(FilePrefix) + QLatin1Char('*') + QLatin1String(LockSuffix)},
             QDir::Files)) {
        const QString autosavePath =
            lockFile.filePath().chopped(static_cast<qsizetype>(qstrlen(LockSuffix))) +
            QLatin1String(FileSuffix);
        if (QFile::exists(autosavePath)) {
            continue;
        }
        QLockFile lock(lockFile.filePath());
        lock.setStaleLockTime(0);
        if (lock.tryLock(0)) {
            lock.unlock();
        }
    }
    const QFileInfoList files = dir.entryInfoList(
        {QLatin1String(FilePrefix) + QLatin1Char('*') + QLatin1String(FileSuffix)}, QDir::Files,
        QDir::Time);
    for (const QFileInfo& file : files) {
        auto lock = std::make_shared<QLockFile>(lockPathOf(file.filePath()));
        lock->setStaleLockTime(0);
        // Taken only when no running instance holds it: its writer has ended.
        if (lock->tryLock(0)) {
            return Leftover{file.filePath(), file.lastModified(), std::move(lock)};
        }
    }
    return std::nullopt;
}

QString Autosave::KeepAside(Leftover& leftover) {
    const QFileInfo file(leftover.path);
    const QString aside = file.dir().filePath(QLatin1String(UnreadablePrefix) + file.fileName());
    QFile::remove(aside);
    const QString kept = QFile::rename(leftover.path, aside) ? aside : leftover.path;
    if (leftover.lock != nullptr) {
        leftover.lock->unlock();
    }
    return kept;
}

void Autosave::Discard(Leftover& leftover) {
    QFile::remove(leftover.path);
    if (leftover.lock != nullptr) {
        leftover.lock->unlock();
    }
}

} // namespace tessarine::job
