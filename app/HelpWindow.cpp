/*
 * Shows the Handbook's Markdown pages from the program's resources in one shared window, with a
 * list of contents and a text search beside the page. Show makes that window or reuses the open
 * one, then hands the page to open, which the Contents button and both lists call as well. List
 * rows carry their page's file name as Qt::UserRole data, and that name is what travels between
 * the lists, the search and the browser. Back and Forward act on the browser's own history
 * instead.
 */
#include "app/HelpWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace tessarine {

namespace {

// Where the Handbook's pages live among the program's resources.
constexpr const char* HandbookFolder = ":/tessarine/handbook";
constexpr const char* ContentsPage = "index.md";

// The window's opening size, well inside a 1366 x 768 screen.
constexpr int OpeningWidth = 900;
constexpr int OpeningHeight = 600;
constexpr int ContentsWidth = 230;

// A window's page, by its class name.
struct WindowPage {
    const char* className;
    const char* page;
};
constexpr WindowPage WindowPages[] = {
    {"tessarine::frmMain", "main-window.md"},
    {"tessarine::frmTemplate", "design-view.md"},
    {"tessarine::editor::EditChartWindow", "edit-chart.md"},
    {"tessarine::editor::CopyModeWindow", "copy-mode.md"},
    {"tessarine::CompareWindow", "fit-and-compare.md"},
    {"tessarine::FitWindow", "fit-and-compare.md"},
    {"tessarine::PalettesWindow", "palettes.md"},
    {"tessarine::MosaicWindow", "mosaic.md"},
};

// The QPointer turns null by itself when the window is destroyed, so after a close Show finds
// nothing here and makes a new window.
QPointer<HelpWindow>& instance() {
    static QPointer<HelpWindow> window;
    return window;
}

// Runs while the application object is being destroyed, since a widget must not outlive it. If the
// window was closed before, the pointer is null and the delete does nothing.
void deleteInstance() {
    delete instance().data();
}

// A page that cannot be opened gives an empty text, which then has an empty title and matches no
// search.
QString pageText(const QString& page) {
    QFile file(QDir(QLatin1String(HandbookFolder)).filePath(page));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A page's title: its first heading.
QString titleOf(const QString& text) {
    // For a page starting with "# Mosaic" this gives "Mosaic"; a first line without the "# " mark
    // is taken whole.
    const QString first = text.section(QLatin1Char('\n'), 0, 0);
    return first.startsWith(QLatin1String("# ")) ? first.mid(2) : first;
}

// The folder already starts with ":/", so "mosaic.md" becomes "qrc:/tessarine/handbook/mosaic.md".
QUrl urlOf(const QString& page) {
    return QUrl(QStringLiteral("qrc%1/%2").arg(QLatin1String(HandbookFolder), page));
}

QStringList pages() {
    QStringList names = QDir(QLatin1String(HandbookFolder))
                            .entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
    // The contents first, the others as the contents page lists them.
    names.removeAll(QLatin1String(ContentsPage));
    const QString contents = pageText(QLatin1String(ContentsPage));
    // A page's place is where "(" and its file name first stand in the contents text, as in a
    // Markdown link. With "(palettes.md" at 120 and "(mosaic.md" at 300, palettes comes first. A
    // page without a link gets -1 and goes before the linked ones; the stable sort keeps such
    // pages in name order.
    std::ranges::stable_sort(names, [&contents](const QString& a, const QString& b) {
        return contents.indexOf(QLatin1Char('(') + a) < contents.indexOf(QLatin1Char('(') + b);
    });
    names.prepend(QLatin1String(ContentsPage));
    return names;
}

} // namespace

HelpWindow* HelpWindow::Existing() {
    return instance().data();
}

HelpWindow* HelpWindow::Show(const QString& page) {
    if (instance().isNull()) {
        instance() = new HelpWindow();
        // The static's initializer runs once, so the clean-up is registered a single time however
        // often the window is closed and made again.
        static const bool deletedAtTheEnd = [] {
            qAddPostRoutine(deleteInstance);
            return true;
        }();
        Q_UNUSED(deletedAtTheEnd);
    }
    HelpWindow* window = instance().data();
    window->open(page);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// Compares the full run-time class name, namespace included, so renaming or moving a window class
// means changing WindowPages too. A class without an entry gets the contents page.
QString HelpWindow::PageFor(const QWidget& window) {
    const QLatin1String name(window.metaObject()->className());
    for (const WindowPage& known : WindowPages) {
        if (name == QLatin1String(known.className)) {
            return QString::fromLatin1(known.page);
        }
    }
    return QString::fromLatin1(ContentsPage);
}

HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(tr("Tessarine Handbook"));
    // Closing destroys the window, which is what empties the pointer in instance().
    setAttribute(Qt::WA_DeleteOnClose);

    back_ = new QPushButton(tr("&Back"), this);
    forward_ = new QPushButton(tr("&Forward"), this);
    auto* contentsButton = new QPushButton(tr("&Contents"), this);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("txtSearch"));
    search_->setPlaceholderText(tr("Search the Handbook"));
    search_->setClearButtonEnabled(true);
    auto* searchLabel = new QLabel(tr("&Search:"), this);
    searchLabel->setBuddy(search_);

    contents_ = new QListWidget(this);
    contents_->setObjectName(QStringLiteral("lstContents"));
    contents_->setAccessibleName(tr("Contents"));
    for (const QString& page : pages()) {
        auto* item = new QListWidgetItem(titleOf(pageText(page)), contents_);
        item->setData(Qt::UserRole, page);
    }
    results_ = new QListWidget(this);
    results_->setObjectName(QStringLiteral("lstResults"));
    results_->setAccessibleName(tr("Search results"));
    results_->hide();

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("txtHandbook"));
    browser_->setAccessibleName(tr("Handbook page"));
    browser_->setOpenExternalLinks(true);

    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(contents_);
    sideLayout->addWidget(results_);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(side);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ContentsWidth, OpeningWidth - ContentsWidth});

    auto* bar = new QHBoxLayout;
    bar->addWidget(back_);
    bar->addWidget(forward_);
    bar->addWidget(contentsButton);
    bar->addStretch();
    bar->addWidget(searchLabel);
    bar->addWidget(search_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);
    resize(OpeningWidth, OpeningHeight);

    connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
    // Nothing has been visited yet; from here on the browser's two availability signals switch the
    // buttons.
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(contentsButton, &QPushButton::clicked, this,
            [this] { open(QLatin1String(ContentsPage)); });
    connect(contents_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { open(item->data(Qt::UserRole).toString()); });
    // Where the desktop activates items on a single click, both signals come for one click; the
    // second call of open then finds the page already showing and does not load it again.
    connect(contents_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { open(item->data(Qt::UserRole).toString()); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { Search(search_->text()); });
    // Searching waits for Return, but emptying the box takes the old results away at once.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty()) {
            Search(text);
        }
    });
    const auto openResult = [this](QListWidgetItem* item) {
        open(item->data(Qt::UserRole).toString());
        browser_->find(search_->text());
    };
    connect(results_, &QListWidget::itemActivated, this, openResult);
    connect(results_, &QListWidget::itemClicked, this, openResult);
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, search_, [this] {
        search_->setFocus();
        search_->selectAll();
    });
}

HelpWindow::~HelpWindow() = default;

// A name that is not among the Handbook's pages leads to the contents page. When the page is
// already showing it is not loaded again, so the reader's place in it is kept. Setting the current
// row neither clicks nor activates it, so this does not call itself through the list's signals.
void HelpWindow::open(const QString& page) {
    const QString name = pages().contains(page) ? page : QString::fromLatin1(ContentsPage);
    if (CurrentPage() != name) {
        browser_->setSource(urlOf(name), QTextDocument::MarkdownResource);
    }
    for (int row = 0; row < contents_->count(); ++row) {
        if (contents_->item(row)->data(Qt::UserRole).toString() == name) {
            contents_->setCurrentRow(row);
        }
    }
}

// The last part of the address has the same form as the names from pages(), which lets open
// compare the two; it is empty before the first page is loaded.
QString HelpWindow::CurrentPage() const {
    return browser_->source().fileName();
}

// Adds one row for each page that holds the text, at its first place only, and returns the number
// of such pages, not of places. The match ignores case and runs over the raw Markdown, headings
// included.
int HelpWindow::Search(const QString& text) {
    results_->clear();
    const QString wanted = text.trimmed();
    if (wanted.isEmpty()) {
        results_->hide();
        return 0;
    }
    for (const QString& page : pages()) {
        const QString body = pageText(page);
        const qsizetype at = body.indexOf(wanted, 0, Qt::CaseInsensitive);
        if (at < 0) {
            continue;
        }
        // The words around the first place, on one line.
        constexpr qsizetype Around = 40;
        // For a six-letter word at 100 the excerpt starts at 60 and takes 86 characters, 40 on
        // either side. At 10 it starts at 0 and still takes 86, so more follows the word.
        const qsizetype from = std::max<qsizetype>(0, at - Around);
        QString excerpt = body.mid(from, wanted.size() + 2 * Around).simplified();
        auto* item = new QListWidgetItem(
            QStringLiteral("%1: \u2026%2\u2026").arg(titleOf(body), excerpt), results_);
        item->setData(Qt::UserRole, page);
    }
    if (results_->count() == 0) {
        new QListWidgetItem(tr("Nothing found for \"%1\".").arg(wanted), results_);
    }
    results_->show();
    // The "Nothing found" row carries no page name, which tells it from a single real result, so
    // it counts as 0.
    return results_->count() == 1 && results_->item(0)->data(Qt::UserRole).isNull()
               ? 0
               : results_->count();
}

} // namespace tessarine
