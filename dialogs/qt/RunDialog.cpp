/*
 * Takes a line the user typed and either opens it through the desktop or starts it as a program,
 * with a small dialog around that step. The dialog's accept passes the text to RunCommandLine and
 * closes only when the outcome says something started; otherwise it shows the outcome's problem
 * and stays open for correction. A line that succeeded is kept in a static string shared by later
 * dialogs, which start with it filled in. The setters adjust the dialog after construction and are
 * meant to run before it is shown, since one of them can clear the input.
 */
#include "dialogs/qt/RunDialog.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace tessarine::dialogs {

namespace {

// The last line that ran, offered again the next time the dialog opens.
QString& LastCommandLine() {
    // Lives until the program ends and is not written to disk, so a new run of the program starts
    // with an empty line.
    static QString line;
    return line;
}

// "~/notes.txt" is what people type for a file in their home folder.
QString ExpandHome(const QString& path) {
    // mid(1) drops only the tilde and keeps the slash: with home "/home/user", "~/notes.txt"
    // becomes "/home/user/notes.txt". A form such as "~other/x" is returned unchanged.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/"))) {
        return QDir::homePath() + path.mid(1);
    }
    return path;
}

} // namespace

// Tries the line as an existing path, then as an address, then as a command, and the first match
// decides. On failure the outcome carries a message fit to show the user.
RunOutcome RunCommandLine(const QString& commandLine, const QString& workingFolder) {
    const QString line = commandLine.trimmed();
    if (line.isEmpty()) {
        return {false, QObject::tr("Type the name of a program, folder, document or Internet "
                                   "address.")};
    }

    // A whole line that names an existing file or folder opens it, spaces and all.
    const QFileInfo asPath(QDir(workingFolder.isEmpty() ? QDir::currentPath() : workingFolder),
                           ExpandHome(line));
    // An executable file falls through to be started as a program below. The isFile test matters
    // because folders usually carry the execute permission too, yet must be opened.
    if (asPath.exists() && !(asPath.isFile() && asPath.isExecutable())) {
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(asPath.absoluteFilePath()))) {
            return {true, {}};
        }
        return {false, QObject::tr("There is no application to open \"%1\".").arg(line)};
    }

    // An address with a scheme ("https://...", "mailto:...") goes to the desktop too; a
    // single letter before the colon is not taken for a scheme.
    const QUrl address(line, QUrl::StrictMode);
    if (address.isValid() && address.scheme().size() > 1 && !line.contains(QLatin1Char(' '))) {
        if (QDesktopServices::openUrl(address)) {
            return {true, {}};
        }
        return {false, QObject::tr("There is no application to open \"%1\".").arg(line)};
    }

    // No shell is involved, so quotes group words but pipes and redirections have no effect. For
    // example, "/tmp/my file.txt" in quotes fails the whole-line lookup above, and here becomes
    // one word without its quotes.
    QStringList arguments = QProcess::splitCommand(line);
    if (arguments.isEmpty()) {
        return {false, QObject::tr("\"%1\" is not a command line that can be run.").arg(line)};
    }
    // Only the program word gets its tilde expanded; the arguments are passed on as typed.
    QString program = ExpandHome(arguments.takeFirst());
    const QFileInfo programPath(QDir(workingFolder.isEmpty() ? QDir::currentPath() : workingFolder),
                                program);
    if (arguments.isEmpty() && programPath.exists() &&
        !(programPath.isFile() && programPath.isExecutable())) {
        // A quoted document path, as the Browse button writes it.
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(programPath.absoluteFilePath()))) {
            return {true, {}};
        }
        return {false, QObject::tr("There is no application to open \"%1\".").arg(program)};
    }
    // Only a bare name is looked up in the search path. A name with a slash is left for
    // startDetached to accept or reject.
    if (!program.contains(QLatin1Char('/')) && QStandardPaths::findExecutable(program).isEmpty()) {
        return {false, QObject::tr("Cannot find \"%1\". Make sure the name is typed correctly, "
                                   "then try again.")
                           .arg(program)};
    }
    qint64 processId = 0;
    // Success means the process started, not that it finished well; it keeps running independently
    // of this program.
    if (!QProcess::startDetached(program, arguments, workingFolder, &processId)) {
        return {false, QObject::tr("\"%1\" could not be started.").arg(program)};
    }
    return {true, {}};
}

RunDialog::RunDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Run"));
    iconLabel = new QLabel(this);
    iconLabel->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    descriptionLabel = new QLabel(tr("Type the name of a program, folder, document or Internet "
                                     "address, and Tessarine will open it for you."),
                                  this);
    descriptionLabel->setWordWrap(true);
    lineEdit = new QLineEdit(LastCommandLine(), this);
    lineEdit->setMinimumWidth(320);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = buttons->button(QDialogButtonBox::Ok);
    browseButton = buttons->addButton(tr("&Browse..."), QDialogButtonBox::ActionRole);

    auto* top = new QHBoxLayout;
    top->addWidget(iconLabel, 0, Qt::AlignTop);
    top->addWidget(descriptionLabel, 1);
    auto* form = new QFormLayout;
    form->addRow(tr("&Open:"), lineEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &RunDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RunDialog::reject);
    connect(browseButton, &QPushButton::clicked, this, &RunDialog::browse);
    connect(lineEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { okButton->setEnabled(!text.trimmed().isEmpty()); });
    // The remembered line was set before the connection above existed, so the button's first state
    // must be set by hand.
    okButton->setEnabled(!lineEdit->text().trimmed().isEmpty());
}

void RunDialog::setDescription(const QString& description) {
    if (!description.isEmpty()) {
        descriptionLabel->setText(description);
    }
}

void RunDialog::setIcon(const QIcon& icon) {
    if (!icon.isNull()) {
        iconLabel->setPixmap(icon.pixmap(32, 32));
    }
}

void RunDialog::setOptions(std::uint32_t options) {
    browseButton->setVisible((options & RunOption::NoBrowse) == 0);
    descriptionLabel->setVisible((options & RunOption::NoLabel) == 0);
    iconLabel->setVisible((options & RunOption::NoLabel) == 0);
    // Clears only the field; the remembered line stays until another one succeeds.
    if ((options & RunOption::NoDefault) != 0) {
        lineEdit->clear();
    }
}

void RunDialog::setWorkingFolder(const QString& folder) {
    workingFolder = folder;
}

QString RunDialog::commandLine() const {
    return lineEdit->text();
}

void RunDialog::accept() {
    const RunOutcome outcome = RunCommandLine(lineEdit->text(), workingFolder);
    if (!outcome.started) {
        QMessageBox::warning(this, windowTitle(), outcome.problem);
        lineEdit->setFocus();
        lineEdit->selectAll();
        return;
    }
    // Stored only after success, so a mistyped line is never offered again.
    LastCommandLine() = lineEdit->text();
    QDialog::accept();
}

void RunDialog::browse() {
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Browse"), QDir::homePath(), QString(), nullptr, QFileDialog::DontUseNativeDialog);
    if (!path.isEmpty()) {
        // Quoted, so that a path with spaces stays one word when the line is split.
        lineEdit->setText(QStringLiteral("\"%1\"").arg(path));
    }
}

} // namespace tessarine::dialogs
