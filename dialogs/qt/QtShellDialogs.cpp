// The shell's dialogs: folder, about, run, restart, shut-down, find files, format, help
// and object properties, with the item lists that name folders.

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QUrl>

#include "dialogs/qt/FindFilesWindow.h"
#include "dialogs/qt/ObjectPropertiesDialog.h"
#include "dialogs/qt/ObjectsAndPrinter.h"
#include "dialogs/qt/RunDialog.h"
#include "dialogs/qt/SessionRequests.h"

namespace tessarine::dialogs {

namespace {

// SHFormatDrive's answer for a drive that cannot be formatted, which on this desktop is
// every drive. (0xFFFFFFFF would say that a format was tried and failed, 0xFFFFFFFE that
// the user cancelled one.)
constexpr std::uint32_t SHFMT_NOFORMAT = 0xFFFFFFFD;

// The help command that closes the help window instead of opening one.
constexpr std::uint32_t HELP_QUIT = 2;

// The restart dialog's option bit for switching the computer off instead.
constexpr std::uint32_t EWX_SHUTDOWN = 0x1;
constexpr std::uint32_t EWX_REBOOT = 0x2;

// Answers of a yes-or-no box.
constexpr std::int32_t IDYES = 6;
constexpr std::int32_t IDNO = 7;

QString ProgramName() {
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Tessarine") : name;
}

bool AskToEndSession(QWidget* owner, const QString& reason, SessionEnd kind) {
    const QString question = kind == SessionEnd::Restart
                                 ? QObject::tr("Do you want to restart your computer now?")
                                 : QObject::tr("Do you want to shut down your computer now?");
    QMessageBox box(QMessageBox::Question,
                    kind == SessionEnd::Restart ? QObject::tr("Restart") : QObject::tr("Shut Down"),
                    reason.isEmpty() ? question : reason + QStringLiteral("\n\n") + question,
                    QMessageBox::Yes | QMessageBox::No, owner);
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes) {
        return false;
    }
    const QString problem = RequestSessionEnd(kind);
    if (!problem.isEmpty()) {
        QMessageBox::warning(owner, box.windowTitle(), problem);
        return false;
    }
    return true;
}

} // namespace

// ---- The folder dialog and item lists.

Handle QtSystem::SHBrowseForFolder(BROWSEINFO& record) {
    HandleStore& handles = Objects().handles;
    QString start = QDir::homePath();
    if (const std::string* root = handles.FindItemList(record.pidlRoot)) {
        start = FromText(*root);
    }
    const QString prompt = record.lpszTitle ? FromBuffer(*record.lpszTitle) : QString();

    QFileDialog dialog(WindowFromHandle(record.hwndOwner),
                       prompt.isEmpty() ? QObject::tr("Browse for Folder") : prompt, start);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, QObject::tr("OK"));
    if (!prompt.isEmpty()) {
        dialog.setLabelText(QFileDialog::LookIn, prompt);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return NullHandle;
    }
    const QString chosen = QFileInfo(dialog.selectedFiles().front()).absoluteFilePath();
    if (record.pszDisplayName) {
        WriteIntoBuffer(*record.pszDisplayName, ToText(QFileInfo(chosen).fileName()));
    }
    return handles.CreateItemList(ToText(chosen));
}

std::int32_t QtSystem::SHGetPathFromIDList(Handle itemList, std::string& pathBuffer) {
    const std::string* path = Objects().handles.FindItemList(itemList);
    if (path == nullptr) {
        return 0;
    }
    return WriteIntoBuffer(pathBuffer, ToText(QDir::toNativeSeparators(FromText(*path)))) ? 1 : 0;
}

Handle QtSystem::ILCreateFromPath(const OptionalText& path) {
    if (!path) {
        return NullHandle;
    }
    const QFileInfo info(FromBuffer(*path));
    if (info.filePath().isEmpty() || !info.exists()) {
        return NullHandle;
    }
    return Objects().handles.CreateItemList(ToText(info.absoluteFilePath()));
}

void QtSystem::CoTaskMemFree(Handle itemList) {
    Objects().handles.FreeItemList(itemList);
}

// ---- About, format, restart and shut-down.

std::int32_t QtSystem::ShellAbout(Handle hwndOwner, const std::string& appName,
                                  const std::string& otherText, Handle icon) {
    // "Title#First line": the part before a # goes into the title bar, the part after it
    // above the extra text; without a #, the whole name does both.
    const QString name = FromBuffer(appName);
    const qsizetype hash = name.indexOf(QLatin1Char('#'));
    const QString titleName = hash >= 0 ? name.left(hash) : name;
    const QString firstLine = hash >= 0 ? name.mid(hash + 1) : name;

    QMessageBox box(WindowFromHandle(hwndOwner));
    box.setWindowTitle(titleName.isEmpty() ? QObject::tr("About")
                                           : QObject::tr("About %1").arg(titleName));
    box.setTextFormat(Qt::PlainText);
    box.setText(firstLine.isEmpty() ? ProgramName() : firstLine);
    box.setInformativeText(FromBuffer(otherText));
    box.setStandardButtons(QMessageBox::Ok);
    const QImage* image = Objects().icons.Find(icon);
    if (image != nullptr) {
        box.setIconPixmap(QPixmap::fromImage(*image));
    } else if (!QApplication::windowIcon().isNull()) {
        box.setIconPixmap(QApplication::windowIcon().pixmap(32, 32));
    } else {
        box.setIcon(QMessageBox::Information);
    }
    box.exec();
    return 1;
}

std::uint32_t QtSystem::SHFormatDrive(Handle hwndOwner, std::int32_t /*drive*/,
                                      std::int32_t /*capacity*/, std::int32_t /*options*/) {
    QMessageBox::information(WindowFromHandle(hwndOwner), QObject::tr("Format"),
                             QObject::tr("Formatting drives is not offered here. Use your "
                                         "desktop's disk utility to format a drive."));
    return SHFMT_NOFORMAT;
}

std::int32_t QtSystem::RestartDialog(Handle hwndOwner, const std::string& reason,
                                     std::uint32_t options) {
    // Switching off only when asked for without a restart; every other choice restarts.
    const SessionEnd kind = (options & EWX_SHUTDOWN) != 0 && (options & EWX_REBOOT) == 0
                                ? SessionEnd::PowerOff
                                : SessionEnd::Restart;
    return AskToEndSession(WindowFromHandle(hwndOwner), FromBuffer(reason), kind) ? IDYES : IDNO;
}

void QtSystem::ShutDownDialog(Handle hwndOwner) {
    AskToEndSession(WindowFromHandle(hwndOwner), QString(), SessionEnd::PowerOff);
}

// ---- Run and find files.

std::int32_t QtSystem::RunFileDialog(Handle hwndOwner, Handle icon,
                                     const OptionalText& workingFolder, const std::string& title,
                                     const std::string& description, std::uint32_t options) {
    RunDialog dialog(WindowFromHandle(hwndOwner));
    const QString titleText = FromBuffer(title);
    if (!titleText.isEmpty()) {
        dialog.setWindowTitle(titleText);
    }
    dialog.setDescription(FromBuffer(description));
    if (const QImage* image = Objects().icons.Find(icon)) {
        dialog.setIcon(QIcon(QPixmap::fromImage(*image)));
    }
    if (workingFolder) {
        dialog.setWorkingFolder(FromBuffer(*workingFolder));
    }
    dialog.setOptions(options);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

std::int32_t QtSystem::FindFiles(Handle startFolder, Handle /*savedSearch*/) {
    // A window of its own that lives until the user closes it; the call returns at once.
    auto* window = new FindFilesWindow;
    if (const std::string* folder = Objects().handles.FindItemList(startFolder)) {
        window->setStartFolder(FromText(*folder));
    }
    window->show();
    window->raise();
    window->activateWindow();
    return 1;
}

// ---- Help and object properties.

std::int32_t QtSystem::WinHelp(Handle hwndOwner, const std::string& helpFile, std::uint32_t command,
                               std::int64_t /*data*/) {
    if (command == HELP_QUIT) {
        // Each help file opens in the desktop's own viewer, which the user closes.
        return 1;
    }
    QWidget* owner = WindowFromHandle(hwndOwner);
    const QString path = FromBuffer(helpFile);
    if (path.isEmpty()) {
        QMessageBox::warning(owner, QObject::tr("Help"), QObject::tr("No help file was named."));
        return 0;
    }
    const QFileInfo info(path);
    if (!info.isFile()) {
        QMessageBox::warning(owner, QObject::tr("Help"),
                             QObject::tr("The help file \"%1\" cannot be found.").arg(path));
        return 0;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()))) {
        QMessageBox::warning(owner, QObject::tr("Help"),
                             QObject::tr("There is no application to show the help file "
                                         "\"%1\".")
                                 .arg(path));
        return 0;
    }
    return 1;
}

std::int32_t QtSystem::ObjectPropertiesDialog(Handle hwndOwner, std::uint32_t objectType,
                                              const std::string& objectName,
                                              const std::string& /*page*/) {
    QWidget* owner = WindowFromHandle(hwndOwner);
    const QString name = FromBuffer(objectName);
    QString problem;
    dialogs::ObjectPropertiesDialog* dialog = nullptr;
    if (objectType == SHOP_PRINTERNAME) {
        dialog = dialogs::ObjectPropertiesDialog::forPrinter(name, problem, owner);
    } else if (objectType == SHOP_FILEPATH) {
        dialog = dialogs::ObjectPropertiesDialog::forFile(name, problem, owner);
    } else {
        problem = QObject::tr("Tessarine shows properties of files, folders and printers only.");
    }
    if (dialog == nullptr) {
        QMessageBox::warning(owner, QObject::tr("Properties"), problem);
        return 0;
    }
    // The properties stay open beside the program, as the platform's own sheet does.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return 1;
}

} // namespace tessarine::dialogs
