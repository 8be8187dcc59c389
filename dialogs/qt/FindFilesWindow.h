#pragma once

#include <memory>

#include <QDirIterator>
#include <QList>
#include <QRegularExpression>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTimer;

namespace tessarine::dialogs {

// A small modeless window that looks for files by name below a folder. The search walks
// the folder tree EntriesPerTurn entries per turn of the event loop, matching or not, so
// the window (and every other window of the program) stays responsive however few names
// match, and it stops by itself after MaximumResults hits. Links to folders are not followed, so a
// link loop cannot trap it.
class FindFilesWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int MaximumResults = 1000;
    static constexpr int EntriesPerTurn = 200;

    explicit FindFilesWindow(QWidget* parent = nullptr);
    ~FindFilesWindow() override;

    void setNamePattern(const QString& pattern);
    void setStartFolder(const QString& folder);

    // Starts a new search with the pattern and folder in the boxes; a running search stops.
    void startSearch();
    void stopSearch();

    bool isSearching() const;
    QStringList results() const;

signals:
    void searchFinished();

private:
    void searchSomeMore();
    void finishSearch(const QString& status);
    void chooseFolder();
    void openResult(QListWidgetItem* item);

    QLineEdit* namePattern = nullptr;
    QLineEdit* startFolder = nullptr;
    QPushButton* browseButton = nullptr;
    QPushButton* findButton = nullptr;
    QPushButton* stopButton = nullptr;
    QListWidget* resultList = nullptr;
    QLabel* statusLine = nullptr;
    QTimer* searchTurn = nullptr;
    std::unique_ptr<QDirIterator> walker;
    // The name patterns of the running search. The walker has none of its own: given
    // patterns it would step over every name that does not match inside one call.
    QList<QRegularExpression> nameMatchers;
};

} // namespace tessarine::dialogs
