#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QDialogButtonBox;

namespace tessarine::dialogs {

// Lists the icons of a file and lets the user pick one, or look in another file.
class PickIconDialog : public QDialog {
    Q_OBJECT

public:
    explicit PickIconDialog(QWidget* parent = nullptr);

    void setFile(const QString& path);
    void setIconNumber(int number);

    QString file() const;
    int iconNumber() const; // -1 when the file holds no icon

private:
    void listIcons();
    void browse();

    QLineEdit* pathEdit = nullptr;
    QListWidget* iconList = nullptr;
    QDialogButtonBox* buttons = nullptr;
    QString listedPath;
};

} // namespace tessarine::dialogs
