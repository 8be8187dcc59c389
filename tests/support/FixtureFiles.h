#pragma once

#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

namespace tessarine::testing {

// A picture saved into the test's folder, in the format its name ends in unless format
// names another; the test cannot go on without it.
inline QString saved(const QTemporaryDir& folder, const QString& name, const QImage& image,
                     const char* format = nullptr) {
    const QString path = folder.filePath(name);
    if (!image.save(path, format)) {
        qFatal("could not write the fixture %s", qPrintable(path));
    }
    return path;
}

// A file of exactly these bytes in the test's folder.
inline QString written(const QTemporaryDir& folder, const QString& name,
                       const QByteArray& content) {
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        qFatal("could not write the fixture %s", qPrintable(path));
    }
    return path;
}

} // namespace tessarine::testing
