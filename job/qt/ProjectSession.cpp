#include "job/qt/ProjectSession.h"

#include <algorithm>

#include <QFileInfo>

namespace tessarine::job {

ProjectSession::ProjectSession(JobSession& session) : session_(session) {
    observer_ = session_.Current().Observe([this](const Change&) {
        if (!restoring_ && !changed_) {
            changed_ = true;
            emit stateChanged();
        }
    });
}

ProjectSession::~ProjectSession() {
    session_.Current().Forget(observer_);
}

bool ProjectSession::HasUnsavedWork() const {
    if (!changed_) {
        return false;
    }
    if (!path_.isEmpty()) {
        return true;
    }
    const Job& job = session_.Current();
    const auto& done = job.AllDone();
    return !job.EditedPalettes().empty() ||
           std::ranges::any_of(done, [](const DoneCells& cells) { return cells.any(); }) ||
           job.Source().fit.has_value() || job.Mosaic().has_value();
}

QString ProjectSession::DisplayName() const {
    return path_.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(path_).fileName();
}

bool ProjectSession::KnowsOriginal() const {
    return !originalPath_.empty() && originalPath_ == session_.Current().Source().originalPath;
}

void ProjectSession::AddKnownOriginal(Project& project) const {
    if (!originalPath_.empty() && originalPath_ == project.job.source.originalPath) {
        project.originalBytes = originalBytes_;
        project.originalSha256 = originalSha256_;
    }
}

Project ProjectSession::CurrentProject() const {
    Project project;
    project.job = session_.Current().Snapshot();
    if (!originalPath_.empty() && originalPath_ == project.job.source.originalPath) {
        project.originalBytes = originalBytes_;
        project.originalSha256 = originalSha256_;
    } else {
        TakeOriginal(project);
    }
    return project;
}

QByteArray ProjectSession::OriginalForFit() const {
    const std::string& path = session_.Current().Source().originalPath;
    if (originalBytes_.isEmpty() || path.empty() || path != originalPath_) {
        return {};
    }
    Project onDisk;
    onDisk.job.source.originalPath = path;
    TakeOriginal(onDisk);
    return onDisk.originalSha256 == originalSha256_ ? QByteArray() : originalBytes_;
}

QString ProjectSession::Save(const QString& path) {
    const Project project = CurrentProject();
    QString problem = WriteProjectFile(path, ProjectBytes(project));
    if (problem.isEmpty()) {
        path_ = path;
        changed_ = false;
        originalPath_ = project.job.source.originalPath;
        originalBytes_ = project.originalBytes;
        originalSha256_ = project.originalSha256;
        emit stateChanged();
    }
    return problem;
}

QString ProjectSession::Open(const QString& path) {
    ProjectReading reading = ReadProjectFile(path);
    if (!reading.project.has_value()) {
        return reading.problem;
    }
    restore(*reading.project);
    path_ = path;
    changed_ = false;
    emit stateChanged();
    return {};
}

void ProjectSession::Begin(JobState state) {
    Project start;
    start.job = std::move(state);
    restore(start);
    path_.clear();
    if (changed_) {
        changed_ = false;
        emit stateChanged();
    }
}

void ProjectSession::Recover(const Project& project) {
    restore(project);
    path_ = project.autosaveOf;
    changed_ = true;
    emit stateChanged();
}

void ProjectSession::Discard() {
    if (changed_) {
        changed_ = false;
        emit stateChanged();
    }
}

void ProjectSession::restore(const Project& project) {
    originalPath_ = project.job.source.originalPath;
    originalBytes_ = project.originalBytes;
    originalSha256_ = project.originalSha256;
    // The history belongs to the job that is replaced: its steps cannot apply to this one.
    session_.UndoStack().clear();
    restoring_ = true;
    session_.Apply(std::make_unique<RestoreCommand>(session_.Current(), project.job));
    restoring_ = false;
}

} // namespace tessarine::job
