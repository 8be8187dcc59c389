// The colour and font dialogs, and the device contexts and fonts around the font dialog.

#include <algorithm>
#include <cmath>
#include <limits>

#include <QApplication>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

#include "dialogs/qt/ObjectsAndPrinter.h"
#include "platform/qt/QtColors.h"

namespace tessarine::dialogs {

namespace {

// The weights a logical font names are the same hundreds that Qt's weights use.
constexpr std::int32_t LightestWeight = 1;
constexpr std::int32_t HeaviestWeight = 1000;

constexpr double PointsPerInch = 72.0;
constexpr int DefaultPointSize = 10;

double ScreenDotsPerInchY() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
}

double ScreenDotsPerInchX() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInchX() : 96.0;
}

// The face name, cut at a character boundary so that it and its NUL fit the 32 bytes.
void SetFaceName(LOGFONT& font, const QString& family) {
    QByteArray bytes = family.toUtf8();
    while (bytes.size() > static_cast<qsizetype>(LOGFONT::FaceNameSize - 1)) {
        qsizetype cut = bytes.size() - 1;
        // Step back over continuation bytes (10xxxxxx) to the start of the last character.
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        bytes.truncate(cut);
    }
    font.lfFaceName.fill('\0');
    std::copy(bytes.begin(), bytes.end(), font.lfFaceName.begin());
}

QFont::Weight QtWeight(std::int32_t weight) {
    return static_cast<QFont::Weight>(std::clamp(weight, LightestWeight, HeaviestWeight));
}

// The Qt font a logical font describes. A positive height is the height of the
// character cell in pixels; a negative one the height of the characters themselves, which
// Qt's pixel size stands for in both cases.
QFont FontFromLogFont(const LOGFONT& logFont, double dotsPerInch) {
    QFont font = QApplication::font();
    const QString face = QString::fromUtf8(logFont.FaceName());
    if (!face.isEmpty()) {
        font.setFamily(face);
    }
    if (logFont.lfHeight != 0) {
        const double pixels = std::abs(static_cast<double>(logFont.lfHeight));
        font.setPointSizeF(std::max(1.0, pixels * PointsPerInch / dotsPerInch));
    }
    font.setWeight(logFont.lfWeight == FW_DONTCARE ? QFont::Normal : QtWeight(logFont.lfWeight));
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    return font;
}

// The font dialog picks its style by name, and a font without one may land on any style
// of the family (an oblique one, say). This names the family's style closest to the
// font's weight and slant, preferring the plainest (shortest) name among equals.
void NameClosestStyle(QFont& font) {
    const QString family = QFontInfo(font).family();
    QString bestStyle;
    int bestDistance = std::numeric_limits<int>::max();
    for (const QString& style : QFontDatabase::styles(family)) {
        const int slantDistance = QFontDatabase::italic(family, style) == font.italic() ? 0 : 10000;
        const int distance =
            slantDistance + std::abs(QFontDatabase::weight(family, style) - font.weight());
        if (distance < bestDistance ||
            (distance == bestDistance && style.size() < bestStyle.size())) {
            bestDistance = distance;
            bestStyle = style;
        }
    }
    if (!bestStyle.isEmpty()) {
        font.setStyleName(bestStyle);
    }
}

} // namespace

std::int32_t QtSystem::ChooseColor(CHOOSECOLOR& record) {
    for (int index = 0; record.lpCustColors != nullptr && index < QColorDialog::customCount();
         ++index) {
        const std::uint8_t* entry = record.lpCustColors->data() + 4 * index;
        QColorDialog::setCustomColor(index, QColor(entry[0], entry[1], entry[2]));
    }
    QColorDialog dialog(WindowFromHandle(record.hwndOwner));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setCurrentColor((record.Flags & CC_RGBINIT) != 0 ? platform::ToQColor(record.rgbResult)
                                                            : QColor(Qt::black));
    const bool chosen = dialog.exec() == QDialog::Accepted;
    // The custom colours the user set go back into the caller's block, OK or not.
    for (int index = 0; record.lpCustColors != nullptr && index < QColorDialog::customCount();
         ++index) {
        const QColor color = QColorDialog::customColor(index);
        std::uint8_t* entry = record.lpCustColors->data() + 4 * index;
        entry[0] = static_cast<std::uint8_t>(color.red());
        entry[1] = static_cast<std::uint8_t>(color.green());
        entry[2] = static_cast<std::uint8_t>(color.blue());
    }
    if (!chosen) {
        return 0;
    }
    record.rgbResult = platform::FromQColor(dialog.selectedColor());
    return 1;
}

std::int32_t QtSystem::ChooseFont(CHOOSEFONT& record) {
    if (record.lpLogFont == nullptr) {
        return 0;
    }
    LOGFONT& logFont = *record.lpLogFont;
    const std::int32_t deviceDotsPerInch = GetDeviceCaps(record.hDC, LOGPIXELSY);
    const double dotsPerInch = deviceDotsPerInch > 0 ? deviceDotsPerInch : ScreenDotsPerInchY();

    QFont start = FontFromLogFont(logFont, dotsPerInch);
    if (logFont.lfHeight == 0) {
        start.setPointSizeF(record.iPointSize > 0 ? record.iPointSize / 10.0 : DefaultPointSize);
    }
    NameClosestStyle(start);
    QFontDialog dialog(start, WindowFromHandle(record.hwndOwner));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    dialog.setCurrentFont(start);
    if (dialog.exec() != QDialog::Accepted) {
        return 0;
    }
    const QFont chosen = dialog.selectedFont();
    const double points = chosen.pointSizeF() > 0
                              ? chosen.pointSizeF()
                              : chosen.pixelSize() * PointsPerInch / dotsPerInch;

    SetFaceName(logFont, chosen.family());
    logFont.lfHeight = static_cast<std::int32_t>(std::lround(points * dotsPerInch / PointsPerInch));
    logFont.lfWeight = chosen.weight();
    logFont.lfItalic = chosen.italic() ? 1 : 0;
    logFont.lfUnderline = chosen.underline() ? 1 : 0;
    logFont.lfStrikeOut = chosen.strikeOut() ? 1 : 0;
    record.iPointSize = static_cast<std::int32_t>(std::lround(points * 10.0));
    record.nFontType = static_cast<std::uint16_t>(
        SCREEN_FONTTYPE | (chosen.weight() >= FW_BOLD ? BOLD_FONTTYPE : REGULAR_FONTTYPE) |
        (chosen.italic() ? ITALIC_FONTTYPE : 0));
    return 1;
}

Handle QtSystem::GetDC(Handle window) {
    return Objects().handles.GetDC(window);
}

std::int32_t QtSystem::ReleaseDC(Handle /*window*/, Handle deviceContext) {
    return Objects().handles.ReleaseDC(deviceContext) ? 1 : 0;
}

std::int32_t QtSystem::GetDeviceCaps(Handle deviceContext, std::int32_t index) {
    if (Objects().handles.FindDeviceContext(deviceContext) == nullptr) {
        return 0;
    }
    switch (index) {
    case LOGPIXELSY:
        return static_cast<std::int32_t>(std::lround(ScreenDotsPerInchY()));
    case LOGPIXELSX:
        return static_cast<std::int32_t>(std::lround(ScreenDotsPerInchX()));
    default:
        return 0;
    }
}

Handle QtSystem::CreateFontIndirect(const LOGFONT& font) {
    if (font.lfWeight < FW_DONTCARE || font.lfWeight > HeaviestWeight) {
        return NullHandle;
    }
    return Objects().handles.CreateFont(font);
}

Handle QtSystem::SelectObject(Handle deviceContext, Handle object) {
    return Objects().handles.SelectFont(deviceContext, object);
}

std::int32_t QtSystem::DeleteObject(Handle object) {
    return Objects().handles.DeleteFont(object) ? 1 : 0;
}

std::int32_t QtSystem::GetTextFace(Handle deviceContext, std::int32_t count, std::string& buffer) {
    HandleStore& handles = Objects().handles;
    const DeviceContext* context = handles.FindDeviceContext(deviceContext);
    if (context == nullptr || count <= 0 || buffer.empty()) {
        return 0;
    }
    // With no font of ours selected, a device context draws in the application's font.
    const LOGFONT* selected = handles.FindFont(context->selectedFont);
    const QString family =
        QFontInfo(selected != nullptr ? FontFromLogFont(*selected, ScreenDotsPerInchY())
                                      : QApplication::font())
            .family();
    QByteArray face = family.toUtf8();
    const auto room = std::min<std::size_t>(static_cast<std::size_t>(count), buffer.size()) - 1;
    if (static_cast<std::size_t>(face.size()) > room) {
        face.truncate(static_cast<qsizetype>(room));
    }
    std::copy(face.begin(), face.end(), buffer.begin());
    buffer[static_cast<std::size_t>(face.size())] = '\0';
    return static_cast<std::int32_t>(face.size());
}

} // namespace tessarine::dialogs
