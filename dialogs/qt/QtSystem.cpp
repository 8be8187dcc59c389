#include "dialogs/qt/QtSystem.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>

#include "dialogs/qt/ObjectsAndPrinter.h"
#include "dialogs/qt/QtFileDialog.h"

namespace tessarine::dialogs {

namespace {

// A record's text field as Qt text, up to its first NUL; empty for no text.
QString textUntilNul(const OptionalText& field) {
    return field ? FromBuffer(*field) : QString();
}

// Writes text and a NUL into a buffer of capacity bytes, NUL-filling the rest, the way
// the dialog writes into the caller's buffer. Returns false, writing nothing, when the
// text with its NUL does not fit.
bool writeIntoBuffer(std::string& buffer, std::uint32_t capacity, const std::string& text) {
    if (text.size() + 1 > capacity) {
        return false;
    }
    buffer.resize(std::max<std::size_t>(capacity, buffer.size()));
    return WriteIntoBuffer(buffer, text);
}

// The record's filter pairs as bytes, without the NULs that end the list.
QByteArray filterBytes(const OptionalText& filter) {
    if (!filter) {
        return {};
    }
    return QByteArray(filter->data(), static_cast<qsizetype>(filter->size()));
}

} // namespace

QtSystem::QtSystem() = default;
QtSystem::~QtSystem() = default;

QtSystem& DefaultSystem() {
    static QtSystem system;
    return system;
}

// ---- The window handle table.

Handle QtSystem::RegisterWindow(QWidget* window) {
    if (window == nullptr) {
        return NullHandle;
    }
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (it->second.isNull()) {
            // The widget is gone; its handle is never handed out again.
            it = windows_.erase(it);
        } else if (it->second == window) {
            return it->first;
        } else {
            ++it;
        }
    }
    const Handle handle = ++lastWindowHandle_;
    windows_.emplace(handle, window);
    return handle;
}

QWidget* QtSystem::WindowFromHandle(Handle window) const {
    const auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : found->second.data();
}

// ---- The two file dialogs.

namespace {

std::int32_t runFileDialog(const QtSystem& system, OPENFILENAME& record, FileDialogKind kind) {
    if (!record.lpstrFile) {
        // No buffer to return a path in: the dialog cannot report a choice.
        return 0;
    }
    FileDialogRequest request;
    request.kind = kind;
    request.owner = system.WindowFromHandle(record.hwndOwner);
    if (record.lpstrTitle) {
        request.title = FromText(*record.lpstrTitle);
    }
    request.initialFolder = textUntilNul(record.lpstrInitialDir);
    request.initialName = textUntilNul(record.lpstrFile);
    request.nameFilters = NameFiltersFromPairs(filterBytes(record.lpstrFilter));
    request.selectedFilter = FilterFromIndex(record.nFilterIndex, request.nameFilters.size());
    request.defaultSuffix = textUntilNul(record.lpstrDefExt);
    request.flags = record.Flags;

    const std::optional<QString> chosen = ShowFileDialog(request);
    if (!chosen) {
        return 0;
    }
    const std::string path = ToText(*chosen);
    const std::string name = ToText(QFileInfo(*chosen).fileName());
    // A path that does not fit the caller's buffer, its NUL included, is a failure: the
    // caller would otherwise get a cut-off path that names some other file.
    if (path.size() + 1 > record.nMaxFile ||
        (record.lpstrFileTitle && name.size() + 1 > record.nMaxFileTitle)) {
        return 0;
    }
    writeIntoBuffer(*record.lpstrFile, record.nMaxFile, path);
    if (record.lpstrFileTitle) {
        writeIntoBuffer(*record.lpstrFileTitle, record.nMaxFileTitle, name);
    }
    // Where the name starts in the path, and where its extension starts (after the dot;
    // at the end of the path when there is none). Paths this short fit 16 bits.
    const std::size_t nameStart = path.size() - name.size();
    const std::size_t dot = name.rfind('.');
    record.nFileOffset = static_cast<std::uint16_t>(nameStart);
    record.nFileExtension =
        static_cast<std::uint16_t>(dot == std::string::npos ? path.size() : nameStart + dot + 1);
    return 1;
}

} // namespace

std::int32_t QtSystem::GetOpenFileName(OPENFILENAME& record) {
    return runFileDialog(*this, record, FileDialogKind::Open);
}

std::int32_t QtSystem::GetSaveFileName(OPENFILENAME& record) {
    return runFileDialog(*this, record, FileDialogKind::Save);
}

// ---- The toolkit.

Handle QtSystem::ModuleInstance() {
    return ModuleInstanceHandle;
}

std::string QtSystem::ExecutableFolder() {
    return ToText(QCoreApplication::applicationDirPath());
}

void QtSystem::WarningMessageBox(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Warning, FromText(caption), FromText(text), QMessageBox::Ok);
    box.exec();
}

std::optional<std::int64_t> QtSystem::StartProcess(const std::string& commandLine,
                                                   WindowStyle /*style*/) {
    // Every window Qt starts a program in is a normal one that takes the focus, the one
    // style there is.
    QStringList words = QProcess::splitCommand(FromText(commandLine));
    if (words.isEmpty()) {
        return std::nullopt;
    }
    const QString program = words.takeFirst();
    qint64 processId = 0;
    if (!QProcess::startDetached(program, words, QString(), &processId)) {
        return std::nullopt;
    }
    return processId;
}

} // namespace tessarine::dialogs
