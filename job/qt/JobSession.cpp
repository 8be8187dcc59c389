/*
 * Turns each change the job reports into a Qt signal, and runs commands either through the history
 * or directly.
 */
#include "job/qt/JobSession.h"

namespace tessarine::job {

JobSession::JobSession() : history_(job_) {
    job_.Observe([this](const Change&) { emit changed(); });
}

JobSession::~JobSession() = default;

void JobSession::Do(std::unique_ptr<JobCommand> command) {
    history_.push(std::move(command));
}

void JobSession::Apply(std::unique_ptr<JobCommand> command) {
    command->Redo(job_);
}

} // namespace tessarine::job
