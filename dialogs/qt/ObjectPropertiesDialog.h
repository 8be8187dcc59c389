#pragma once

#include <optional>

#include <QDialog>

class QFormLayout;

namespace tessarine::dialogs {

// A read-only properties window for a file or folder, or for an installed printer.
class ObjectPropertiesDialog : public QDialog {
    Q_OBJECT

public:
    // Null when the path names nothing; the reason is written to problem.
    static ObjectPropertiesDialog* forFile(const QString& path, QString& problem,
                                           QWidget* parent = nullptr);
    static ObjectPropertiesDialog* forPrinter(const QString& printerName, QString& problem,
                                              QWidget* parent = nullptr);

    // The row shown for a label such as "Size:", or empty when there is no such row.
    QString value(const QString& label) const;

private:
    explicit ObjectPropertiesDialog(const QString& title, QWidget* parent);
    void addRow(const QString& label, const QString& value);

    QFormLayout* form = nullptr;
};

} // namespace tessarine::dialogs
