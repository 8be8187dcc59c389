// Saving and opening a project (a full job: a mapping, edits, progress; no embedded
// original), the main window opening one, and what the autosave costs the GUI thread.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "app/JobOwner.h"
#include "app/frmMain.h"
#include "job/JobCommands.h"
#include "job/qt/Autosave.h"
#include "job/qt/ProjectFile.h"
#include "job/qt/ProjectSession.h"
#include "tests/job/SampleJob.h"

namespace {

using namespace tessarine;

// A session holding the sample job, counted as changed since its last save.
struct SampleSession {
    job::JobSession session;
    job::ProjectSession project{session};

    SampleSession() {
        session.Apply(
            std::make_unique<job::RestoreCommand>(session.Current(), test::SampleJobState()));
        session.Do(std::make_unique<job::SourceCommand>(
            session.Current(), session.Current().Source(), "Load Picture"));
    }
};

// The sample job saved as a project in `folder`; the file's path.
QString savedSample(const QTemporaryDir& folder) {
    const QString path = folder.filePath("sample.tessarine");
    SampleSession sample;
    sample.project.Save(path);
    return path;
}

void SaveProject(benchmark::State& state) {
    QTemporaryDir folder;
    SampleSession sample;
    const QString path = folder.filePath("sample.tessarine");
    for (auto _ : state) {
        if (!sample.project.Save(path).isEmpty()) {
            state.SkipWithError("the project was not saved");
        }
    }
    state.counters["bytes"] = static_cast<double>(QFile(path).size());
}
BENCHMARK(SaveProject)->Unit(benchmark::kMillisecond);

void OpenProject(benchmark::State& state) {
    const QTemporaryDir folder;
    const QString path = savedSample(folder);
    job::JobSession session;
    job::ProjectSession project(session);
    for (auto _ : state) {
        if (!project.Open(path).isEmpty()) {
            state.SkipWithError("the project did not open");
        }
    }
}
BENCHMARK(OpenProject)->Unit(benchmark::kMillisecond);

// Opening in the main window: the job replaced, and the source box, the sixteen previews,
// the sentence and the settings boxes drawn from it.
void OpenProjectInMainWindow(benchmark::State& state) {
    const QTemporaryDir folder;
    const QString path = savedSample(folder);
    frmMain window;
    window.show();
    for (auto _ : state) {
        if (!window.Owner().OpenProject(path)) {
            state.SkipWithError("the project did not open");
        }
    }
}
BENCHMARK(OpenProjectInMainWindow)->Unit(benchmark::kMillisecond);

// The part of an autosave that runs on the GUI thread: the job's bytes made and handed to
// the writer. The writing itself is waited for outside the measured time.
void AutosaveOnGuiThread(benchmark::State& state) {
    QTemporaryDir folder;
    SampleSession sample;
    job::Autosave autosave(sample.project, folder.path());
    for (auto _ : state) {
        autosave.WriteNow();
        state.PauseTiming();
        autosave.Wait();
        state.ResumeTiming();
    }
}
BENCHMARK(AutosaveOnGuiThread)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The main window remembers the projects it opens, and autosaves; neither may reach the
    // user's own folders.
    const QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home.filePath("state")));
    return tessarine::bench::RunBenchmarks<QApplication>(argc, argv);
}
