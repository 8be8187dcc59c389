#pragma once

#include <memory>

#include <QObject>

#include "job/Job.h"
#include "job/JobCommands.h"
#include "job/qt/JobHistory.h"

namespace tessarine::job {

// The job of one set of windows and its undo history. Every window that shows the job holds
// the session (a shared pointer, so that a window may outlive the main window), observes
// the job, and changes it only through Do() or Apply().
class JobSession final : public QObject {
    Q_OBJECT

public:
    // The history keeps at most this many steps; the oldest are dropped.
    static constexpr int UndoLimit = JobHistory::DefaultStepLimit;

    JobSession();
    ~JobSession() override;

    [[nodiscard]] Job& Current() { return job_; }
    [[nodiscard]] const Job& Current() const { return job_; }
    [[nodiscard]] JobHistory& UndoStack() { return history_; }

    // Makes the command and keeps it as one step of the history.
    void Do(std::unique_ptr<JobCommand> command);
    // Makes the command without a step of the history: what no one undoes (typing in a
    // settings box, the chart built last, a whole job opened).
    void Apply(std::unique_ptr<JobCommand> command);

signals:
    // The job changed; the same news observers of the job get, as a Qt signal.
    void changed();

private:
    Job job_;
    JobHistory history_;
};

} // namespace tessarine::job
