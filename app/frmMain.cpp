#include "app/frmMain.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "app/JobOwner.h"
#include "dialogs/CdlgEx.h"
#include "job/JobCommands.h"
#include "job/qt/ProjectSession.h"
#include "palette/Color.h"
#include "palette/Mappings.h"
#include "platform/RandomGenerator.h"
#include "platform/Twips.h"
#include "platform/qt/PictureBox.h"

// The built-in picture lives in the resource library; naming it here keeps a static
// linker from dropping it. Q_INIT_RESOURCE must be used outside every namespace.
static void initialiseTessarineResources() {
    Q_INIT_RESOURCE(tessarine);
}

namespace tessarine {

namespace {

constexpr const char* BuiltInPicture = ":/tessarine/builtin.jpg";

// The client area, 5445 x 5865 twips.
constexpr int ClientWidthTwips = 5445;
constexpr int ClientHeightTwips = 5865;

// The previews stand in a grid of four by four, 840 twips apart, the first at (2040, 600).
constexpr int PreviewLeftTwips = 2040;
constexpr int PreviewTopTwips = 600;
constexpr int PreviewPitchTwips = 840;
constexpr int PreviewsPerRow = 4;
constexpr int PictureBoxSideTwips = 510;

QRect twipsRect(int left, int top, int width, int height) {
    using platform::TwipsToPixels;
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

// The smallest size to which a caption's font is shrunk to fit its fixed box.
constexpr qreal SmallestFittedPointSize = 6.0;
constexpr qreal FittingStep = 0.5;

// Controls keep their fixed sizes, which were chosen for a narrower font than most
// desktops use. A caption that would be cut off gets its own font, made smaller in half
// points until the caption fits the space it is drawn in (flags as for QPainter::drawText).
// The search starts from the font the control would inherit, so a caption that changes
// gets a font for its own length.
void shrinkFontToFit(QWidget* control, const QString& caption, const QRect& space, int flags) {
    const QFont inherited =
        control->parentWidget() != nullptr ? control->parentWidget()->font() : control->font();
    QFont font = inherited;
    if (font.pointSizeF() <= 0) {
        return;
    }
    auto fits = [&](const QFont& candidate) {
        const QRect needed = QFontMetrics(candidate).boundingRect(space, flags, caption);
        return needed.width() <= space.width() && needed.height() <= space.height();
    };
    while (!fits(font) && font.pointSizeF() - FittingStep >= SmallestFittedPointSize) {
        font.setPointSizeF(font.pointSizeF() - FittingStep);
    }
    if (font == inherited) {
        control->setFont(QFont());
        control->setAttribute(Qt::WA_SetFont, false);
    } else {
        control->setFont(font);
    }
}

QString withoutMnemonic(QString caption) {
    return caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QStringLiteral("\x01"), QStringLiteral("&"));
}

// A command button whose caption wraps at word boundaries when it is wider than the
// button, as "&Semi-Random (Speckly)" is on its 81-pixel button. QPushButton draws its
// text on one line only, so the bevel is drawn without text and the caption over it,
// with the shortcut letter underlined.
class WrappingButton final : public QPushButton {
public:
    WrappingButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

    // Shrinks the font until the wrapped caption fits the button's contents.
    void fitCaption() {
        QStyleOptionButton option;
        initStyleOption(&option);
        shrinkFontToFit(this, withoutMnemonic(text()),
                        style()->subElementRect(QStyle::SE_PushButtonContents, &option, this),
                        CaptionFlags);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString caption = option.text;
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        const QRect contents =
            style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
        int flags = CaptionFlags | Qt::TextShowMnemonic;
        if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this)) {
            flags |= Qt::TextHideMnemonic;
        }
        painter.drawItemText(contents, flags, option.palette, isEnabled(), caption,
                             QPalette::ButtonText);
    }

private:
    static constexpr int CaptionFlags = Qt::AlignCenter | Qt::TextWordWrap;
};

} // namespace

frmMain::frmMain(std::shared_ptr<JobOwner> owner, QWidget* parent)
    : QWidget(parent), owner_(owner != nullptr ? std::move(owner) : JobOwner::Make()),
      session_(owner_->SharedSession()), PaletteColors(session_->Current().Palettes()),
      ColorChoice(session_->Current().Charts()), PaletteError(session_->Current().Errors()),
      MappingName(session_->Current().MappingName()), SourceFileName(sourceFileName_) {
    initialiseTessarineResources();
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(tr("Tessarine"));
    // Closing the main window discards it with all its state; a "Design View" window is a
    // top-level window of its own and stays open, as do the job's other windows, which
    // keep the job.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(platform::TwipsToPixels(ClientWidthTwips), platform::TwipsToPixels(ClientHeightTwips));
    createControls();
    setUpSourcePicture();
    fitCaptionGroups();
    setUpAccessibility();
    createCompareMenus();
    createEditChartShortcut();
    Form_Load();
    observeJob();
    // The main window's caption is its own, without the project's name.
    owner_->Adopt(*this, JobOwner::Title::Kept);
    connect(owner_.get(), &JobOwner::chartBuilt, this, &frmMain::keepChartSettings);
}

frmMain::~frmMain() {
    session_->Current().Forget(jobObserver_);
}

void frmMain::createControls() {
    // Every control keeps the place the window's description gives it; there is no layout,
    // so resizing the window moves nothing. Each control is put into the focus order by
    // its tab number; labels and hidden controls take a number but never the focus.
    std::vector<std::pair<int, QWidget*>> tabOrder;
    auto place = [&](QWidget* widget, const char* name, QRect geometry, bool shown, int tab) {
        widget->setObjectName(QString::fromLatin1(name));
        widget->setGeometry(geometry);
        widget->setVisible(shown);
        tabOrder.emplace_back(tab, widget);
    };
    auto label = [&](const char* name, const QString& caption, QRect geometry, bool shown,
                     Qt::Alignment alignment, int tab) {
        auto* control = new QLabel(caption, this);
        control->setAlignment(alignment | Qt::AlignTop);
        place(control, name, geometry, shown, tab);
        return control;
    };
    auto textBox = [&](const char* name, const char* text, QRect geometry, bool shown, int tab) {
        auto* control = new QLineEdit(QString::fromUtf8(text), this);
        place(control, name, geometry, shown, tab);
        return control;
    };
    auto checkBox = [&](const char* name, const QString& caption, QRect geometry, bool shown,
                        bool checked, int tab) {
        auto* control = new QCheckBox(caption, this);
        // The caption stands on the left and the box on the right.
        control->setLayoutDirection(Qt::RightToLeft);
        control->setChecked(checked);
        place(control, name, geometry, shown, tab);
        return control;
    };

    Label8 = label("Label8", tr("Saturday, October 12, 2001.  6:47 PM EST."),
                   twipsRect(120, 120, 5175, 255), true, Qt::AlignHCenter, 35);

    for (int index = 0; index <= palette::PaletteCount; ++index) {
        int left = 360;
        int top = 600;
        if (index > 0) {
            left = PreviewLeftTwips + PreviewPitchTwips * ((index - 1) % PreviewsPerRow);
            top = PreviewTopTwips + PreviewPitchTwips * ((index - 1) / PreviewsPerRow);
        }
        auto* box = new platform::PictureBox(index, this);
        const QByteArray name = "picTureD(" + QByteArray::number(index) + ")";
        // Preview 1 comes first in the focus order, then the source, then previews 2..16.
        const int tab = index == 0 ? 1 : (index == 1 ? 0 : index);
        place(box, name.constData(), twipsRect(left, top, PictureBoxSideTwips, PictureBoxSideTwips),
              true, tab);
        connect(box, &platform::PictureBox::clicked, this, &frmMain::picTureD_Click);
        pictureBoxes_[static_cast<std::size_t>(index)] = box;
    }

    cmdClosest = new QPushButton(tr("&Closest Color"), this);
    place(cmdClosest, "cmdClosest", twipsRect(240, 1560, 1455, 495), true, 17);
    connect(cmdClosest, &QPushButton::clicked, this, &frmMain::cmdClosest_Click);

    lblBest =
        label("lblBest", QString(), twipsRect(240, 2760, 1455, 1095), true, Qt::AlignHCenter, 18);
    lblBest->setWordWrap(true);

    auto* semiRandom = new WrappingButton(tr("&Semi-Random (Speckly)"), this);
    cmdClosestTwo = semiRandom;
    place(cmdClosestTwo, "cmdClosestTwo", twipsRect(360, 2160, 1215, 495), true, 19);
    semiRandom->fitCaption();
    connect(cmdClosestTwo, &QPushButton::clicked, this, &frmMain::cmdClosestTwo_Click);

    Label1 = label("Label1", tr("Cell Side:"), twipsRect(360, 4440, 1215, 255), true,
                   Qt::AlignRight, 20);
    Label2 = label("Label2", tr("Cell Font Size:"), twipsRect(3000, 4440, 1215, 255), true,
                   Qt::AlignRight, 21);
    Label3 = label("Label3", tr("Between Cells:"), twipsRect(360, 4680, 1215, 255), true,
                   Qt::AlignRight, 22);
    Label4 = label("Label4", tr("Template BG Color:"), twipsRect(1200, 5040, 1575, 255), false,
                   Qt::AlignHCenter, 23);
    txtCellSide = textBox("txtCellSide", "12", twipsRect(1680, 4440, 495, 285), true, 24);
    txtCellFontSize = textBox("txtCellFontSize", "7", twipsRect(4320, 4440, 495, 285), true, 25);
    txtCellBetween = textBox("txtCellBetween", "2", twipsRect(1680, 4680, 495, 285), true, 26);
    txtR = textBox("txtR", "30", twipsRect(1320, 5280, 375, 285), false, 27);
    txtG = textBox("txtG", "30", twipsRect(1800, 5280, 375, 285), false, 28);
    txtB = textBox("txtB", "30", twipsRect(2280, 5280, 375, 285), false, 29);
    Label5 = label("Label5", tr("R"), twipsRect(1320, 5640, 375, 255), false, Qt::AlignHCenter, 30);
    Label6 = label("Label6", tr("G"), twipsRect(1800, 5640, 375, 255), false, Qt::AlignHCenter, 31);
    Label7 = label("Label7", tr("B"), twipsRect(2280, 5640, 375, 255), false, Qt::AlignHCenter, 32);
    chkNumbers =
        checkBox("chkNumbers", tr("Numbers"), twipsRect(3480, 4800, 1095, 255), true, true, 33);
    chkQuarters = checkBox("chkQuarters", tr("Split template into quarters"),
                           twipsRect(2760, 5520, 2175, 255), false, false, 34);

    for (QLabel* caption :
         {Label8, lblBest, Label1, Label2, Label3, Label4, Label5, Label6, Label7}) {
        fitCaption(caption);
    }

    std::ranges::sort(tabOrder, {}, &std::pair<int, QWidget*>::first);
    for (std::size_t i = 1; i < tabOrder.size(); ++i) {
        setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
    }
    // The first control in the focus order has the focus when the window opens.
    tabOrder.front().second->setFocus();

    picTureD(0)->SetPicture(QImage(QString::fromLatin1(BuiltInPicture)));
}

void frmMain::fitCaption(QLabel* label) {
    const int flags = static_cast<int>(label->alignment()) |
                      (label->wordWrap() ? static_cast<int>(Qt::TextWordWrap) : 0);
    shrinkFontToFit(label, label->text(), label->contentsRect(), flags);
}

platform::PictureBox* frmMain::picTureD(int Index) const {
    if (Index < 0 || Index > palette::PaletteCount) {
        return nullptr;
    }
    return pictureBoxes_[static_cast<std::size_t>(Index)];
}

double frmMain::RGBDiff(RGBValue RGBValue1, RGBValue RGBValue2) const {
    return palette::RGBDiff(RGBValue1, RGBValue2);
}

RGBValue frmMain::RGBPlus(RGBValue RGBValue1, std::int32_t AddAmount) const {
    return palette::RGBPlus(RGBValue1, AddAmount);
}

void frmMain::RandomPalettes() {
    palette::PaletteTable table = PaletteColors;
    palette::RandomPalettes(table, platform::ProgramRandom());
    owner_->ReplacePalettes(table, tr("Random Palettes"));
}

void frmMain::Form_Load() {
    platform::ProgramRandom().ReseedFromClock();
    palette::PaletteTable table;
    palette::FillStartupPalettes(table);
    // The job starts with the built-in picture and the sixteen palettes; neither is a step
    // that could be undone, nor a change to save.
    job::JobState start = session_->Current().Snapshot();
    start.palettes = table;
    start.source = {};
    start.source.pixels = palette::ReadSourcePixels(*picTureD(0));
    owner_->Project().Begin(std::move(start));
}

void frmMain::picTureD_Click(int Index) {
    if (Index == 0) {
        LoadSourcePicture();
    } else if (Index >= 1 && Index <= palette::PaletteCount) {
        BuildTemplate(Index);
    }
}

} // namespace tessarine
