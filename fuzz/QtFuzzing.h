#pragma once

#include <cstddef>
#include <cstdint>

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include "fuzz/FuzzChecks.h"

namespace tessarine::fuzz {

// Qt and the image readers warn about every broken input they meet; thousands of inputs a
// second would drown the fuzzer's own report.
inline void DiscardQtMessages() {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

// One file in a folder of its own that each input is written into, for code that reads
// from a path.
class ScratchFile {
public:
    ScratchFile() { MustHold(folder_.isValid()); }

    [[nodiscard]] const QString& Path() const { return path_; }

    void Write(const std::uint8_t* data, std::size_t size) const {
        QFile file(path_);
        MustHold(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        MustHold(file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) ==
                 static_cast<qint64>(size));
    }

private:
    QTemporaryDir folder_;
    QString path_ = folder_.filePath(QStringLiteral("input"));
};

} // namespace tessarine::fuzz
