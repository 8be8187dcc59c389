#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QFont>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include "job/qt/JobSession.h"
#include "template/TemplateBuilder.h"
#include "template/TemplateCommands.h"
#include "template/TemplateWindow.h"

class QScrollBar;

namespace tessarine::chart {
class CopyPlanWindow;
}

namespace tessarine {

// One label of the chart. Labels are records painted by the window itself, not child
// widgets: a thousand child widgets cost several times as much to move and repaint.
// Colours are control colours: an RGBValue, or a system colour with the top bit set.
struct TemplateLabel {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    std::uint32_t backColor = 0;
    std::uint32_t foreColor = 0;
    float fontSize = 0;
    QString caption;
    bool visible = false;
    bool border = false;
};

// The "Design View" window: the 32 x 32 cells, the legend, the caption label, the small
// picture picTureDT and the two bars, as the chart builder lays them out. It is a
// top-level window of its own that nothing owns; the user may close it at any time,
// which discards it with every label created at run time.
class frmTemplate final : public QWidget, public templates::TemplateWindow {
    Q_OBJECT

public:
    // A window with its design values: black, 672 x 559 pixels of client area, the
    // prototype cell, the caption label, the picture and the two red bars.
    frmTemplate();
    ~frmTemplate() override;

    // The one instance, or nullptr while none exists.
    static frmTemplate* Existing();
    // Hides the one instance, creating it first when none exists.
    static frmTemplate& HideInstance();

    // What the chart builder uses.
    void ShowModeless() override;
    void SetBackColor(RGBValue colour) override;
    void SetOuterSizeTwips(float width, float height) override;
    [[nodiscard]] int CellCount() const override;
    void CreateLabel(templates::LabelArray array, int index) override;
    void SetLeft(templates::LabelId label, float left) override;
    void SetTop(templates::LabelId label, float top) override;
    void SetWidth(templates::LabelId label, float width) override;
    void SetHeight(templates::LabelId label, float height) override;
    void SetBackColor(templates::LabelId label, RGBValue colour) override;
    void SetForeColor(templates::LabelId label, RGBValue colour) override;
    void SetFontSize(templates::LabelId label, float points) override;
    void SetCaption(templates::LabelId label, std::string_view caption) override;
    void SetVisible(templates::LabelId label, bool visible) override;
    [[nodiscard]] float Left(templates::LabelId label) const override;
    [[nodiscard]] float Top(templates::LabelId label) const override;
    [[nodiscard]] float Width(templates::LabelId label) const override;
    [[nodiscard]] float Height(templates::LabelId label) const override;
    void SetPictureLeft(float left) override;
    void SetPictureTop(float top) override;
    [[nodiscard]] float PictureTop() const override;
    [[nodiscard]] float PictureHeight() const override;
    void SetPicturePixel(int x, int y, RGBValue colour) override;
    void RefreshPicture() override;

    // What the window shows, for reading back.
    [[nodiscard]] const TemplateLabel& Label(templates::LabelId label) const;
    [[nodiscard]] int ColorsCount() const;
    [[nodiscard]] RGBValue BackColor() const { return backColor_; }
    [[nodiscard]] float PictureLeft() const { return pictureLeft_; }
    [[nodiscard]] const QImage& PictureSurface() const { return pictureSurface_; }
    // The outer size that the builder asked for, in twips.
    [[nodiscard]] QSizeF OuterSizeTwips() const { return outerTwips_; }
    // Saving, printing, copying and the copy plan of the chart shown (frmTemplateCommands.cpp).
    [[nodiscard]] TemplateCommands& Commands() const { return *commands_; }

    // The chart just built is palette `palette`'s chart of the job, laid out with these
    // settings and options (frmTemplateJob.cpp). Until the next build the window follows
    // that chart's edits, cell by cell, as long as it still comes from the same mapping;
    // saving and printing use the job's document of it. The job's undo and redo are the
    // window's too. Palette 0 follows no chart of the job, for a chart made from something
    // else (a mosaic's tile), whose document the caller gives the commands.
    void FollowJob(std::shared_ptr<job::JobSession> session, int palette,
                   const templates::TemplateSettings& settings, templates::ChartOptions options);
    // The palette whose chart the window follows, 0 when none.
    [[nodiscard]] int FollowedPalette() const { return followedPalette_; }

    // The keyboard's cursor on the chart: a cell from 0 to 1023, row by row, which the
    // arrow keys move (frmTemplateKeyboard.cpp).
    [[nodiscard]] int CursorCell() const { return cursorCell_; }
    void MoveCursor(int row, int column);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    [[nodiscard]] const TemplateLabel* find(templates::LabelId id) const;
    template <typename Change> void changeLabel(templates::LabelId id, Change change);
    [[nodiscard]] QColor controlColor(std::uint32_t colour) const;
    [[nodiscard]] QRectF pictureRect() const;
    [[nodiscard]] const QFont& fontOfSize(float points);
    [[nodiscard]] const QStaticText& staticText(const QString& caption, float points);
    void paintLabel(class QPainter& painter, const TemplateLabel& label, const QRectF& dirty);
    void paintLabels(class QPainter& painter, const QRectF& dirty, qreal ratio);
    [[nodiscard]] bool paintStamp(class QPainter& painter, const TemplateLabel& label, qreal ratio);
    void updateChartCache(qreal ratio);
    void applyOuterSize();
    void changed();
    // Esc closes the window, for those who use the keyboard; the arrows move a cursor.
    void setUpKeyboard();
    [[nodiscard]] bool chartShown() const;
    void showCursorCell();
    void tellCursor();
    void paintCursor(class QPainter& painter) const;
    // The part of the window that shows the chart, and the chart position at its top left.
    [[nodiscard]] QRect chartViewport() const;
    [[nodiscard]] QPoint scrollOffset() const;
    void placeScrollBars();

    void stopFollowing();
    void showJobChange(const job::Change& change);
    // Whether the chart shown is still the job's current chart of its palette.
    [[nodiscard]] bool followsCurrentChart() const;
    void joinProgress(chart::CopyPlanWindow& plan);
    std::shared_ptr<job::JobSession> session_;
    int jobObserver_ = 0;
    int followedPalette_ = 0;
    std::uint64_t followedGeneration_ = 0;
    templates::TemplateSettings followedSettings_;
    templates::ChartOptions followedOptions_;

    RGBValue backColor_ = 0;
    std::vector<TemplateLabel> cells_;
    std::vector<TemplateLabel> colors_;
    TemplateLabel vertLine_;
    TemplateLabel horizLine_;
    float pictureLeft_ = 0;
    float pictureTop_ = 0;
    float pictureWidth_ = 0;
    float pictureHeight_ = 0;
    QImage pictureSurface_;

    QSizeF outerTwips_;
    QSize outerPixels_;
    QSize frameUsed_;

    // The back colour, the caption label, the cells and the legend as last painted, for the
    // part of the chart in view, at the device pixel ratio it was painted for. A change of
    // any of them marks it stale; a paint brings it up to date and copies it.
    QImage chartCache_;
    QRect chartCacheArea_;
    bool chartCacheStale_ = true;
    // A chart larger than the screen's available area scrolls inside a window that takes
    // that area; chartSize_ is the client area the chart asks for.
    QSize chartSize_;
    bool scrolling_ = false;
    QScrollBar* horizontalBar_ = nullptr;
    QScrollBar* verticalBar_ = nullptr;

    // Cells painted once per look (caption, colours, size, place within a device pixel) and
    // copied to every cell of that look.
    struct StampsDeleter {
        void operator()(class LabelStamps* stamps) const;
    };
    std::unique_ptr<class LabelStamps, StampsDeleter> stamps_;

    int cursorCell_ = 0;
    // Drawn once a key has moved it.
    bool cursorShown_ = false;

    QFont baseFont_;
    QHash<float, QFont> fonts_;
    QHash<float, QHash<QString, QStaticText>> texts_;

    // Made last, once everything above exists; a child of the window, deleted with it.
    TemplateCommands* makeCommands();
    TemplateCommands* commands_ = makeCommands();
};

// Gives the chart builder the one "Design View" window.
class frmTemplateHost final : public templates::TemplateWindowHost {
public:
    templates::TemplateWindow& HideWindow() override;
};

} // namespace tessarine
