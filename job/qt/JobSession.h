#pragma once

#include <memory>

#include <QObject>
#include <QUndoStack>

#include "job/Job.h"
#include "job/JobCommands.h"

namespace tessarine::job {

// The job of one main window and its undo history. Every window that shows the job holds
// the session (a shared pointer, so that a window may outlive the main window), observes
// the job, and changes it only through Do().
class JobSession final : public QObject {
    Q_OBJECT

public:
    // The history keeps at most this many steps; the oldest are dropped.
    static constexpr int UndoLimit = 100;

    JobSession();
    ~JobSession() override;

    [[nodiscard]] Job& Current() { return job_; }
    [[nodiscard]] const Job& Current() const { return job_; }
    [[nodiscard]] QUndoStack& UndoStack() { return stack_; }

    // Makes the command and keeps it as one step of the history.
    void Do(std::unique_ptr<JobCommand> command);

signals:
    // The job changed; the same news observers of the job get, as a Qt signal.
    void changed();

private:
    Job job_;
    QUndoStack stack_;
};

} // namespace tessarine::job
