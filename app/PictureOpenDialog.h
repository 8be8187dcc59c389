#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace tessarine {

// The friendly way to choose a picture, behind the source picture's right-click "Open
// Picture...": it starts in the folder used last (otherwise in the user's Pictures
// folder), and its first file type lists every kind of picture Tessarine reads, in any
// case of the name. The left click's dialog stays as it is.

// The dialog's name filters: every readable type first, then one per type, then all files.
QStringList PictureFileFilters();

// The folder the dialog opens in: lastFolder while it exists, otherwise the user's
// Pictures folder, otherwise the home folder.
QString PictureStartFolder(const QString& lastFolder);

// Shows the dialog and waits; returns the chosen file, or an empty text when the user
// cancelled.
QString AskForPictureFile(QWidget* parent, const QString& lastFolder);

} // namespace tessarine
