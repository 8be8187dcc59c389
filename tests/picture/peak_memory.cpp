// Loads a picture file the ways the programs do (for the source box, and for the fit with
// its result) and prints the program's peak resident memory in kilobytes.

#include <cstdio>

#include <QFile>
#include <QGuiApplication>

#include "picture/qt/PictureFit.h"
#include "picture/qt/SourcePicture.h"

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: peak_memory PICTURE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const tessarine::SourcePicture loaded = tessarine::SourcePicture::Load(path);
    const tessarine::SourcePicture forFit = tessarine::picture::LoadForFit(path);
    if (forFit.loaded()) {
        const QImage fitted =
            tessarine::picture::FitPicture(forFit.picture, tessarine::picture::FitMode::Fill,
                                           tessarine::picture::SourceBackColor());
        std::fprintf(stderr, "fitted %d x %d\n", fitted.width(), fitted.height());
    }
    // The high-water mark of this program's own memory; unlike the resource usage
    // figures, it does not carry over the starting process's memory across exec.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 3;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            std::printf("%s\n", line.mid(6).trimmed().split(' ').first().constData());
        }
    }
    return loaded.loaded() || forFit.loaded() ? 0 : 1;
}
