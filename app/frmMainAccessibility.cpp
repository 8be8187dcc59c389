// The accessibility aspect of the main window: what a screen reader says of each control
// and what the tooltips tell a mouse user. The picture boxes are buttons to a screen
// reader (see platform/qt/PictureBoxAccessible); here they get their names.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/frmMain.h"
#include "palette/Mappings.h"
#include "platform/qt/PictureBox.h"
#include "platform/qt/VisibleChildrenAccessible.h"

namespace tessarine {

namespace {

// The error figure as the description shows it: one decimal is enough to tell palettes
// apart, and a screen reader reads it quickly.
constexpr int ErrorDecimals = 1;

} // namespace

void frmMain::setUpAccessibility() {
    // A top-level widget is a plain client area to the accessibility layer; the main window
    // is a window, which a screen reader announces by its title when it becomes active. Its
    // controls that stay hidden for good (the background colour and the quarters) are left
    // out of it.
    platform::VisibleChildrenAccessible::UseFor(staticMetaObject, QAccessible::Window);

    platform::PictureBox* source = picTureD(0);
    source->setAccessibleName(tr("Source picture"));
    source->setToolTip(tr("Click to load another picture"));
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        platform::PictureBox* preview = picTureD(p);
        preview->setAccessibleName(tr("Palette %1").arg(p));
    }
    describePreviews();

    // A text box is named by the caption beside it, as a screen reader expects of a
    // labelled field; the hidden colour boxes keep theirs for the day they are shown.
    const std::pair<QLabel*, QLineEdit*> captions[] = {
        {Label1, txtCellSide},    {Label2, txtCellFontSize},
        {Label3, txtCellBetween}, {Label5, txtR},
        {Label6, txtG},           {Label7, txtB},
    };
    for (const auto& [caption, box] : captions) {
        caption->setBuddy(box);
    }
}

void frmMain::describePreviews() {
    // The sentence needs nothing here: a label's text is its accessible name, and the
    // label tells the accessibility layer whenever its text changes.
    if (!PaletteError.has_value()) {
        // Before the first mapping (or once it is undone) a click shows nothing: the tooltip
        // says what comes first.
        for (int p = 1; p <= palette::PaletteCount; ++p) {
            picTureD(p)->setToolTip(tr("Palette %1. Map the picture first (Closest Color or "
                                       "Semi-Random), then click here to open its chart.")
                                        .arg(p));
            picTureD(p)->setAccessibleDescription(QString());
        }
        return;
    }
    // The two buttons name their mapping themselves; one handed over by the Compare window
    // is named, so that the previews say what they show.
    const bool byButton = MappingName == palette::MethodName(palette::Method::Closest) ||
                          MappingName == palette::MethodName(palette::Method::Speckle);
    const QString mapping =
        byButton ? QString() : tr(", mapped by %1").arg(QString::fromStdString(MappingName));
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        picTureD(p)->setToolTip(tr("Click to open the chart of palette %1").arg(p) + mapping);
        picTureD(p)->setAccessibleDescription(
            tr("Error %1").arg((*PaletteError)(p), 0, 'f', ErrorDecimals) + mapping);
    }
}

} // namespace tessarine
