/*
 * Shows facts about one file, folder or printer as rows of plain text. forFile and forPrinter
 * check that the object exists before they create a dialog, so a failure returns null and leaves
 * nothing to free. Each fact passes through addRow into one form layout, and value reads it back
 * from those labels, so the widgets are the only store. The facts are read once, and an open
 * dialog does not follow later changes.
 */
#include "dialogs/qt/ObjectPropertiesDialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPrinterInfo>
#include <QVBoxLayout>

namespace tessarine::dialogs {

namespace {

// "rwxr-x---" for the owner, the group and everyone else.
QString PermissionText(QFile::Permissions permissions) {
    // The order of the entries is the order of the letters in the text: mode 0640 gives
    // "rw-r-----".
    const struct {
        QFile::Permission bit;
        char letter;
    } bits[] = {{QFile::ReadOwner, 'r'}, {QFile::WriteOwner, 'w'}, {QFile::ExeOwner, 'x'},
                {QFile::ReadGroup, 'r'}, {QFile::WriteGroup, 'w'}, {QFile::ExeGroup, 'x'},
                {QFile::ReadOther, 'r'}, {QFile::WriteOther, 'w'}, {QFile::ExeOther, 'x'}};
    QString text;
    for (const auto& entry : bits) {
        text.append(permissions.testFlag(entry.bit) ? QLatin1Char(entry.letter) : QLatin1Char('-'));
    }
    return text;
}

// In a US English locale, 1536 reads "1.50 KiB (1,536 bytes)".
QString SizeText(qint64 bytes) {
    const QLocale locale;
    return QObject::tr("%1 (%2 bytes)")
        .arg(locale.formattedDataSize(bytes), locale.toString(bytes));
}

// A file system that does not record a time, often the creation time, gives an invalid moment.
QString DateText(const QDateTime& moment) {
    return moment.isValid() ? QLocale().toString(moment, QLocale::LongFormat)
                            : QObject::tr("(unknown)");
}

QString PrinterStateText(QPrinter::PrinterState state) {
    switch (state) {
    case QPrinter::Idle:
        return QObject::tr("Ready");
    case QPrinter::Active:
        return QObject::tr("Printing");
    case QPrinter::Aborted:
        return QObject::tr("Stopped");
    case QPrinter::Error:
        return QObject::tr("Error");
    }
    // The switch has no default, so a compiler can warn when the enumeration gains a state; a
    // value outside the four cases ends up here.
    return QObject::tr("(unknown)");
}

} // namespace

ObjectPropertiesDialog::ObjectPropertiesDialog(const QString& title, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("%1 Properties").arg(title));
    // The form has no parent until addLayout below hands it to the dialog's layout, which then
    // owns it.
    form = new QFormLayout;
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addWidget(buttons);
    // The Close button has the reject role, so rejected is the signal it raises.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setMinimumWidth(420);
}

void ObjectPropertiesDialog::addRow(const QString& label, const QString& value) {
    auto* valueLabel = new QLabel(value, this);
    // Names come from the disk and the print system; one that looks like markup is still
    // a name.
    valueLabel->setTextFormat(Qt::PlainText);
    valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    valueLabel->setWordWrap(true);
    // Given a string, the form makes the QLabel for it; value relies on finding a QLabel on both
    // sides of the row.
    form->addRow(label, valueLabel);
}

// Compares the whole label as shown, colon and translation included, and returns the first match.
// A row with an empty value looks the same to the caller as a missing row.
QString ObjectPropertiesDialog::value(const QString& label) const {
    for (int row = 0; row < form->rowCount(); ++row) {
        auto* labelItem = form->itemAt(row, QFormLayout::LabelRole);
        auto* valueItem = form->itemAt(row, QFormLayout::FieldRole);
        // The layout returns null for a side of a row that holds nothing.
        if (labelItem == nullptr || valueItem == nullptr) {
            continue;
        }
        // qobject_cast passes a null widget through as null, so an item that is not a widget is
        // skipped by the test below.
        auto* labelWidget = qobject_cast<QLabel*>(labelItem->widget());
        auto* valueWidget = qobject_cast<QLabel*>(valueItem->widget());
        if (labelWidget != nullptr && valueWidget != nullptr && labelWidget->text() == label) {
            return valueWidget->text();
        }
    }
    return {};
}

ObjectPropertiesDialog* ObjectPropertiesDialog::forFile(const QString& path, QString& problem,
                                                        QWidget* parent) {
    if (path.isEmpty()) {
        problem = tr("No file or folder was named.");
        return nullptr;
    }
    const QFileInfo info(path);
    // For a link this asks about its target, so a link whose target is gone is reported as not
    // existing.
    if (!info.exists()) {
        problem = tr("The file or folder \"%1\" does not exist.").arg(path);
        return nullptr;
    }
    // A path that ends in a slash, such as "/", has no file name; the full path then serves as
    // title and name.
    const QString name = info.fileName().isEmpty() ? info.absoluteFilePath() : info.fileName();
    // The caller receives the dialog and has to show it; without a parent, the caller must delete
    // it too. On success problem keeps whatever it held.
    auto* dialog = new ObjectPropertiesDialog(name, parent);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    dialog->addRow(tr("Name:"), name);
    // A type without a readable description is shown by its MIME name.
    dialog->addRow(tr("Type:"), type.comment().isEmpty() ? type.name() : type.comment());
    dialog->addRow(tr("Location:"), info.absolutePath());
    // A folder gets no size row, so value("Size:") is empty for it. A link to a file counts as a
    // file here and shows the size of its target.
    if (info.isFile()) {
        dialog->addRow(tr("Size:"), SizeText(info.size()));
    }
    if (info.isSymLink()) {
        dialog->addRow(tr("Link to:"), info.symLinkTarget());
    }
    dialog->addRow(tr("Created:"), DateText(info.birthTime()));
    dialog->addRow(tr("Modified:"), DateText(info.lastModified()));
    dialog->addRow(tr("Accessed:"), DateText(info.lastRead()));
    // Both names are filled in by one call, so a "%2" inside the owner's name is not taken for a
    // placeholder.
    dialog->addRow(tr("Owner:"), QStringLiteral("%1 / %2").arg(info.owner(), info.group()));
    dialog->addRow(tr("Permissions:"), PermissionText(info.permissions()));
    dialog->addRow(tr("Attributes:"), info.isHidden() ? tr("Hidden") : tr("(none)"));
    return dialog;
}

ObjectPropertiesDialog* ObjectPropertiesDialog::forPrinter(const QString& printerName,
                                                           QString& problem, QWidget* parent) {
    // An unknown name gives a null printer object, not an error; the test below turns it into a
    // message.
    const QPrinterInfo printer = QPrinterInfo::printerInfo(printerName);
    if (printerName.isEmpty() || printer.isNull()) {
        problem = printerName.isEmpty() ? tr("No printer was named.")
                                        : tr("There is no printer named \"%1\".").arg(printerName);
        return nullptr;
    }
    auto* dialog = new ObjectPropertiesDialog(printer.printerName(), parent);
    dialog->addRow(tr("Name:"), printer.printerName());
    // Description, model and location may be empty; their rows are added all the same.
    dialog->addRow(tr("Description:"), printer.description());
    dialog->addRow(tr("Model:"), printer.makeAndModel());
    dialog->addRow(tr("Location:"), printer.location());
    dialog->addRow(tr("State:"), PrinterStateText(printer.state()));
    dialog->addRow(tr("Default printer:"), printer.isDefault() ? tr("Yes") : tr("No"));
    dialog->addRow(tr("Remote:"), printer.isRemote() ? tr("Yes") : tr("No"));
    return dialog;
}

} // namespace tessarine::dialogs
