/*
 * Chooses a picture file through a dialog that is set up in one place and run until the user
 * answers. AskForPictureFile() takes its name filters and its start folder from the two functions
 * above it, which show nothing themselves and can be called alone.
 */
#include "app/PictureOpenDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "dialogs/Records.h"
#include "dialogs/qt/QtFileDialog.h"

namespace tessarine {

namespace {

// The picture types the loader reads, by the name endings their files carry.
constexpr const char* PicturePatterns[] = {"*.png", "*.jpg", "*.jpeg", "*.bmp",
                                           "*.gif", "*.ico", "*.webp"};

// One entry of the type list; patterns holds several endings separated by spaces, as Qt's filters
// expect.
struct PictureType {
    const char* description;
    const char* patterns;
};

// The endings here and in PicturePatterns are separate lists: a new one belongs in both, or it is
// missing from either its own filter or "All pictures".
constexpr PictureType PictureTypes[] = {
    {"PNG pictures", "*.png"}, {"JPEG pictures", "*.jpg *.jpeg"},
    {"Bitmaps", "*.bmp"},      {"GIF pictures", "*.gif"},
    {"Icons", "*.ico"},        {"WebP pictures", "*.webp"},
};

// False for an empty path, a missing one and a file.
bool isFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

// The first entry becomes "All pictures (*.png *.jpg *.jpeg *.bmp *.gif *.ico *.webp)".
QStringList PictureFileFilters() {
    QStringList all;
    for (const char* pattern : PicturePatterns) {
        all.append(QString::fromLatin1(pattern));
    }
    // Qt's file dialog matches these patterns whatever the case of a name ("PHOTO.JPG").
    QStringList filters{QStringLiteral("All pictures (%1)").arg(all.join(u' '))};
    for (const PictureType& type : PictureTypes) {
        filters.append(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(type.description),
                                                     QString::fromLatin1(type.patterns)));
    }
    filters.append(QStringLiteral("All files (*)"));
    return filters;
}

QString PictureStartFolder(const QString& lastFolder) {
    if (isFolder(lastFolder)) {
        return lastFolder;
    }
    // Qt may name a folder that does not exist, so it gets the same test as the last one.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (isFolder(pictures)) {
        return pictures;
    }
    return QDir::homePath();
}

QString AskForPictureFile(QWidget* parent, const QString& lastFolder) {
    dialogs::CheckedFileDialog dialog(parent, dialogs::FileDialogOption::FileMustExist);
    dialog.setWindowTitle(QStringLiteral("Open Picture"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(PictureFileFilters());
    dialog.setDirectory(PictureStartFolder(lastFolder));
    // The empty text tells the caller that nothing was chosen.
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.chosenPath();
}

} // namespace tessarine
