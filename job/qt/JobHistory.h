#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <QObject>
#include <QString>

#include "job/Job.h"
#include "job/JobCommands.h"

namespace tessarine::job {

// The job's undo history: the commands made, in order, and how many of them are in effect.
// It is bounded both by the number of steps and by the memory they hold, so that a long
// evening of large steps (mappings, imports, whole tiles) cannot grow without end; the
// oldest steps go first, and the newest step is always kept, whatever its size.
class JobHistory final : public QObject {
    Q_OBJECT

public:
    static constexpr int DefaultStepLimit = 100;
    static constexpr std::size_t DefaultByteLimit = std::size_t{64} * 1024 * 1024;

    explicit JobHistory(Job& job);
    ~JobHistory() override;

    // Makes the command and keeps it as the newest step; steps undone before are dropped.
    void push(std::unique_ptr<JobCommand> command);
    void undo();
    void redo();
    [[nodiscard]] bool canUndo() const { return index_ > 0; }
    [[nodiscard]] bool canRedo() const { return index_ < steps_.size(); }
    // What undo and redo would take back or make again: "Pencil", "Closest Color".
    [[nodiscard]] QString undoText() const;
    [[nodiscard]] QString redoText() const;
    // The steps kept, and how many of them are in effect.
    [[nodiscard]] int count() const { return static_cast<int>(steps_.size()); }
    [[nodiscard]] int index() const { return static_cast<int>(index_); }
    // The memory the kept steps hold, by their own account.
    [[nodiscard]] std::size_t bytes() const { return bytes_; }
    // Forgets every step (the job itself stays as it is).
    void clear();
    // Other bounds than the defaults; the steps kept are trimmed to them at once.
    void setLimits(int steps, std::size_t bytes);

signals:
    // Something undo or redo would do, or their texts, changed.
    void changed();

private:
    struct Step {
        std::unique_ptr<JobCommand> command;
        std::size_t bytes = 0;
    };
    void trim();

    Job& job_;
    std::vector<Step> steps_;
    std::size_t index_ = 0;
    std::size_t bytes_ = 0;
    int stepLimit_ = DefaultStepLimit;
    std::size_t byteLimit_ = DefaultByteLimit;
};

} // namespace tessarine::job
