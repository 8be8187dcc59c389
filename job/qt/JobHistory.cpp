/*
 * Keeps commands in one vector that index_ splits in two: the steps below it are in effect, those
 * from it on were undone and wait for redo. A push cuts off the undone part, runs the command on
 * the job and only then trims from the front. The byte total follows the sizes recorded for the
 * steps kept.
 */
#include "job/qt/JobHistory.h"

#include <iterator>

namespace tessarine::job {

JobHistory::JobHistory(Job& job) : job_(job) {}

JobHistory::~JobHistory() = default;

void JobHistory::push(std::unique_ptr<JobCommand> command) {
    // The steps undone before can never be redone once a new step is made.
    while (steps_.size() > index_) {
        bytes_ -= steps_.back().bytes;
        steps_.pop_back();
    }
    command->Redo(job_);
    // Measured once and stored with the step, so that dropping it later takes off exactly what was
    // added.
    const std::size_t size = command->Bytes();
    steps_.push_back({std::move(command), size});
    bytes_ += size;
    index_ = steps_.size();
    trim();
    emit changed();
}

void JobHistory::trim() {
    // The oldest steps go first; the newest stays even when it alone is over the bound.
    std::size_t drop = 0;
    std::size_t bytes = bytes_;
    // At a limit of 100, a 101st step makes drop 1, and index_ falls from 101 to 100.
    while (steps_.size() - drop > 1 &&
           (steps_.size() - drop > static_cast<std::size_t>(stepLimit_) || bytes > byteLimit_)) {
        bytes -= steps_[drop].bytes;
        ++drop;
    }
    if (drop == 0) {
        return;
    }
    steps_.erase(steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(drop));
    bytes_ = bytes;
    index_ = index_ > drop ? index_ - drop : 0;
}

void JobHistory::undo() {
    if (!canUndo()) {
        return;
    }
    --index_;
    steps_[index_].command->Undo(job_);
    emit changed();
}

void JobHistory::redo() {
    if (!canRedo()) {
        return;
    }
    steps_[index_].command->Redo(job_);
    ++index_;
    emit changed();
}

QString JobHistory::undoText() const {
    return canUndo() ? QString::fromStdString(steps_[index_ - 1].command->Text()) : QString();
}

QString JobHistory::redoText() const {
    return canRedo() ? QString::fromStdString(steps_[index_].command->Text()) : QString();
}

void JobHistory::clear() {
    if (steps_.empty()) {
        return;
    }
    steps_.clear();
    index_ = 0;
    bytes_ = 0;
    emit changed();
}

void JobHistory::setLimits(int steps, std::size_t bytes) {
    stepLimit_ = steps < 1 ? 1 : steps;
    byteLimit_ = bytes;
    trim();
    emit changed();
}

} // namespace tessarine::job
