#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include "job/qt/ProjectSession.h"

namespace tessarine::job {

// Keeps a copy of the job in the user's state folder while it has changes not saved, so that
// a crash loses at most the last few seconds. Each running Tessarine writes its own file,
// held by a lock file of its own; a file whose lock is left by a process that has ended is
// what the next start offers to recover. The job is copied on the calling (GUI) thread,
// which is quick; its bytes are made and written by a thread of the autosave's own.
class Autosave final : public QObject {
    Q_OBJECT

public:
    // Changes are written at most this long after they are made.
    static constexpr std::chrono::milliseconds DefaultDelay{2000};

    Autosave(ProjectSession& project, QString folder,
             std::chrono::milliseconds delay = DefaultDelay);
    // Waits for the last write, then removes the file and the lock: a clean end leaves
    // nothing behind.
    ~Autosave() override;

    // $XDG_STATE_HOME/tessarine, by default ~/.local/state/tessarine.
    [[nodiscard]] static QString StateFolder();

    // This instance's autosave file (it exists only while there is something to recover).
    [[nodiscard]] const QString& FilePath() const { return filePath_; }
    // Whether the lock was taken; without it nothing is written.
    [[nodiscard]] bool Active() const { return lock_ != nullptr; }
    // Why the autosave keeps no copy, or could not write the last one ("the folder ... cannot
    // be made", "No space left on device"); empty while all is well.
    [[nodiscard]] const QString& Problem() const { return problem_; }

    // Writes at once what the job holds (or removes the file when nothing is unsaved).
    void WriteNow();
    // The program is being ended from outside (the desktop session ends, or a signal asks):
    // what the job holds is written now, and the file stays when the autosave ends, for the
    // next start to offer.
    void KeepForNextStart();
    // Waits until every write handed to the writing thread is done.
    void Wait();

    // An autosave left by an instance that ended without cleaning up. While it is held, no
    // other start offers it.
    struct Leftover {
        QString path;
        QDateTime written;
        std::shared_ptr<QLockFile> lock;
    };
    // The newest such file in the folder, if any. Locks left without a file are removed.
    [[nodiscard]] static std::optional<Leftover> FindLeftover(const QString& folder);
    // Removes the file and its lock.
    static void Discard(Leftover& leftover);
    // Keeps a file that cannot be read under another name beside it, where no start offers
    // it again, and frees its lock. Returns where it is now.
    static QString KeepAside(Leftover& leftover);

signals:
    // A copy could not be written, and why; told once.
    void cannotWrite(const QString& reason);

private:
    void schedule();
    void tellProblem(const QString& reason);

    ProjectSession& project_;
    QString folder_;
    QString filePath_;
    std::unique_ptr<QLockFile> lock_;
    QTimer timer_;
    QThreadPool writer_;
    bool written_ = false;
    bool keepForNextStart_ = false;
    QString problem_;
    bool problemTold_ = false;
    // The original picture's bytes last read for an autosave, touched only by the writing
    // thread: a file unchanged since is not read again every few seconds.
    struct OriginalRead {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        QByteArray bytes;
        QString sha256;
    };
    std::shared_ptr<OriginalRead> originalRead_ = std::make_shared<OriginalRead>();
};

} // namespace tessarine::job
