// The owner's projects: the job saved to a `.tessarine` file and opened from one (keys in
// every window of the job, right-click menus, the command line and drops), the projects used
// last, the question before unsaved work is lost, and the autosave with the recovery after a
// crash.

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

#include "app/HelpWindow.h"
#include "app/JobOwner.h"
#include "job/ProjectLimits.h"
#include "job/qt/Autosave.h"
#include "job/qt/ProjectSession.h"
#include "palette/Mapping.h"
#include "template/frmTemplate.h"

namespace tessarine {

namespace {

constexpr const char* OpenProjectCommand = "Open Project...";
constexpr const char* SaveProjectCommand = "Save Project";
constexpr const char* SaveProjectAsCommand = "Save Project As...";
constexpr const char* RecentProjectsCommand = "Recent Projects";
constexpr const char* RecentProjectsKey = "projects/recent";

QSettings programSettings() {
    return QSettings(QStringLiteral("tessarine"), QStringLiteral("tessarine"));
}

} // namespace

void JobOwner::addProjectActions(QWidget& window) {
    const auto addKey = [this, &window](const QKeySequence& key, const char* name, const char* text,
                                        auto slot) {
        auto* action = new QAction(tr(text), &window);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, slot);
        window.addAction(action);
    };
    addKey(QKeySequence(Qt::CTRL | Qt::Key_S), "actSaveProject", SaveProjectCommand,
           [this] { SaveProject(); });
    addKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), "actSaveProjectAs", SaveProjectAsCommand,
           [this] { SaveProjectAs(); });
    addKey(QKeySequence(Qt::CTRL | Qt::Key_O), "actOpenProject", OpenProjectCommand,
           [this] { OpenProjectChosen(); });
}

void JobOwner::AddProjectItems(QMenu& menu) {
    menu.addSeparator();
    // The items show the window's keys for the same commands.
    QAction* open = menu.addAction(tr(OpenProjectCommand), this, &JobOwner::OpenProjectChosen);
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* save = menu.addAction(tr(SaveProjectCommand), this, [this] { SaveProject(); });
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* saveAs = menu.addAction(tr(SaveProjectAsCommand), this, [this] { SaveProjectAs(); });
    saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QMenu* recent = menu.addMenu(tr(RecentProjectsCommand));
    recent->setObjectName(QStringLiteral("mnuRecentProjects"));
    recent->setEnabled(addRecentItems(*recent) > 0);
    // The Handbook, at the page of the window the menu belongs to.
    const QWidget* from = menu.parentWidget() != nullptr ? menu.parentWidget()->window() : nullptr;
    addHelpSubmenu(menu, from != nullptr ? HelpWindow::PageFor(*from) : QString());
}

int JobOwner::addRecentItems(QMenu& recent) {
    const QStringList paths = RecentProjects();
    for (const QString& path : paths) {
        // The file name first, where the eye looks; the folder after it tells twins apart.
        QAction* item = recent.addAction(
            QStringLiteral("%1  (%2)").arg(QFileInfo(path).fileName(), QFileInfo(path).path()));
        item->setData(path);
        connect(item, &QAction::triggered, this, [this, path] { OpenProject(path); });
    }
    return static_cast<int>(paths.size());
}

void JobOwner::addHelpSubmenu(QMenu& menu, const QString& page) {
    menu.addSeparator();
    QMenu* help = menu.addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction* handbook =
        help->addAction(tr("Tessarine &Handbook"), help, [page] { HelpWindow::Show(page); });
    handbook->setShortcut(QKeySequence::HelpContents);
    AddHelpItems(*help);
}

QStringList JobOwner::RecentProjects() {
    return programSettings().value(QLatin1String(RecentProjectsKey)).toStringList();
}

void JobOwner::rememberProject(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QSettings settings = programSettings();
    QStringList paths = settings.value(QLatin1String(RecentProjectsKey)).toStringList();
    paths.removeAll(absolute);
    paths.prepend(absolute);
    while (paths.size() > RecentProjectCount) {
        paths.removeLast();
    }
    settings.setValue(QLatin1String(RecentProjectsKey), paths);
}

QString JobOwner::askProjectPath(ProjectDialog dialog) {
    if (on_projectPath) {
        return on_projectPath(dialog);
    }
    const QString filter = tr("Tessarine projects (*.tessarine);;All files (*)");
    QFileDialog box(
        dialogParent(), dialog == ProjectDialog::Open ? tr("Open Project") : tr("Save Project"),
        project_->Path().isEmpty() ? QString() : QFileInfo(project_->Path()).path(), filter);
    // The desktop's own dialog where it has one (inside a sandbox, the file chooser portal,
    // which also grants the access to the file chosen); Qt's otherwise.
    if (dialog == ProjectDialog::Save) {
        box.setAcceptMode(QFileDialog::AcceptSave);
        box.setDefaultSuffix(QLatin1String(job::ProjectSuffix));
        if (!project_->Path().isEmpty()) {
            box.selectFile(project_->Path());
        }
    } else {
        box.setFileMode(QFileDialog::ExistingFile);
    }
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) {
        return {};
    }
    return box.selectedFiles().first();
}

bool JobOwner::SaveProject() {
    if (project_->Path().isEmpty()) {
        return SaveProjectAs();
    }
    if (project_->ChangedOnDisk()) {
        // Another program or instance wrote the file since: never replaced without asking.
        const QString text =
            tr("\"%1\" has been changed by another program since this job was saved or opened. "
               "Replace it with this job?")
                .arg(QFileInfo(project_->Path()).fileName());
        ChangedFileChoice choice = ChangedFileChoice::Cancel;
        if (on_changedFileQuestion) {
            choice = on_changedFileQuestion(text);
        } else {
            QMessageBox box(QMessageBox::Warning, tr("Tessarine"), text, QMessageBox::NoButton,
                            dialogParent());
            box.setTextFormat(Qt::PlainText);
            QPushButton* replace = box.addButton(tr("&Replace"), QMessageBox::DestructiveRole);
            QPushButton* saveAs = box.addButton(tr("Save &As..."), QMessageBox::AcceptRole);
            box.addButton(QMessageBox::Cancel);
            box.setDefaultButton(saveAs);
            box.exec();
            choice = box.clickedButton() == replace  ? ChangedFileChoice::Replace
                     : box.clickedButton() == saveAs ? ChangedFileChoice::SaveAs
                                                     : ChangedFileChoice::Cancel;
        }
        if (choice == ChangedFileChoice::Cancel) {
            return false;
        }
        if (choice == ChangedFileChoice::SaveAs) {
            return SaveProjectAs();
        }
    }
    if (autosave_ != nullptr) {
        // What the autosave writes is of no use once the project is saved; its last write
        // must not land after the save and bring the file back.
        autosave_->Wait();
    }
    const QString problem = project_->Save(project_->Path());
    if (!problem.isEmpty()) {
        tellUser(problem);
        return false;
    }
    rememberProject(project_->Path());
    return true;
}

bool JobOwner::SaveProjectAs() {
    const QString path = askProjectPath(ProjectDialog::Save);
    if (path.isEmpty()) {
        return false;
    }
    const QString problem = project_->Save(path);
    if (!problem.isEmpty()) {
        tellUser(problem);
        return false;
    }
    rememberProject(path);
    return true;
}

void JobOwner::OpenProjectChosen() {
    if (!mayLoseWork(unsavedText())) {
        return;
    }
    const QString path = askProjectPath(ProjectDialog::Open);
    if (!path.isEmpty()) {
        OpenProject(path);
    }
}

bool JobOwner::OpenProject(const QString& path) {
    if (!mayLoseWork(unsavedText())) {
        return false;
    }
    bool copy = false;
    if (project_->OpenElsewhere(path)) {
        const QString text = tr("\"%1\" is open in another Tessarine. Open a copy of it? Saving "
                                "the copy asks for a name of its own.")
                                 .arg(QFileInfo(path).fileName());
        copy =
            on_openCopyQuestion ? on_openCopyQuestion(text) : askToGoOn(text, tr("Open a &Copy"));
        if (!copy) {
            return false;
        }
    }
    const QString problem = copy ? project_->OpenCopy(path) : project_->Open(path);
    if (!problem.isEmpty()) {
        tellUser(problem);
        return false;
    }
    rememberProject(path);
    // A Design View still open shows a chart of the job that was replaced; it shows the
    // project's chart of the palette charted last instead.
    const int charted = session_->Current().LastCharted();
    if (frmTemplate::Existing() != nullptr && charted >= 1 &&
        session_->Current().Charts().has_value()) {
        ShowChart(charted);
    }
    return true;
}

QString JobOwner::unsavedText() const {
    return project_->Path().isEmpty()
               ? tr("The job has edits or progress that are not saved. Save them first?")
               : tr("\"%1\" has edits or progress that are not saved. Save them first?")
                     .arg(QFileInfo(project_->Path()).fileName());
}

bool JobOwner::mayLoseWork(const QString& text) {
    if (!project_->HasUnsavedWork()) {
        return true;
    }
    UnsavedChoice choice = UnsavedChoice::Cancel;
    if (on_unsavedQuestion) {
        choice = on_unsavedQuestion(text);
    } else {
        QMessageBox box(QMessageBox::Question, tr("Tessarine"), text,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                        dialogParent());
        box.setTextFormat(Qt::PlainText);
        box.setDefaultButton(QMessageBox::Save);
        const int answer = box.exec();
        choice = answer == QMessageBox::Save      ? UnsavedChoice::Save
                 : answer == QMessageBox::Discard ? UnsavedChoice::Discard
                                                  : UnsavedChoice::Cancel;
    }
    switch (choice) {
    case UnsavedChoice::Save:
        return SaveProject();
    case UnsavedChoice::Discard:
        // The work is given up: nothing is kept for a recovery either.
        project_->Discard();
        if (autosave_ != nullptr) {
            autosave_->WriteNow();
            autosave_->Wait();
        }
        return true;
    case UnsavedChoice::Cancel:
        return false;
    }
    return false;
}

void JobOwner::KeepAutosave(const QString& folder) {
    autosave_ = std::make_unique<job::Autosave>(*project_, folder);
    // Said once, plainly: the work is then kept only by saving it.
    const auto tellProblem = [this](const QString& reason) {
        tellUser(tr("Tessarine cannot keep a copy of unsaved work (%1). Save the project to "
                    "keep it.")
                     .arg(reason));
    };
    if (!autosave_->Active()) {
        tellProblem(autosave_->Problem());
        return;
    }
    connect(autosave_.get(), &job::Autosave::cannotWrite, this, tellProblem);
}

void JobOwner::OfferRecovery(const QString& folder) {
    std::optional<job::Autosave::Leftover> leftover = job::Autosave::FindLeftover(folder);
    if (!leftover.has_value()) {
        return;
    }
    const job::ProjectReading reading = job::ReadProjectFile(leftover->path);
    if (!reading.project.has_value()) {
        // A file cut short by the crash, or written by a newer Tessarine: nothing this one
        // can offer, but not to be thrown away either.
        const QString kept = job::Autosave::KeepAside(*leftover);
        tellUser(tr("The unsaved work from %1 cannot be recovered: %2\n\nIt is kept as %3.")
                     .arg(QLocale().toString(leftover->written, QLocale::ShortFormat),
                          reading.problem, QDir::toNativeSeparators(kept)));
        return;
    }
    const QString text = tr("Recover the unsaved work from %1?")
                             .arg(QLocale().toString(leftover->written, QLocale::ShortFormat));
    bool recover = false;
    if (on_recoveryQuestion) {
        recover = on_recoveryQuestion(text);
    } else {
        QMessageBox box(QMessageBox::Question, tr("Tessarine"), text,
                        QMessageBox::Yes | QMessageBox::No, dialogParent());
        box.setDefaultButton(QMessageBox::Yes);
        recover = box.exec() == QMessageBox::Yes;
    }
    if (recover) {
        project_->Recover(*reading.project);
    }
    job::Autosave::Discard(*leftover);
    if (recover && autosave_ != nullptr) {
        // The recovered work is this instance's to keep now.
        autosave_->WriteNow();
    }
}

void JobOwner::KeepWorkForNextStart() {
    if (autosave_ != nullptr) {
        autosave_->KeepForNextStart();
    }
}

} // namespace tessarine
