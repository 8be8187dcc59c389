#include "dialogs/qt/QtFileDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace tessarine::dialogs {

namespace {

QString qtPatterns(const QString& patterns) {
    QStringList result;
    for (const QString& part : patterns.split(u';', Qt::SkipEmptyParts)) {
        const QString pattern = part.trimmed();
        if (pattern.isEmpty()) {
            continue;
        }
        // "*.*" means every file to the other platform; to Qt it needs a dot in the name.
        result.append(pattern == QStringLiteral("*.*") ? QStringLiteral("*") : pattern);
    }
    return result.join(u' ');
}

// The name box of Qt's own file dialog.
const auto NameBoxName = QStringLiteral("fileNameEdit");
constexpr QChar DoubleQuote = u'"';

bool has(std::uint32_t flags, std::uint32_t option) {
    return (flags & option) != 0;
}

// A message about a path, which starts the text: plain text, so that a name that looks
// like markup is shown as typed instead of turning the whole message into rich text.
QMessageBox::StandardButton askAboutPath(QWidget* parent, QMessageBox::Icon icon,
                                         const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

QStringList NameFiltersFromPairs(const QByteArray& pairs) {
    // Split at every NUL; the list ends at the first empty text.
    QList<QString> texts;
    qsizetype start = 0;
    while (start < pairs.size()) {
        qsizetype end = pairs.indexOf('\0', start);
        if (end < 0) {
            end = pairs.size();
        }
        if (end == start) {
            break;
        }
        texts.append(QString::fromUtf8(pairs.mid(start, end - start)));
        start = end + 1;
    }
    QStringList filters;
    for (qsizetype i = 0; i + 1 < texts.size(); i += 2) {
        const QString patterns = qtPatterns(texts[i + 1]);
        if (!patterns.isEmpty()) {
            filters.append(QStringLiteral("%1 (%2)").arg(texts[i], patterns));
        }
    }
    return filters;
}

int FilterFromIndex(std::int64_t filterIndex, qsizetype filterCount) {
    if (filterIndex < 1 || filterIndex > filterCount) {
        return 0;
    }
    return static_cast<int>(filterIndex - 1);
}

CheckedFileDialog::CheckedFileDialog(QWidget* parent, std::uint32_t flags)
    : QFileDialog(parent), flags_(flags) {
    setOption(QFileDialog::DontUseNativeDialog);
    // Connected after QFileDialog's own handler, so that this one has the last word on
    // the Open button.
    if (auto* nameBox = findChild<QLineEdit*>(NameBoxName)) {
        connect(nameBox, &QLineEdit::textChanged, this,
                &CheckedFileDialog::enableOpenForWholeTypedPath);
    }
}

std::optional<QString> CheckedFileDialog::wholeTypedPath() const {
    const auto* nameBox = findChild<QLineEdit*>(NameBoxName);
    if (nameBox == nullptr || !nameBox->text().contains(DoubleQuote)) {
        return std::nullopt;
    }
    // A relative name lies in the folder shown; the default suffix goes on a name
    // without one, as QFileDialog does for the names it reads itself.
    QString path = QDir::cleanPath(directory().absoluteFilePath(nameBox->text()));
    const QFileInfo info(path);
    if (!defaultSuffix().isEmpty() && !info.isDir() && !info.fileName().contains(u'.')) {
        path += u'.' + defaultSuffix();
    }
    return path;
}

void CheckedFileDialog::enableOpenForWholeTypedPath() {
    const std::optional<QString> path = wholeTypedPath();
    auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!path || buttons == nullptr) {
        return;
    }
    const QDialogButtonBox::StandardButton acceptButton =
        acceptMode() == AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save;
    if (QPushButton* button = buttons->button(acceptButton)) {
        button->setEnabled(fileMode() != ExistingFile || QFileInfo::exists(*path));
    }
}

void CheckedFileDialog::acceptWholeTypedPath(const QString& path) {
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (info.isDir()) {
        setDirectory(path);
        findChild<QLineEdit*>(NameBoxName)->clear();
        return;
    }
    if (fileMode() == ExistingFile && !info.exists()) {
        askAboutPath(this, QMessageBox::Warning, windowTitle(),
                     tr("%1\nFile not found.\nCheck the file name and try again.").arg(shown),
                     QMessageBox::Ok);
        return;
    }
    if (!passesChecks(path)) {
        return;
    }
    if (acceptMode() == AcceptSave && info.exists() && !testOption(DontConfirmOverwrite) &&
        askAboutPath(this, QMessageBox::Warning, windowTitle(),
                     tr("%1 already exists.\nDo you want to replace it?").arg(shown),
                     QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    acceptedTypedPath_ = path;
    // QFileDialog's own accept would split the name once more.
    QDialog::accept();
}

QString CheckedFileDialog::chosenPath() const {
    if (acceptedTypedPath_) {
        return *acceptedTypedPath_;
    }
    return selectedFiles().value(0);
}

void CheckedFileDialog::accept() {
    acceptedTypedPath_.reset();
    if (const std::optional<QString> path = wholeTypedPath()) {
        acceptWholeTypedPath(*path);
        return;
    }
    const QStringList files = selectedFiles();
    if (files.isEmpty() || QFileInfo(files.first()).isDir() || passesChecks(files.first())) {
        // A folder name is QFileDialog's to handle: it opens the folder.
        QFileDialog::accept();
    }
}

bool CheckedFileDialog::passesChecks(const QString& path) {
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if ((has(flags_, FileDialogOption::PathMustExist) ||
         has(flags_, FileDialogOption::CreatePrompt)) &&
        !info.dir().exists()) {
        askAboutPath(this, QMessageBox::Warning, windowTitle(),
                     tr("%1\nThe folder does not exist.\nCheck the path and try again.").arg(shown),
                     QMessageBox::Ok);
        return false;
    }
    if (acceptMode() == AcceptOpen && !info.exists() &&
        has(flags_, FileDialogOption::CreatePrompt)) {
        return askAboutPath(this, QMessageBox::Question, windowTitle(),
                            tr("%1\nThis file does not exist.\nCreate the file?").arg(shown),
                            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    if (has(flags_, FileDialogOption::NoReadOnlyReturn) && info.exists() && !info.isWritable()) {
        askAboutPath(this, QMessageBox::Warning, windowTitle(),
                     tr("%1\nThis file is read-only.\nChoose another file.").arg(shown),
                     QMessageBox::Ok);
        return false;
    }
    return true;
}

std::optional<QString> ShowFileDialog(const FileDialogRequest& request) {
    CheckedFileDialog dialog(request.owner, request.flags);
    const std::uint32_t flags = request.flags;

    // Always Qt's own dialog, so that it looks and behaves the same everywhere and tests
    // can reach its widgets. The filter list shows only the descriptions, the way the
    // record's pairs present them.
    QFileDialog::Options options =
        QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails;
    if (has(flags, FileDialogOption::NoDereferenceLinks)) {
        options |= QFileDialog::DontResolveSymlinks;
    }
    if (request.kind == FileDialogKind::Save && !has(flags, FileDialogOption::OverwritePrompt)) {
        options |= QFileDialog::DontConfirmOverwrite;
    }
    dialog.setOptions(options);
    dialog.setAcceptMode(request.kind == FileDialogKind::Open ? QFileDialog::AcceptOpen
                                                              : QFileDialog::AcceptSave);
    dialog.setFileMode(request.kind == FileDialogKind::Open &&
                               has(flags, FileDialogOption::FileMustExist)
                           ? QFileDialog::ExistingFile
                           : QFileDialog::AnyFile);
    if (has(flags, FileDialogOption::ForceShowHidden)) {
        dialog.setFilter(dialog.filter() | QDir::Hidden);
    }
    if (request.title) {
        dialog.setWindowTitle(*request.title);
    }
    if (!request.defaultSuffix.isEmpty()) {
        dialog.setDefaultSuffix(request.defaultSuffix);
    }
    if (!request.nameFilters.isEmpty()) {
        dialog.setNameFilters(request.nameFilters);
        dialog.selectNameFilter(request.nameFilters.value(request.selectedFilter));
    }
    if (!request.initialFolder.isEmpty()) {
        dialog.setDirectory(request.initialFolder);
    }
    if (!request.initialName.isEmpty()) {
        // A name with a folder in it opens that folder, as the name box of the other
        // platform's dialog does; a bare name stays in the initial folder.
        dialog.selectFile(request.initialName);
    }

    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QString chosen = dialog.chosenPath();
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen;
}

} // namespace tessarine::dialogs
