#pragma once

#include <filesystem>
#include <system_error>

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

// Removes a folder and all in it by the bytes of their names when it goes out of scope.
// QTemporaryDir leaves behind what it cannot name, such as a file whose name is not UTF-8;
// declared after the QTemporaryDir, this goes first and leaves it nothing to miss.
class RemovedByBytes {
public:
    explicit RemovedByBytes(const QString& folder) : folder_(QFile::encodeName(folder)) {}
    RemovedByBytes(const RemovedByBytes&) = delete;
    RemovedByBytes& operator=(const RemovedByBytes&) = delete;
    ~RemovedByBytes() {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(folder_.toStdString()), ignored);
    }

private:
    QByteArray folder_;
};

} // namespace tessarine::testing
