#pragma once

#include <cstdint>

#include <QDialog>
#include <QIcon>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tessarine::dialogs {

// The run dialog's option bits, as the dialog class hands them over.
namespace RunOption {
inline constexpr std::uint32_t NoBrowse = 0x1;  // no "Browse..." button
inline constexpr std::uint32_t NoDefault = 0x2; // the box starts empty, not with the last line
inline constexpr std::uint32_t NoLabel = 0x8;   // no description above the box
} // namespace RunOption

// What became of a command line that the user typed.
struct RunOutcome {
    bool started = false;
    QString problem; // a plain sentence when nothing could be started
};

// Opens a file or address with the desktop's default application, or starts anything
// else as a program with its arguments, without a shell: running what the user typed is
// what the run dialog is for, but no shell gets to reinterpret it on the way.
RunOutcome RunCommandLine(const QString& commandLine, const QString& workingFolder = {});

// A dialog that asks for a command line and runs it; it stays open with a message when the
// line cannot be run, so the user can correct it.
class RunDialog : public QDialog {
    Q_OBJECT

public:
    explicit RunDialog(QWidget* parent = nullptr);

    void setDescription(const QString& description);
    void setIcon(const QIcon& icon);
    void setOptions(std::uint32_t options);
    void setWorkingFolder(const QString& folder);

    QString commandLine() const;

    void accept() override;

private:
    void browse();

    QLabel* iconLabel = nullptr;
    QLabel* descriptionLabel = nullptr;
    QLineEdit* lineEdit = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* browseButton = nullptr;
    QString workingFolder;
};

} // namespace tessarine::dialogs
