#pragma once

#include <QString>
#include <QStringList>

namespace tessarine {

class frmMain;

// What the arguments ask of the program: `tessarine [PICTURE]`, --help, --version.
struct CommandLine {
    enum class Next {
        Start, // open the main window (with picture, when one is named)
        Exit,  // print text and end with exitStatus
    };

    // The status of a command line that cannot be understood.
    static constexpr int UsageStatus = 2;

    Next next = Next::Start;
    int exitStatus = 0;
    QString picture;
    // What to print before ending: help and version on standard output, a usage error on
    // standard error.
    QString text;
    bool textIsError = false;
};

// Reads the arguments (the program's name first) of a program whose QApplication has
// already taken out the toolkit's own options (-platform, -style, ...). Prints nothing.
CommandLine ParseCommandLine(const QStringList& arguments);

// Reads the arguments before any window system is needed, so that --help, --version and
// a usage error work without a display. Only a command line that holds an option of the
// toolkit is left to ParseCommandLine (as Start), since only QApplication knows those.
CommandLine ParseCommandLineBeforeStart(int argc, char** argv);

// Prints the text of an Exit command line where it belongs.
void PrintCommandLineText(const CommandLine& command);

// Loads the named picture into the window as a dropped one: a picture that is not 32 x 32
// opens the fit window first. A file that cannot be loaded gives the file dialog's
// message. Without a picture, does nothing.
void ApplyCommandLine(frmMain& window, const CommandLine& command);

} // namespace tessarine
