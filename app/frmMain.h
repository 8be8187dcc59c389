#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include "job/qt/JobSession.h"
#include "palette/Mapping.h"
#include "palette/Mappings.h"
#include "palette/PaletteTable.h"
#include "platform/ColorValue.h"

class QCheckBox;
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
namespace tessarine::templates {
struct TemplateSettings;
} // namespace tessarine::templates
namespace tessarine::palette {
struct MappingRequest;
}

namespace tessarine {

class JobOwner;

// The main window: the source picture, the sixteen previews, the two mapping commands,
// the recommendation and the template settings. It owns every table that the mappings
// and the chart builder share. Its controls sit at fixed positions; nothing moves when
// the window is resized.
class frmMain : public QWidget {
    Q_OBJECT

    // The owner of the job this window shows, and the job's session with its undo history.
    // They come first so that the fields below, which read the job, can be bound to it.
    // Other windows share both and may outlive this one.
    std::shared_ptr<JobOwner> owner_;
    std::shared_ptr<job::JobSession> session_;
    // The source picture's file, kept in the form the windows name it.
    QString sourceFileName_;

public:
    // The window of the owner's job; without one, of a new job of its own.
    explicit frmMain(std::shared_ptr<JobOwner> owner = nullptr, QWidget* parent = nullptr);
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

    // The owner of the job: its projects, its autosave and its other windows.
    [[nodiscard]] JobOwner& Owner() const { return *owner_; }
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
    // A picture file dropped on the window loads as one chosen in the file dialog.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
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
    // Keeps what a build of the Design View captured.
    void keepChartSettings(const templates::TemplateSettings& settings);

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
    // Ctrl+E on a preview with the focus.
    void createEditChartShortcut();
};

} // namespace tessarine
