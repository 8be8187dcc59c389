/*
 * Job commands are wrapped as Qt undo commands, and pushing one runs it at once; what the job then
 * reports to its observer goes out as changed().
 */
#include "job/qt/JobSession.h"

#include <QUndoCommand>

namespace tessarine::job {

namespace {

// One job command on Qt's undo stack.
class UndoStep final : public QUndoCommand {
public:
    UndoStep(Job& job, std::unique_ptr<JobCommand> command)
        : QUndoCommand(QString::fromStdString(command->Text())), job_(job),
          command_(std::move(command)) {}

    void redo() override { command_->Redo(job_); }
    void undo() override { command_->Undo(job_); }

private:
    Job& job_;
    std::unique_ptr<JobCommand> command_;
};

} // namespace

JobSession::JobSession() {
    // Qt takes a new limit only while the stack is empty, so it is set before the first push.
    stack_.setUndoLimit(UndoLimit);
    job_.Observe([this](const Change&) { emit changed(); });
}

JobSession::~JobSession() = default;

void JobSession::Do(std::unique_ptr<JobCommand> command) {
    stack_.push(new UndoStep(job_, std::move(command)));
}

} // namespace tessarine::job
