// The "Design View" as a view of one chart of the job: an edit of that chart reaches the
// cells it changed at once, by the builder's own rules, and saving or printing uses the
// job's one document of the chart.

#include <QAction>
#include <QMenu>

#include "chart/qt/CopyPlanWindow.h"
#include "job/JobCommands.h"
#include "job/qt/UndoActions.h"
#include "template/frmTemplate.h"

namespace tessarine {

// A repeat call with the same session only switches chart, settings and options; the observer and
// the undo actions are bound anew only when the session itself differs. A null session just ends
// the following of the old one.
void frmTemplate::FollowJob(std::shared_ptr<job::JobSession> session, int palette,
                            const templates::TemplateSettings& settings,
                            templates::ChartOptions options) {
    if (session != session_) {
        stopFollowing();
        // The previous session's undo and redo actions must not linger beside the new ones.
        // actions() returns a list of its own, so removing from the widget does not disturb the
        // loop.
        for (QAction* action : actions()) {
            if (action->objectName() == QLatin1String("actionUndo") ||
                action->objectName() == QLatin1String("actionRedo")) {
                removeAction(action);
                delete action;
            }
        }
        session_ = std::move(session);
        if (session_) {
            job::AddUndoActions(*session_, *this);
            job::AddUndoItems(*this, *commands_->Menu());
            jobObserver_ = session_->Current().Observe(
                [this](const job::Change& change) { showJobChange(change); });
            commands_->on_copy_plan = [this](chart::CopyPlanWindow& plan) { joinProgress(plan); };
            // The marks are looked up when the function is called, not now, and come back empty
            // once the job's mapping has moved on.
            commands_->SetCopiedCells([this] {
                return followsCurrentChart() ? session_->Current().Done(followedPalette_)
                                             : job::DoneCells();
            });
        }
    }
    followedPalette_ = palette;
    followedSettings_ = settings;
    followedOptions_ = options;
    // Palette 0 follows none of the job's charts: the caller shows a chart of its own.
    if (session_ && palette >= 1) {
        followedGeneration_ = session_->Current().MappingGeneration();
        commands_->SetDocument(session_->Current().Chart(palette));
    }
}

// The mapping generation is compared as well as the palette number: a view opened at generation 3
// stops following once the job is at 4, even for the same palette.
bool frmTemplate::followsCurrentChart() const {
    return session_ && followedPalette_ >= 1 && session_->Current().Charts().has_value() &&
           session_->Current().MappingGeneration() == followedGeneration_;
}

void frmTemplate::joinProgress(chart::CopyPlanWindow& plan) {
    job::AddUndoActions(*session_, plan);
    // The plan's ticks are the job's progress marks: a tick marks every cell of its colour.
    plan.on_colour_done = [this](int number, bool done) {
        if (!followsCurrentChart()) {
            return;
        }
        job::Job& job = session_->Current();
        const chart::ChartDocument& document = job.Chart(followedPalette_);
        // A copy is edited, so the job keeps its old marks for the comparison below and changes
        // only through the command.
        job::DoneCells marks = job.Done(followedPalette_);
        for (std::size_t cell = 0; cell < document.numbers.size(); ++cell) {
            if (document.numbers[cell] == number) {
                marks.set(cell, done);
            }
        }
        // Ticking a colour whose cells are all marked already leaves the marks equal and adds no
        // undo step.
        if (marks != job.Done(followedPalette_)) {
            session_->Do(std::make_unique<job::ProgressCommand>(
                job, followedPalette_, marks,
                (done ? tr("Mark Colour %1 Done") : tr("Unmark Colour %1"))
                    .arg(number)
                    .toStdString()));
        }
    };
    if (followsCurrentChart()) {
        plan.SetDoneCells(session_->Current().Done(followedPalette_));
    }
}

// Has to run while session_ still holds the old session, as in FollowJob before the move. The
// observer captures this, so the destructor calls it too.
void frmTemplate::stopFollowing() {
    if (session_) {
        session_->Current().Forget(jobObserver_);
    }
    jobObserver_ = 0;
}

void frmTemplate::showJobChange(const job::Change& change) {
    if (!followsCurrentChart()) {
        return;
    }
    const job::Job& job = session_->Current();
    if (change.Has(job::ChangeKind::Palettes)) {
        // New colours for the same numbers: every cell and the legend are coloured again.
        const chart::ChartDocument& document = job.Chart(followedPalette_);
        templates::RecolourTemplate(*this, document, followedSettings_, followedOptions_);
        commands_->SetDocument(document);
    }
    const bool cells = change.Has(job::ChangeKind::Cells) && change.palette == followedPalette_;
    if (cells) {
        const chart::ChartDocument& document = job.Chart(followedPalette_);
        templates::RebuildTemplateCells(*this, document, followedSettings_, followedOptions_,
                                        change.cells);
        commands_->SetDocument(document);
    }
    if (cells || change.Has(job::ChangeKind::Progress)) {
        if (chart::CopyPlanWindow* plan = commands_->CopyPlan()) {
            plan->SetDoneCells(job.Done(followedPalette_));
        }
    }
}

} // namespace tessarine
