#pragma once

#include <functional>
#include <memory>

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include "app/TileWork.h"
#include "job/qt/JobSession.h"
#include "palette/Mapping.h"
#include "palette/Mappings.h"
#include "palette/PaletteTable.h"

class QMenu;
class QWidget;

namespace tessarine::chart {
struct ChartDocument;
struct MosaicTile;
} // namespace tessarine::chart
namespace tessarine::templates {
struct TemplateSettings;
} // namespace tessarine::templates
namespace tessarine::job {
class Autosave;
class ProjectSession;
} // namespace tessarine::job

namespace tessarine {

class frmTemplate;

// The owner of one open job: its session and undo history, its project file and autosave,
// the projects used last, and every window that shows the job. The job lives as long as
// any of its windows does (each holds the owner); when the last one closes with work not
// saved, the owner asks first. Windows get the session, and the owner where they open
// another window of the job or ask for a step that involves more than one window.
class JobOwner final : public QObject, public std::enable_shared_from_this<JobOwner> {
    Q_OBJECT

public:
    [[nodiscard]] static std::shared_ptr<JobOwner> Make();
    ~JobOwner() override;
    JobOwner(const JobOwner&) = delete;
    JobOwner& operator=(const JobOwner&) = delete;

    [[nodiscard]] job::JobSession& Session() const { return *session_; }
    [[nodiscard]] const std::shared_ptr<job::JobSession>& SharedSession() const { return session_; }
    [[nodiscard]] job::ProjectSession& Project() const { return *project_; }

    // The windows of the job. An adopted window keeps the job alive while it exists, offers
    // Ctrl+S, Ctrl+Shift+S and Ctrl+O, and, where its title is its own (Titled), shows the
    // project's name and whether it has unsaved changes.
    enum class Title { Titled, Kept };
    void Adopt(QWidget& window, Title title = Title::Titled);
    // The adopted windows shown now.
    [[nodiscard]] QList<QWidget*> OpenWindows() const;

    // Projects: the job saved to and opened from `.tessarine` files.
    // Replaces the job with the project in the file, or tells the user why not and keeps the
    // job. Asks first when the job holds unsaved work. Returns whether it opened.
    bool OpenProject(const QString& path);
    // Saves to the project's file, asking for a name the first time; Save As always asks.
    // Return whether the job was saved.
    bool SaveProject();
    bool SaveProjectAs();
    void OpenProjectChosen();
    // The projects opened or saved last, newest first, at most eight.
    [[nodiscard]] static QStringList RecentProjects();
    static constexpr int RecentProjectCount = 8;
    // "Open Project...", "Save Project", "Save Project As..." and "Recent Projects" at the
    // end of a right-click menu.
    void AddProjectItems(QMenu& menu);
    // "Keyboard Shortcuts", "About Tessarine" and "About Qt", for a Help menu.
    void AddHelpItems(QMenu& menu);
    // Starts keeping the job in the state folder (the program does; tests choose a folder).
    void KeepAutosave(const QString& folder);
    [[nodiscard]] job::Autosave* Autosaving() const { return autosave_.get(); }
    // Offers the work an instance that crashed left in the folder, and restores it on Yes.
    void OfferRecovery(const QString& folder);
    // The program is ended from outside (the desktop session ends, SIGTERM): the job is
    // written to the autosave now, and kept there for the next start.
    void KeepWorkForNextStart();

    // Before a step replaces charts edited by hand: true when nothing is edited or the user
    // chose to go on.
    bool MayReplaceEdits();

    // The palettes: a new table as one undoable step named name. Charts keep their numbers,
    // edits and marks, and show the new colours. Returns whether the table was replaced.
    bool ReplacePalettes(const palette::PaletteTable& table, const QString& name);
    // Maps palette 1..16 again by the current mapping over its colours now, as one step,
    // after asking when that replaces its hand edits or copy marks. Returns whether it did.
    bool MapPaletteAgain(int palette);
    void ImportPaletteFile(int suggestedPalette);
    void ExportPaletteFile();

    // A mapping handed over by a window (Compare Palettes) becomes the job's, as a mapping
    // button's would, after asking when edits would be replaced.
    void UseMapping(const palette::MappingRequest& request, const palette::MappingResult& result);

    // The Design View: palette 1..16's chart of the job, built with the job's settings;
    // nothing happens before the first mapping.
    void ShowChart(int palette);
    // A mosaic tile's chart, which follows no palette of the job.
    void ShowTileChart(const chart::ChartDocument& document);
    // "Edit Chart..." or "Copy Mode..." on a tile: the tile's picture and mapping become the
    // job's (one step to undo, after asking when edits would be replaced), and the window
    // opens on the tile's palette, with the Design View following it.
    void WorkOnTile(const chart::MosaicTile& tile, const chart::ChartDocument& chart,
                    TileWork work);

    // The other windows of the job, opened or brought to the front.
    void OpenEditChart(int palette);
    void OpenCopyMode(int palette);
    void OpenCompareWindow();
    void OpenPalettesWindow(int palette);
    // The Mosaic window over the picture given (the source picture as the fit takes it).
    void OpenMosaicWindow(const QImage& decoded, QSize wholeSize, const QString& name,
                          QRgb backColor);
    [[nodiscard]] QWidget* MosaicWindowShown() const { return mosaicWindow_; }
    [[nodiscard]] QWidget* CompareWindowShown() const { return compareWindow_; }
    [[nodiscard]] QWidget* PalettesWindowShown() const { return palettesWindow_; }

    // Where the questions go: dialog boxes over the active window unless a test answers.
    enum class UnsavedChoice { Save, Discard, Cancel };
    std::function<UnsavedChoice(const QString& text)> on_unsavedQuestion;
    std::function<bool(const QString& text)> on_recoveryQuestion;
    std::function<bool(const QString& text)> on_question;
    // A project open in another Tessarine: open a copy of it, or nothing.
    std::function<bool(const QString& text)> on_openCopyQuestion;
    // A project file written elsewhere since: replace it, save under another name, or not.
    enum class ChangedFileChoice { Replace, SaveAs, Cancel };
    std::function<ChangedFileChoice(const QString& text)> on_changedFileQuestion;
    enum class ProjectDialog { Open, Save };
    std::function<QString(ProjectDialog dialog)> on_projectPath;
    // Where messages go: a message box unless a test reads them.
    std::function<void(const QString& text)> on_message;

signals:
    // The Design View was laid out for a chart, with these settings.
    void chartBuilt(const templates::TemplateSettings& settings);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    JobOwner();
    void addProjectActions(QWidget& window);
    void addHelp(QWidget& window);
    void addMenuBar(QWidget& window);
    // The projects used last as items of the menu; returns how many.
    int addRecentItems(QMenu& recent);
    // A "Help" submenu at the end of a right-click menu, its Handbook item at the page.
    void addHelpSubmenu(QMenu& menu, const QString& page);
    // A question with a button that goes on and Cancel; true when the user went on.
    bool askToGoOn(const QString& text, const QString& goOn);
    void showState();
    void showStateIn(QWidget& window);
    // Before the job is replaced or its last window closes: true when it may go on.
    bool mayLoseWork(const QString& text);
    [[nodiscard]] QString unsavedText() const;
    void rememberProject(const QString& path);
    [[nodiscard]] QString askProjectPath(ProjectDialog dialog);
    void tellUser(const QString& text);
    [[nodiscard]] QWidget* dialogParent() const;
    void storeMapping(const palette::MappingRequest& request, std::string name,
                      const palette::MappingResult& result);
    templates::TemplateSettings buildChartWindow(const chart::ChartDocument& document);
    void offerEditChart(frmTemplate& chart);
    void offerHelp(frmTemplate& chart);

    std::shared_ptr<job::JobSession> session_;
    std::unique_ptr<job::ProjectSession> project_;
    std::unique_ptr<job::Autosave> autosave_;
    QList<QPointer<QWidget>> windows_;
    QPointer<QWidget> compareWindow_;
    QPointer<QWidget> palettesWindow_;
    QPointer<QWidget> mosaicWindow_;
    // Set while the last window closes after the user has answered, so that the answer is
    // asked once.
    bool answered_ = false;
};

} // namespace tessarine
