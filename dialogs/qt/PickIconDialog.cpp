/*
 * Lets the user name a picture file and pick the icon it holds. A path from setFile, the browse
 * dialog or typing reaches listIcons, which reads the file, adds at most one entry and enables OK
 * only when there is one. Call setFile before setIconNumber, since listing refills the list and
 * selects row 0.
 */
#include "dialogs/qt/PickIconDialog.h"

#include "dialogs/Records.h"
#include "dialogs/qt/IconFile.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessarine::dialogs {

namespace {
// The icons show at the large size, with room around each in the list.
constexpr int ShownIconSide = LargeIconSide;
constexpr int IconSpacing = 24;
} // namespace

PickIconDialog::PickIconDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Change Icon"));
    pathEdit = new QLineEdit(this);
    auto* browseButton = new QPushButton(tr("&Browse..."), this);
    iconList = new QListWidget(this);
    iconList->setViewMode(QListView::IconMode);
    iconList->setIconSize(QSize(ShownIconSide, ShownIconSide));
    iconList->setGridSize(QSize(ShownIconSide + IconSpacing, ShownIconSide + IconSpacing));
    iconList->setFlow(QListView::TopToBottom);
    iconList->setWrapping(true);
    iconList->setMovement(QListView::Static);
    iconList->setMinimumSize(360, 120);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(pathEdit, 1);
    pathRow->addWidget(browseButton);
    auto* layout = new QVBoxLayout(this);
    auto* pathLabel = new QLabel(tr("&Look for icons in this file:"), this);
    pathLabel->setBuddy(pathEdit);
    layout->addWidget(pathLabel);
    layout->addLayout(pathRow);
    layout->addWidget(new QLabel(tr("Select an icon from the list below:"), this));
    layout->addWidget(iconList, 1);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &PickIconDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PickIconDialog::reject);
    connect(browseButton, &QPushButton::clicked, this, &PickIconDialog::browse);
    // This also fires when the box merely loses focus, often with the path unchanged; listIcons
    // has to cope with such repeats.
    connect(pathEdit, &QLineEdit::editingFinished, this, &PickIconDialog::listIcons);
    connect(iconList, &QListWidget::itemActivated, this, &PickIconDialog::accept);
    // The path is still empty, so this first call lists nothing and leaves OK disabled.
    listIcons();
}

void PickIconDialog::setFile(const QString& path) {
    pathEdit->setText(path);
    listIcons();
}

// A number outside the list leaves the selection alone; with at most one entry, only 0 can select
// anything.
void PickIconDialog::setIconNumber(int number) {
    if (number >= 0 && number < iconList->count()) {
        iconList->setCurrentRow(number);
    }
}

QString PickIconDialog::file() const {
    return pathEdit->text();
}

// Gives -1 when no icon is selected.
int PickIconDialog::iconNumber() const {
    return iconList->currentRow();
}

void PickIconDialog::listIcons() {
    // The same path keeps its list and selection. An empty list is tried again, as the file may
    // have appeared since.
    if (listedPath == pathEdit->text() && iconList->count() > 0) {
        return;
    }
    listedPath = pathEdit->text();
    iconList->clear();
    const QList<QImage> pictures = ReadIconImages(listedPath);
    // The pictures are one icon drawn at several sizes, so they make a single entry, from the
    // picture that suits the shown size best.
    if (!pictures.isEmpty()) {
        // Passing the list as parent inserts the item and makes the list its owner; clear deletes
        // it later.
        auto* item = new QListWidgetItem(
            QIcon(QPixmap::fromImage(IconAtSize(pictures, ShownIconSide))), QString(), iconList);
        item->setToolTip(QFileInfo(listedPath).fileName());
        iconList->setCurrentRow(0);
    }
    buttons->button(QDialogButtonBox::Ok)->setEnabled(iconList->count() > 0);
}

void PickIconDialog::browse() {
    const QString start = pathEdit->text().isEmpty() ? QDir::homePath() : pathEdit->text();
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Change Icon"), start,
        tr("Icon files (*.ico);;Pictures (*.ico *.png *.bmp *.gif *.jpg *.jpeg);;All files (*)"),
        nullptr, QFileDialog::DontUseNativeDialog);
    // Cancelling gives an empty path and keeps the current file.
    if (!path.isEmpty()) {
        setFile(path);
    }
}

} // namespace tessarine::dialogs
