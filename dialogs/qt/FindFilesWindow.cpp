/*
 * Searches for files by name on the window's own thread, in short slices. startSearch turns the
 * two text boxes into matchers and a directory iterator, then starts a timer; each timeout runs
 * searchSomeMore, which tests a batch of entries and lists the hits. Running out of entries,
 * reaching the limit, stopping by hand and naming a bad folder all end in finishSearch, which
 * resets the buttons and emits searchFinished. The timer is the one record of whether a search is
 * running.
 */
#include "dialogs/qt/FindFilesWindow.h"

#include <algorithm>

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace tessarine::dialogs {

namespace {

// "*.jpg; *.png" or "*.jpg *.png" both name two patterns; a bare word matches any name
// that contains it, the way people type a part of a name into a search box.
QStringList PatternsFromText(const QString& text) {
    QStringList patterns;
    // White space separates patterns too, so "my file" becomes "*my*" and "*file*", and a name
    // that matches either one is a hit.
    const QStringList words =
        text.split(QRegularExpression(QStringLiteral("[;,\\s]+")), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        const bool hasWildcard = word.contains(QLatin1Char('*')) ||
                                 word.contains(QLatin1Char('?')) || word.contains(QLatin1Char('['));
        patterns.append(hasWildcard ? word : QStringLiteral("*%1*").arg(word));
    }
    // Text that is empty or holds only separators finds every name.
    if (patterns.isEmpty()) {
        patterns.append(QStringLiteral("*"));
    }
    return patterns;
}

} // namespace

FindFilesWindow::FindFilesWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(tr("Find: Files"));
    // Closing deletes the window, so it must be created with new, and a pointer kept elsewhere
    // dangles afterwards. A search still running then ends without searchFinished.
    setAttribute(Qt::WA_DeleteOnClose);

    namePattern = new QLineEdit(QStringLiteral("*"), this);
    startFolder = new QLineEdit(QDir::homePath(), this);
    browseButton = new QPushButton(tr("&Browse..."), this);
    findButton = new QPushButton(tr("F&ind Now"), this);
    stopButton = new QPushButton(tr("St&op"), this);
    stopButton->setEnabled(false);
    findButton->setDefault(true);
    resultList = new QListWidget(this);
    statusLine = new QLabel(tr("Type a name and press Find Now."), this);
    searchTurn = new QTimer(this);
    // A zero interval fires once per pass of the event loop, so input and painting get their turn
    // between two slices.
    searchTurn->setInterval(0);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(startFolder, 1);
    folderRow->addWidget(browseButton);
    auto* form = new QFormLayout;
    form->addRow(tr("&Named:"), namePattern);
    // A row with a layout for its field gets no buddy of its own, so the label is made here.
    auto* folderLabel = new QLabel(tr("&Look in:"), this);
    folderLabel->setBuddy(startFolder);
    form->addRow(folderLabel, folderRow);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(findButton);
    buttons->addWidget(stopButton);
    buttons->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(resultList, 1);
    layout->addWidget(statusLine);
    resize(560, 380);

    connect(findButton, &QPushButton::clicked, this, &FindFilesWindow::startSearch);
    connect(stopButton, &QPushButton::clicked, this, &FindFilesWindow::stopSearch);
    connect(browseButton, &QPushButton::clicked, this, &FindFilesWindow::chooseFolder);
    // A default button answers the Return key only inside a QDialog; this is a plain QWidget, so
    // both boxes start the search themselves.
    connect(namePattern, &QLineEdit::returnPressed, this, &FindFilesWindow::startSearch);
    connect(startFolder, &QLineEdit::returnPressed, this, &FindFilesWindow::startSearch);
    connect(searchTurn, &QTimer::timeout, this, &FindFilesWindow::searchSomeMore);
    connect(resultList, &QListWidget::itemActivated, this, &FindFilesWindow::openResult);
}

FindFilesWindow::~FindFilesWindow() = default;

// Changes only the box; a running search keeps the matchers it started with.
void FindFilesWindow::setNamePattern(const QString& pattern) {
    namePattern->setText(pattern);
}

void FindFilesWindow::setStartFolder(const QString& folder) {
    startFolder->setText(folder);
}

void FindFilesWindow::startSearch() {
    // A search that is still running is dropped here without its own searchFinished; the signal
    // comes once, for the search that replaces it.
    searchTurn->stop();
    walker.reset();
    resultList->clear();
    const QString folder = startFolder->text().trimmed();
    const QFileInfo folderInfo(folder);
    if (folder.isEmpty() || !folderInfo.isDir()) {
        // This path emits searchFinished before startSearch returns, so a listener has to be
        // connected before the call.
        finishSearch(tr("The folder \"%1\" does not exist.").arg(folder));
        return;
    }
    nameMatchers.clear();
    for (const QString& pattern : PatternsFromText(namePattern->text())) {
        // The expression is anchored and must match the whole name, which is why a bare word needs
        // a star on both sides.
        nameMatchers.append(QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive));
    }
    // The absolute path makes every result absolute, even when a relative folder was typed.
    // Folders and hidden entries are tested like ordinary files.
    walker = std::make_unique<QDirIterator>(folderInfo.absoluteFilePath(),
                                            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                                QDir::System,
                                            QDirIterator::Subdirectories);
    findButton->setEnabled(false);
    stopButton->setEnabled(true);
    statusLine->setText(tr("Searching..."));
    searchTurn->start();
}

void FindFilesWindow::stopSearch() {
    // Without this check, a call after the end would emit searchFinished a second time and
    // overwrite the final status.
    if (isSearching()) {
        finishSearch(tr("Stopped: %n file(s) found.", nullptr, resultList->count()));
    }
}

bool FindFilesWindow::isSearching() const {
    return searchTurn->isActive();
}

QStringList FindFilesWindow::results() const {
    QStringList paths;
    for (int row = 0; row < resultList->count(); ++row) {
        paths.append(resultList->item(row)->text());
    }
    return paths;
}

// Unless the result limit ends it sooner, a tree of 450 entries takes three turns: 200, 200, then
// 50 before hasNext turns false.
void FindFilesWindow::searchSomeMore() {
    for (int entry = 0; entry < EntriesPerTurn; ++entry) {
        if (!walker || !walker->hasNext()) {
            finishSearch(tr("%n file(s) found.", nullptr, resultList->count()));
            return;
        }
        // next has to come first, because fileName describes the entry it has just moved to.
        const QString path = walker->next();
        const QString name = walker->fileName();
        const bool matches = std::any_of(
            nameMatchers.cbegin(), nameMatchers.cend(),
            [&name](const QRegularExpression& matcher) { return matcher.match(name).hasMatch(); });
        if (!matches) {
            continue;
        }
        resultList->addItem(path);
        if (resultList->count() >= MaximumResults) {
            finishSearch(tr("The search stopped after %n files; narrow the name or folder.",
                            nullptr, MaximumResults));
            return;
        }
    }
}

// The signal goes out last, when the timer is stopped and the walker freed, so a connected slot
// sees isSearching as false and may start a new search at once. For the same reason callers must
// return right after this call and not touch the walker.
void FindFilesWindow::finishSearch(const QString& status) {
    searchTurn->stop();
    walker.reset();
    findButton->setEnabled(true);
    stopButton->setEnabled(false);
    statusLine->setText(status);
    emit searchFinished();
}

void FindFilesWindow::chooseFolder() {
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Look in"), startFolder->text(), QFileDialog::DontUseNativeDialog);
    // Cancelling gives an empty path, which leaves the box as it was.
    if (!folder.isEmpty()) {
        startFolder->setText(folder);
    }
}

void FindFilesWindow::openResult(QListWidgetItem* item) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(item->text()));
}

} // namespace tessarine::dialogs
