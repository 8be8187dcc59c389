// A Tessarine stand-in for the recovery test: it edits a job, lets the autosave write it,
// prints the autosave's path and waits to be killed.

#include <chrono>
#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include "job/JobCommands.h"
#include "job/qt/Autosave.h"
#include "tests/job/SampleJob.h"

int main(int argc, char** argv) {
    using namespace tessarine;
    QCoreApplication application(argc, argv);
    job::JobSession session;
    job::ProjectSession project(session);
    job::Autosave autosave(project, job::Autosave::StateFolder(), std::chrono::milliseconds(20));
    session.Apply(std::make_unique<job::RestoreCommand>(session.Current(), test::SampleJobState()));
    // Row 2, column 2 of palette 7 takes the next colour number.
    const std::int16_t before = (*session.Current().Charts())(7, 2, 2);
    const auto after = static_cast<std::int16_t>(before % 15 + 1);
    session.Do(std::make_unique<job::CellsCommand>(
        7, std::vector<job::CellChange>{{.cell = 33, .before = before, .after = after}}, "Paint"));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QFile::exists(autosave.FilePath())) {
            std::printf("%s\n", qPrintable(autosave.FilePath()));
            std::fflush(stdout);
            poll.stop();
        }
    });
    poll.start(10);
    return QCoreApplication::exec();
}
