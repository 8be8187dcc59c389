#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include "app/TileWork.h"
#include "job/qt/JobSession.h"
#include "palette/Mapping.h"
#include "palette/Mappings.h"
#include "palette/PaletteTable.h"
#include "platform/ColorValue.h"

class QCheckBox;
class QMenu;
class QImage;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tessarine::platform {
class PictureBox;
}
namespace tessarine::dialogs {
class CdlgEx;
}
namespace tessarine::chart {
struct ChartDocument;
struct MosaicTile;
} // namespace tessarine::chart
namespace tessarine::templates {
struct TemplateSettings;
struct ChartOptions;
} // namespace tessarine::templates
namespace tessarine::palette {
struct MappingRequest;
}
namespace tessarine::job {
class Autosave;
class ProjectSession;
} // namespace tessarine::job

namespace tessarine {

class CompareWindow;

// The main window: the source picture, the sixteen previews, the two mapping commands,
// the recommendation and the template settings. It owns every table that the mappings
// and the chart builder share. Its controls sit at fixed positions; nothing moves when
// the window is resized.
class frmMain : public QWidget {
    Q_OBJECT

    // The job this window shows, with its undo history. It comes first so that the fields
    // below, which read it, can be bound to it. Other windows share it and may outlive this
    // one.
    std::shared_ptr<job::JobSession> session_;
    // The source picture's file, kept in the form the windows name it.
    QString sourceFileName_;

public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The window's operations.
    double RGBDiff(RGBValue RGBValue1, RGBValue RGBValue2) const;
    RGBValue RGBPlus(RGBValue RGBValue1, std::int32_t AddAmount) const;
    void TheActualStuff();
    void TheAlternateStuff();
    void RandomPalettes();

    // Its event handlers.
    void cmdClosest_Click();
    void cmdClosestTwo_Click();
    void Form_Load();
    void picTureD_Click(int Index);

    // Before a mapping replaces charts edited by hand, asks whether to go on; true when
    // nothing is edited or the user chose to map.
    bool MayReplaceEdits();
    // Where that question goes: a question box over the window unless something else
    // answers (a test).
    std::function<bool(const QString& text)> on_question;

    // Makes the picture in the file the source picture, as a choice in the file dialog
    // does, or tells the user why not and keeps the picture. Returns whether it loaded.
    // Dropped files and the file named on the command line come in here too.
    bool LoadSourcePictureFile(const QString& path);
    // Opens the fit window on the source picture (the right-click command beside "Open
    // Picture..."); OK there makes its 32 x 32 result the source picture.
    void FitSourcePicture();
    // A picture dropped, named on the command line or chosen by the right-click "Open
    // Picture...": one of 32 x 32 loads as LoadSourcePictureFile does; any other opens the
    // fit window, where OK takes the fit and Cancel keeps the top-left 32 x 32.
    void OpenPictureFile(const QString& path);
    // The right-click "Open Picture...": a file dialog that starts in the folder used last
    // (otherwise in the Pictures folder) and lists the readable types first.
    void OpenPictureFromMenu();
    // The mosaic aspect (frmMainMosaic.cpp): "Make a Mosaic..." on the source picture's
    // right-click menu opens the Mosaic window on the source picture; a click on a tile there
    // builds that tile's chart in the Design View, as a click on a preview builds a palette's.
    void OpenMosaicWindow();
    [[nodiscard]] QWidget* MosaicWindowShown() const { return mosaicWindow_; }
    void BuildTileTemplate(const chart::ChartDocument& document);
    // "Edit Chart..." or "Copy Mode..." on a tile: the tile's picture and mapping become the
    // job's (one step to undo, after asking when edits would be replaced), and the window
    // opens on the tile's palette, with the Design View following it.
    void WorkOnTile(const chart::MosaicTile& tile, const chart::ChartDocument& chart,
                    TileWork work);
    // The comparing aspect (frmMainCompare.cpp): the "Compare Palettes" window, opened from
    // the right-click menu of the previews and of lblBest, and the mapping it hands back,
    // which becomes the current one as a mapping command's would.
    void OpenCompareWindow();
    void UseMapping(const palette::MappingRequest& request, const palette::MappingResult& result);
    [[nodiscard]] QWidget* CompareWindowShown() const { return compareWindow_; }
    // The palettes aspect (frmMainPalettes.cpp): the "Palettes" window (its current cell on
    // the given palette) and the palette files, from the right-click menu of the previews.
    void OpenPalettesWindow(int palette);
    [[nodiscard]] QWidget* PalettesWindowShown() const { return palettesWindow_; }
    void ImportPaletteFile(int suggestedPalette);
    void ExportPaletteFile();
    // Makes the table the job's palette table as one undoable step named name. When a
    // mapping has run, the step maps its source again by the same mapping over the new
    // table, so that the previews, the sentence and the charts follow; that first asks
    // whether edited charts may be replaced. Returns whether the table was replaced.
    bool ReplacePalettes(const palette::PaletteTable& table, const QString& name);
    // The "Edit Chart" window of palette 1..16 (frmMainEditor.cpp), opened from a preview's
    // right-click menu, the Design View's, or Ctrl+E on a preview with the focus. Nothing
    // happens before the first mapping.
    void OpenEditChart(int palette);

    // The project aspect (frmMainProject.cpp): the job saved to and opened from a
    // `.tessarine` file, the last eight of them, the question before unsaved work is lost,
    // and the autosave with its recovery.
    [[nodiscard]] job::ProjectSession& Project() const { return *project_; }
    // Replaces the job with the project in the file, or tells the user why not and keeps
    // the job. Asks first when the job holds unsaved work. Returns whether it opened.
    bool OpenProject(const QString& path);
    // Saves to the project's file, asking for a name the first time; Save As always asks.
    // Return whether the job was saved.
    bool SaveProject();
    bool SaveProjectAs();
    void OpenProjectChosen();
    // The projects opened or saved last, newest first, at most eight.
    [[nodiscard]] static QStringList RecentProjects();
    static constexpr int RecentProjectCount = 8;
    // Starts keeping the job in the state folder (the program does; tests choose a folder).
    void KeepAutosave(const QString& folder);
    // Offers the work an instance that crashed left in the folder, and restores it on Yes.
    void OfferRecovery(const QString& folder);
    // Where the project questions go: dialog boxes over the window unless a test answers.
    enum class UnsavedChoice { Save, Discard, Cancel };
    std::function<UnsavedChoice(const QString& text)> on_unsavedQuestion;
    std::function<bool(const QString& text)> on_recoveryQuestion;
    enum class ProjectDialog { Open, Save };
    std::function<QString(ProjectDialog dialog)> on_projectPath;

    // Picture box 0 is the source, 1..16 the previews of palettes 1..16.
    platform::PictureBox* picTureD(int Index) const;

    // The controls, named as the window's description names them.
    QLabel* Label8 = nullptr;
    QPushButton* cmdClosest = nullptr;
    QLabel* lblBest = nullptr;
    QPushButton* cmdClosestTwo = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* txtCellSide = nullptr;
    QLineEdit* txtCellFontSize = nullptr;
    QLineEdit* txtCellBetween = nullptr;
    QLineEdit* txtR = nullptr;
    QLineEdit* txtG = nullptr;
    QLineEdit* txtB = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QCheckBox* chkNumbers = nullptr;
    QCheckBox* chkQuarters = nullptr;

    // The job and its undo history, shared with every window that shows it.
    [[nodiscard]] job::JobSession& Session() const { return *session_; }
    [[nodiscard]] const std::shared_ptr<job::JobSession>& SharedSession() const { return session_; }

    // The window's state. An empty optional is a field that nothing has written yet:
    // no mapping has run, no chart has been built, no file dialog has been needed.
    // PaletteColors is the exception: the load step fills it inside the constructor, so no
    // reader ever meets it unset. The palette table, the colour choices, the errors and
    // the names of where they come from are the job's, read here and changed only by the
    // job's commands (ColorChoice holds each palette's chart as edited).
    const palette::PaletteTable& PaletteColors;
    const std::optional<palette::ColorChoiceTable>& ColorChoice;
    const std::optional<palette::PaletteErrorList>& PaletteError;
    std::optional<double> CellSide;
    std::optional<double> CellFontSize;
    std::optional<double> CellBetween;
    std::optional<RGBValue> TemplateBackColor;
    std::unique_ptr<dialogs::CdlgEx> FileDialog;
    // Where the current results come from, for the windows and files that name them: the
    // mapping that made ColorChoice ("Closest Color", "Semi-Random (Speckly)", ...; empty
    // before the first mapping), and the file of the source picture (empty while the
    // built-in picture is shown).
    const std::string& MappingName;
    const QString& SourceFileName;

protected:
    // Closing asks before unsaved work is lost.
    void closeEvent(QCloseEvent* event) override;
    // A picture file dropped on the window loads as one chosen in the file dialog.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setUpProjects();
    // "Open Project...", "Save Project", "Save Project As..." and "Recent Projects" at the
    // end of a right-click menu.
    void addProjectItems(QMenu& menu);
    // Before the job is replaced or the window closes: true when it may go on.
    bool mayLoseWork();
    void rememberProject(const QString& path);
    [[nodiscard]] QString askProjectPath(ProjectDialog dialog);
    std::unique_ptr<job::ProjectSession> project_;
    std::unique_ptr<job::Autosave> autosave_;

    void createControls();
    // Gives a label a smaller font where its caption would not fit its fixed box.
    void fitCaption(QLabel* label);
    // The sixteen preview boxes as the mappings' drawing surfaces, palette 1 first.
    [[nodiscard]] std::array<platform::PixelSurface*, palette::PaletteCount>
    previewSurfaces() const;
    // Makes what a mapping produced the job's current mapping, as one undoable step. A
    // mapping command has drawn the previews as it ran; one handed over has not.
    enum class Previews { Drawn, ToDraw };
    void storeMapping(const palette::MappingRequest& request, std::string name,
                      const palette::MappingResult& result, const palette::SourcePixels& source,
                      Previews previews);
    // Shows what the job holds as it changes: the source picture, the previews and the
    // sentence.
    void observeJob();
    void showJobChange(const job::Change& change);
    void showSource();
    void showPreviews();
    void showCells(int palette, const std::vector<int>& cells);
    void storeSettings();
    void showSettings();
    // A new source picture, as one undoable step; the box already shows it.
    void storeSource(job::SourcePicture source, const char* text);
    // Set while a mapping's previews are drawn as it runs, so that the job's news of it
    // draws them no second time.
    bool previewsShown_ = false;
    int jobObserver_ = 0;
    // Names the two palettes with the least error in lblBest.
    void showRecommendation();
    // Builds the chart for palette 1..16 (the click on a preview).
    void BuildTemplate(int palette);
    // Lets the user choose a new source picture (the click on the source box).
    void LoadSourcePicture();
    // The source picture's right-click menu, drops, and the hint of its tooltip.
    void setUpSourcePicture();
    void showSourcePictureMenu(const QPoint& position);
    void showSourcePictureHint(QSize pictureSize);
    // Runs the fit window on a decoded picture; OK makes the result the source picture.
    // path is the picture's file, empty for the built-in picture; note, if any, shows in
    // the fit window.
    bool fitIntoSource(const QImage& decoded, QSize wholeSize, const QString& name,
                       const QString& path, const QString& note = QString());
    QString openPictureFolder_;
    void tellUser(const QString& text);
    // The source picture as the fit and the mosaic take it: decoded from its file, or what
    // the source box shows for the built-in picture; empty after telling the user why not.
    struct PictureToFit {
        QImage decoded;
        QSize wholeSize;
        QString name;
    };
    std::optional<PictureToFit> pictureToFit();
    // Lays the Design View out for the document with the settings typed in the boxes, and
    // keeps what the build captured.
    templates::TemplateSettings buildChartWindow(const chart::ChartDocument& document);
    // Numbers and quarters as the two check boxes say.
    [[nodiscard]] templates::ChartOptions templateOptions() const;
    QPointer<QWidget> mosaicWindow_;

    // What screen readers and keyboard users need: names, descriptions, label buddies and
    // the tooltips that say what a click on a picture box does.
    void setUpAccessibility();
    // After a mapping, each preview's description gives its palette's error figure.
    void describePreviews();
    // One font size for each group of captions that stand together (the settings
    // captions, the two buttons), small enough for every caption of the group, and the
    // check box's caption fitted the same way.
    void fitCaptionGroups();

    std::array<platform::PictureBox*, palette::PaletteCount + 1> pictureBoxes_{};

    // The right-click menus that open the "Compare Palettes" window.
    void createCompareMenus();
    // `palette` is the preview's, 0 for the recommendation; a preview's menu also offers the
    // Edit Chart window and the palette commands.
    void showCompareMenu(const QPoint& globalPosition, int palette = 0);
    // Shows in the Compare window the mapping that made the current results; before the
    // first mapping it keeps its own choice.
    void showMappingInUse(CompareWindow& window) const;
    // Ctrl+E, and the Design View's way to the editor.
    void createEditChartShortcut();
    void offerEditChart(class frmTemplate& chart);
    QPointer<QWidget> compareWindow_;
    QPointer<QWidget> palettesWindow_;
};

} // namespace tessarine
