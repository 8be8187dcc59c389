#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QFileDialog>
#include <QString>
#include <QStringList>

namespace tessarine::dialogs {

// The option bits of an open-file record that the Qt file dialog honours. Two hold by
// nature: Qt's dialog has no read-only box to hide and never moves the process's current
// folder. Every other bit is ignored, among them multi-select (0x200): the dialog class
// reads one path back from the file buffer, so the dialog always returns one file.
namespace FileDialogOption {
inline constexpr std::uint32_t OverwritePrompt = 0x2;         // save: ask before replacing
inline constexpr std::uint32_t HideReadOnly = 0x4;            // there is no read-only box
inline constexpr std::uint32_t NoChangeDir = 0x8;             // the current folder never moves
inline constexpr std::uint32_t PathMustExist = 0x800;         // the folder of the name exists
inline constexpr std::uint32_t FileMustExist = 0x1000;        // open: only existing files
inline constexpr std::uint32_t CreatePrompt = 0x2000;         // open: ask before a new name
inline constexpr std::uint32_t NoReadOnlyReturn = 0x8000;     // refuse files that are read-only
inline constexpr std::uint32_t NoDereferenceLinks = 0x100000; // return links, not targets
inline constexpr std::uint32_t ForceShowHidden = 0x10000000;  // list hidden files too
} // namespace FileDialogOption

enum class FileDialogKind { Open, Save };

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
