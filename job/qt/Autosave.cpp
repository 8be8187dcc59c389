#include "job/qt/Autosave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

namespace tessarine::job {

namespace {

constexpr const char* FilePrefix = "autosave-";
constexpr const char* FileSuffix = ".tessarine";
constexpr const char* LockSuffix = ".lock";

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

    if (!QDir().mkpath(folder_)) {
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
    writer_.start([path, project, known, cache = originalRead_] {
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
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) {
            file.commit();
        }
    });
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

void Autosave::Discard(Leftover& leftover) {
    QFile::remove(leftover.path);
    if (leftover.lock != nullptr) {
        leftover.lock->unlock();
    }
}

} // namespace tessarine::job
