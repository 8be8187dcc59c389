#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;

namespace tessarine {

// The Tessarine Handbook: its pages, built into the program as Markdown, with their contents
// beside them, a search over every page, and back and forward. There is one Help window;
// asking for a page brings it to the front at that page.
class HelpWindow final : public QWidget {
    Q_OBJECT

public:
    // Shows the page ("copy-mode.md"), the contents page when the name is empty or unknown.
    static HelpWindow* Show(const QString& page = QString());
    // The open Help window, or nullptr.
    static HelpWindow* Existing();
    // The page of the Handbook that describes a window, by its class.
    [[nodiscard]] static QString PageFor(const QWidget& window);

    ~HelpWindow() override;

    // The page shown, by its file name.
    [[nodiscard]] QString CurrentPage() const;
    // Lists the pages that contain the text, each with the first place it is found, and
    // returns how many.
    int Search(const QString& text);
    [[nodiscard]] QListWidget& Results() const { return *results_; }
    [[nodiscard]] QTextBrowser& Browser() const { return *browser_; }

private:
    HelpWindow();
    void open(const QString& page);

    QListWidget* contents_ = nullptr;
    QLineEdit* search_ = nullptr;
    QListWidget* results_ = nullptr;
    QTextBrowser* browser_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* forward_ = nullptr;
};

} // namespace tessarine
