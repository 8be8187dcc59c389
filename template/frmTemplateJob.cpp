// The "Design View" as a view of one chart of the job: an edit of that chart reaches the
// cells it changed at once, by the builder's own rules, and saving or printing uses the
// job's one document of the chart.

#include <QAction>
#include <QMenu>

#include "job/qt/UndoActions.h"
#include "template/frmTemplate.h"

namespace tessarine {

void frmTemplate::FollowJob(std::shared_ptr<job::JobSession> session, int palette,
                            const chart::TemplateSettings& settings, chart::ChartOptions options) {
    if (session != session_) {
        stopFollowing();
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
        }
    }
    followedPalette_ = palette;
    followedSettings_ = settings;
    followedOptions_ = options;
    if (session_) {
        followedGeneration_ = session_->Current().MappingGeneration();
        commands_->SetDocument(session_->Current().Chart(palette));
    }
}

void frmTemplate::stopFollowing() {
    if (session_) {
        session_->Current().Forget(jobObserver_);
    }
    jobObserver_ = 0;
}

void frmTemplate::showJobChange(const job::Change& change) {
    const job::Job& job = session_->Current();
    if (!change.Has(job::ChangeKind::Cells) || change.palette != followedPalette_ ||
        job.MappingGeneration() != followedGeneration_ || !job.Charts().has_value()) {
        return;
    }
    const chart::ChartDocument& document = job.Chart(followedPalette_);
    chart::RebuildTemplateCells(*this, document, followedSettings_, followedOptions_, change.cells);
    commands_->SetDocument(document);
}

} // namespace tessarine
