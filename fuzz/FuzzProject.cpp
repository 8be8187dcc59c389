// Feeds arbitrary bytes through the project reader, the path every opened `.tessarine` file,
// every recovered autosave and every project given to tessarine-chart takes. Whatever the
// reader takes must be written again to bytes that read back to the same bytes.

#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QCoreApplication>

#include "fuzz/QtFuzzing.h"
#include "job/qt/ProjectFile.h"

namespace {

using tessarine::fuzz::MustHold;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The image plug-ins that check an embedded original are found through the application.
    static QCoreApplication application(*argc, *argv);
    tessarine::fuzz::DiscardQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const tessarine::job::ProjectReading reading = tessarine::job::ReadProject(bytes);
    if (!reading.project.has_value()) {
        MustHold(!reading.problem.isEmpty());
        return 0;
    }
    const QByteArray written = tessarine::job::ProjectBytes(*reading.project);
    const tessarine::job::ProjectReading again = tessarine::job::ReadProject(written);
    MustHold(again.project.has_value());
    MustHold(tessarine::job::ProjectBytes(*again.project) == written);
    return 0;
}
