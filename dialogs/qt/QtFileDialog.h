#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QFileDialog>
#include <QString>
#include <QStringList>

#include "dialogs/Records.h"

namespace tessarine::dialogs {

// Everything the Qt file dialog needs, already taken out of the open-file record.
struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QWidget* owner = nullptr;
    std::optional<QString> title; // none: the dialog's own "Open" or "Save As"
    QString initialFolder;
    QString initialName; // the text of the name box; a full path also picks its folder
    QStringList nameFilters;
    int selectedFilter = 0; // index into nameFilters
    QString defaultSuffix;
    std::uint32_t flags = 0;
};

// Turns a list of NUL-separated pairs "description", "pattern", ... ending with an empty
// text into Qt name filters "description (patterns)". Patterns separated by ";" become
// space-separated, and "*.*" becomes "*" so that it also matches names without a dot.
// A description without a pattern is dropped.
QStringList NameFiltersFromPairs(const QByteArray& pairs);

// The 0-based filter for a record's 1-based filter index, where 0 (and any index outside
// the list) means the first filter.
int FilterFromIndex(std::int64_t filterIndex, qsizetype filterCount);

// Shows the non-native Qt file dialog for the request and waits until it closes. Returns
// the chosen path, or nothing when the user cancelled.
std::optional<QString> ShowFileDialog(const FileDialogRequest& request);

// The Qt file dialog with the checks that QFileDialog does not make on its own: an
// existing folder for the name, a question before a new file is opened, and no
// read-only file. The name box is the line edit named "fileNameEdit".
class CheckedFileDialog : public QFileDialog {
    Q_OBJECT

public:
    CheckedFileDialog(QWidget* parent, std::uint32_t flags);

    void accept() override;

    // The file the user accepted: the name box's text taken whole where QFileDialog
    // would have split it, otherwise the first selected file.
    [[nodiscard]] QString chosenPath() const;

private:
    bool passesChecks(const QString& path);
    // QFileDialog reads double quotes in the name box as marks around several names
    // ("a" "b"); this dialog returns one file, so a typed name with a quote in it is one
    // name, and these take it whole.
    [[nodiscard]] std::optional<QString> wholeTypedPath() const;
    void acceptWholeTypedPath(const QString& path);
    void enableOpenForWholeTypedPath();

    std::uint32_t flags_;
    std::optional<QString> acceptedTypedPath_;
};

} // namespace tessarine::dialogs
