// The owner's core: the job's session, the windows that show it, their titles and keys, and
// the question when the last of them closes.

#include "app/JobOwner.h"

#include <algorithm>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include "app/HelpWindow.h"
#include "job/qt/Autosave.h"
#include "job/qt/ProjectSession.h"

namespace tessarine {

namespace {

// The window's own title, before the project's name and mark are added to it.
constexpr const char* OwnTitleProperty = "tessarineOwnTitle";
// Set while the owner sets a title, so that its own change is not taken for the window's.
constexpr const char* SettingTitleProperty = "tessarineSettingTitle";

// A child of every window of the job, holding the owner: the job lives as long as one of
// its windows does.
class OwnerAnchor final : public QObject {
public:
    OwnerAnchor(QObject* window, std::shared_ptr<JobOwner> owner)
        : QObject(window), owner_(std::move(owner)) {
        setObjectName(QStringLiteral("jobOwnerAnchor"));
    }

private:
    std::shared_ptr<JobOwner> owner_;
};

// Every window of every job, for the end of the program: the application object only
// closes the windows left open and does not delete them, and a window left undeleted
// would keep its job, and the job's autosave, from ever ending.
QList<QPointer<QWidget>>& windowsOfEveryJob() {
    static QList<QPointer<QWidget>> windows;
    return windows;
}

void deleteWindowsOfEveryJob() {
    const QList<QPointer<QWidget>> windows = std::exchange(windowsOfEveryJob(), {});
    for (const QPointer<QWidget>& window : windows) {
        delete window.data();
    }
}

} // namespace

std::shared_ptr<JobOwner> JobOwner::Make() {
    // The constructor is private, so that every owner is held by shared pointers.
    return std::shared_ptr<JobOwner>(new JobOwner());
}

JobOwner::JobOwner()
    : session_(std::make_shared<job::JobSession>()),
      project_(std::make_unique<job::ProjectSession>(*session_)) {
    connect(project_.get(), &job::ProjectSession::stateChanged, this, &JobOwner::showState);
}

JobOwner::~JobOwner() {
    // The autosave ends first: it waits for its last write and cleans up, while the project
    // session it reads still exists.
    autosave_.reset();
}

void JobOwner::Adopt(QWidget& window, Title title) {
    for (const QPointer<QWidget>& known : windows_) {
        if (known == &window) {
            return;
        }
    }
    windows_.removeAll(nullptr);
    windows_.append(&window);
    static const bool deletedAtTheEnd = [] {
        // Runs first thing when the application object goes, while widgets may still be
        // deleted.
        qAddPostRoutine(deleteWindowsOfEveryJob);
        return true;
    }();
    Q_UNUSED(deletedAtTheEnd);
    windowsOfEveryJob().removeAll(nullptr);
    windowsOfEveryJob().append(&window);
    new OwnerAnchor(&window, shared_from_this());
    window.installEventFilter(this);
    addProjectActions(window);
    addHelp(window);
    if (title == Title::Titled) {
        // The windows of our own get a menu bar: the main window and the Design View keep
        // their form.
        addMenuBar(window);
        window.setProperty(OwnTitleProperty, window.windowTitle());
        // A window that changes its own title (Edit Chart names its chart) keeps the
        // project's name after it.
        connect(&window, &QWidget::windowTitleChanged, this, [this, target = &window] {
            if (!target->property(SettingTitleProperty).toBool()) {
                target->setProperty(OwnTitleProperty, target->windowTitle());
                showStateIn(*target);
            }
        });
        showStateIn(window);
    }
}

void JobOwner::addHelp(QWidget& window) {
    // F1 opens the Handbook at the window's page, wherever the focus is in it.
    auto* handbook = new QAction(tr("Tessarine &Handbook"), &window);
    handbook->setObjectName(QStringLiteral("actHandbook"));
    handbook->setShortcut(QKeySequence::HelpContents);
    handbook->setShortcutContext(Qt::WindowShortcut);
    connect(handbook, &QAction::triggered, &window,
            [target = &window] { HelpWindow::Show(HelpWindow::PageFor(*target)); });
    window.addAction(handbook);
}

void JobOwner::addMenuBar(QWidget& window) {
    // The window's own menu bar, or one made for it above its layout.
    QMenuBar* bar = nullptr;
    if (auto* main = qobject_cast<QMainWindow*>(&window)) {
        bar = main->menuBar();
    } else if (window.layout() != nullptr) {
        bar = new QMenuBar(&window);
        window.layout()->setMenuBar(bar);
    } else {
        return;
    }
    bar->setObjectName(QStringLiteral("menuBar"));
    // The window's own actions, so that each key has one action in the window.
    const auto action = [&window](const char* name) {
        return window.findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    };
    QAction* firstOwn = bar->actions().isEmpty() ? nullptr : bar->actions().constFirst();
    auto* file = new QMenu(tr("&File"), bar);
    file->setObjectName(QStringLiteral("mnuFile"));
    file->addAction(action("actOpenProject"));
    QMenu* recent = file->addMenu(tr("Open &Recent"));
    recent->setObjectName(QStringLiteral("mnuRecentProjects"));
    // Made afresh each time it opens: another window may have saved a project since.
    connect(recent, &QMenu::aboutToShow, recent, [this, recent] {
        recent->clear();
        if (addRecentItems(*recent) == 0) {
            recent->addAction(tr("No projects yet"))->setEnabled(false);
        }
    });
    file->addAction(action("actSaveProject"));
    file->addAction(action("actSaveProjectAs"));
    file->addSeparator();
    file->addAction(tr("&Close"), &window, &QWidget::close);
    bar->insertMenu(firstOwn, file);
    // Undo and redo, where the window has them and no Edit menu of its own.
    QAction* undo = action("actionUndo");
    QAction* redo = action("actionRedo");
    const bool hasEdit = std::ranges::any_of(
        bar->actions(), [](const QAction* item) { return item->text() == tr("&Edit"); });
    if (undo != nullptr && redo != nullptr && !hasEdit) {
        auto* edit = new QMenu(tr("&Edit"), bar);
        edit->setObjectName(QStringLiteral("mnuEdit"));
        edit->addAction(undo);
        edit->addAction(redo);
        bar->insertMenu(firstOwn, edit);
    }
    QMenu* help = bar->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    help->addAction(action("actHandbook"));
    AddHelpItems(*help);
}

void JobOwner::AddHelpItems(QMenu& menu) {
    menu.addAction(tr("&Keyboard Shortcuts"), &menu,
                   [] { HelpWindow::Show(QStringLiteral("keyboard.md")); });
    menu.addAction(tr("&About Tessarine"), &menu, [this] {
        QMessageBox::about(
            dialogParent(), tr("About Tessarine"),
            tr("<h3>Tessarine %1</h3><p>Turns a 32 x 32 picture into a numbered colour chart "
               "to copy cell by cell.</p><p>Released under the MIT licence.</p>")
                .arg(QStringLiteral(TESSARINE_VERSION)));
    });
    menu.addAction(tr("About &Qt"), &menu, [] { QApplication::aboutQt(); });
}

QList<QWidget*> JobOwner::OpenWindows() const {
    QList<QWidget*> open;
    for (const QPointer<QWidget>& window : windows_) {
        if (window != nullptr && window->isVisible()) {
            open.append(window.data());
        }
    }
    return open;
}

void JobOwner::showState() {
    for (const QPointer<QWidget>& window : windows_) {
        if (window != nullptr) {
            showStateIn(*window);
        }
    }
}

void JobOwner::showStateIn(QWidget& window) {
    const QVariant own = window.property(OwnTitleProperty);
    if (!own.isValid()) {
        return;
    }
    const QString wanted = own.toString() + QStringLiteral(" \u2013 ") + project_->DisplayName() +
                           QStringLiteral("[*]");
    if (window.windowTitle() != wanted) {
        window.setProperty(SettingTitleProperty, true);
        window.setWindowTitle(wanted);
        window.setProperty(SettingTitleProperty, false);
    }
    window.setWindowModified(project_->Changed());
}

bool JobOwner::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Close || answered_) {
        return QObject::eventFilter(watched, event);
    }
    auto* window = qobject_cast<QWidget*>(watched);
    if (window == nullptr || !window->isVisible() || !window->isWindow()) {
        return QObject::eventFilter(watched, event);
    }
    // Only the last window of the job ends it; the others close as they always do.
    const QList<QWidget*> open = OpenWindows();
    const bool last =
        std::ranges::all_of(open, [window](QWidget* other) { return other == window; });
    if (!last || !project_->HasUnsavedWork()) {
        return QObject::eventFilter(watched, event);
    }
    if (!mayLoseWork(tr("Save changes to %1 before closing?").arg(project_->DisplayName()))) {
        event->ignore();
        return true;
    }
    answered_ = true;
    return QObject::eventFilter(watched, event);
}

QWidget* JobOwner::dialogParent() const {
    QWidget* active = QApplication::activeWindow();
    for (const QPointer<QWidget>& window : windows_) {
        if (window != nullptr && window == active) {
            return active;
        }
    }
    const QList<QWidget*> open = OpenWindows();
    return open.isEmpty() ? nullptr : open.constFirst();
}

void JobOwner::tellUser(const QString& text) {
    if (on_message) {
        on_message(text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, tr("Tessarine"), text, QMessageBox::Ok, dialogParent());
    // File names come from outside: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool JobOwner::MayReplaceEdits() {
    const std::vector<int> edited = session_->Current().EditedPalettes();
    if (edited.empty()) {
        return true;
    }
    QStringList numbers;
    for (const int p : edited) {
        numbers << QString::number(p);
    }
    QString list = numbers.join(QStringLiteral(", "));
    if (numbers.size() > 1) {
        list = QStringList(numbers.mid(0, numbers.size() - 1)).join(QStringLiteral(", ")) +
               tr(" and ") + numbers.constLast();
    }
    const QString text = edited.size() == 1
                             ? tr("Mapping again replaces your edits of palette %1.").arg(list)
                             : tr("Mapping again replaces your edits of palettes %1.").arg(list);
    return on_question ? on_question(text) : askToGoOn(text, tr("Map"));
}

bool JobOwner::askToGoOn(const QString& text, const QString& goOn) {
    QMessageBox box(QMessageBox::Question, tr("Tessarine"), text, QMessageBox::NoButton,
                    dialogParent());
    box.setTextFormat(Qt::PlainText);
    QPushButton* go = box.addButton(goOn, QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(go);
    box.exec();
    return box.clickedButton() == go;
}

} // namespace tessarine
