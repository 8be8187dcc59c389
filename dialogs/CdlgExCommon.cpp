// The dialog class's colour, font and printer dialogs.

#include "dialogs/CdlgEx.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace tessarine::dialogs {

namespace {

// The colour dialog takes bits 0 to 3 of `flags`.
constexpr std::uint32_t ColorOptionBits = 0xF;
// Every custom colour starts as four bytes of 255.
constexpr std::uint8_t UnsetCustomColorByte = 255;

// The font dialog always lists screen fonts, starts from the logical font and offers the
// effects: 0x141.
constexpr std::uint32_t FontDialogOptions = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
constexpr double PointsPerInch = 72.0;
constexpr std::size_t MaxFaceNameLength = LOGFONT::FaceNameSize - 1;
// The face name is read back into 80 bytes, of which the call may use 79.
constexpr std::size_t FaceBufferSize = 80;
constexpr std::int32_t FaceBufferCount = 79;

// The printer dialog takes bits 0 to 11 and 18 to 20 of `flags`.
constexpr std::uint32_t PrinterOptionBits = 0x1C0FFF;
constexpr std::uint32_t MovableZeroFilled = GMEM_MOVEABLE | GMEM_ZEROINIT;
const std::string PrinterErrorCaption = "Printer Error";

std::uint8_t FlagByte(bool value) {
    return value ? 1 : 0;
}

// A double rounded to the nearest integer, ties to the even neighbour, as a 32-bit
// value; one that does not fit is an overflow.
std::int32_t RoundToInt32(double value) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
          rounded <= std::numeric_limits<std::int32_t>::max())) {
        throw DialogError(OverflowError);
    }
    return static_cast<std::int32_t>(rounded);
}

std::int32_t TimesTen(std::int32_t value) {
    const std::int64_t product = static_cast<std::int64_t>(value) * 10;
    if (product < std::numeric_limits<std::int32_t>::min() ||
        product > std::numeric_limits<std::int32_t>::max()) {
        throw DialogError(OverflowError);
    }
    return static_cast<std::int32_t>(product);
}

std::string UpperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return text;
}

// Cut to `width` bytes, or filled with blanks to `width`.
std::string FixedWidth(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// Puts a printer block into a new movable, zero-filled global block and returns its
// handle (0 when none could be had; the block then stays empty when it cannot be
// locked).
template <typename Block> Handle CopyIntoGlobalBlock(SystemInterface& system, const Block& block) {
    const Handle handle = system.GlobalAlloc(MovableZeroFilled, Block::Size);
    if (std::uint8_t* address = system.GlobalLock(handle)) {
        system.MoveMemory(address, block.bytes.data(), Block::Size);
        system.GlobalUnlock(handle);
    }
    return handle;
}

void FreeGlobalBlock(SystemInterface& system, Handle handle) {
    if (handle != NullHandle) {
        system.GlobalFree(handle);
    }
}

} // namespace

void CdlgEx::ShowColor() {
    // A fresh block of custom colours for every dialog; what the user puts there is
    // dropped with it.
    CustomColorBlock customColors;
    customColors.fill(UnsetCustomColorByte);

    CHOOSECOLOR record;
    record.lStructSize = CHOOSECOLOR::RecordSize;
    record.hwndOwner = hOwner_;
    record.hInstance = system_.ModuleInstance();
    record.rgbResult = rgbResult_;
    record.lpCustColors = &customColors;
    record.Flags = static_cast<std::uint32_t>(flags_) & ColorOptionBits;

    CallResult = system_.ChooseColor(record);
    if (CallResult != 0) {
        rgbResult_ = record.rgbResult;
        return;
    }
    CancelOrReturn();
}

void CdlgEx::ShowFont() {
    if (fontName_.size() > MaxFaceNameLength) {
        throw DialogError(OutOfRangeError);
    }
    const Handle owner = hOwner_;

    LOGFONT font;
    std::copy(fontName_.begin(), fontName_.end(), font.lfFaceName.begin());
    font.lfFaceName[fontName_.size()] = '\0';

    // Points to pixels: size / 72 inches times the screen's dots per inch.
    const Handle measuringContext = system_.GetDC(owner);
    const std::int32_t dotsPerInch = system_.GetDeviceCaps(measuringContext, LOGPIXELSY);
    system_.ReleaseDC(owner, measuringContext);
    font.lfHeight = RoundToInt32(fontSize_ / PointsPerInch * dotsPerInch);
    font.lfItalic = FlagByte(italic_);
    font.lfUnderline = FlagByte(underline_);
    font.lfStrikeOut = FlagByte(strikeThru_);
    font.lfWeight = bold_ ? FW_BOLD : FW_DONTCARE;
    const std::int32_t pointSizeInTenths = TimesTen(fontSize_);

    CHOOSEFONT record;
    record.lStructSize = CHOOSEFONT::RecordSize;
    record.hwndOwner = owner;
    record.hDC = system_.GetDC(owner);
    record.lpLogFont = &font;
    record.Flags = FontDialogOptions;
    record.rgbColors = rgbResult_;
    record.nFontType = SCREEN_FONTTYPE;
    record.iPointSize = pointSizeInTenths;

    // The dialog's device context goes back to the system however the dialog ends.
    struct ReleaseContext {
        SystemInterface& system;
        Handle window;
        Handle context;
        ~ReleaseContext() { system.ReleaseDC(window, context); }
    } release{system_, owner, record.hDC};

    CallResult = system_.ChooseFont(record);
    if (CallResult == 0) {
        CancelOrReturn();
        return;
    }

    italic_ = font.lfItalic != 0;
    underline_ = font.lfUnderline != 0;
    strikeThru_ = font.lfStrikeOut != 0;
    // Tenths of a point to whole points, the fraction dropped: 105 gives 10.
    fontSize_ = record.iPointSize / 10;
    rgbResult_ = record.rgbColors;
    bold_ = (record.nFontType & BOLD_FONTTYPE) != 0;

    // The face name comes from the font the system actually makes of the choice.
    const Handle chosenFont = system_.CreateFontIndirect(font);
    if (chosenFont == NullHandle) {
        return;
    }
    const Handle previous = system_.SelectObject(record.hDC, chosenFont);
    std::string face(FaceBufferSize, '\0');
    CallResult = system_.GetTextFace(record.hDC, FaceBufferCount, face);
    const auto length = static_cast<std::size_t>(
        std::clamp<std::int32_t>(CallResult, 0, static_cast<std::int32_t>(face.size())));
    fontName_ = face.substr(0, length);
    system_.SelectObject(record.hDC, previous);
    system_.DeleteObject(chosenFont);
}

void CdlgEx::ShowPrinter() {
    const Handle owner = hOwner_;
    PRINTDLG record;
    record.lStructSize = PRINTDLG::RecordSize;
    record.hwndOwner = owner;
    record.hDC = system_.GetDC(owner);
    record.Flags = static_cast<std::uint32_t>(flags_) & PrinterOptionBits;

    DeviceModeBlock deviceMode;
    std::string deviceName;
    try {
        deviceName = system_.CurrentPrinterDeviceName();
        deviceMode.dmDeviceName(FixedWidth(deviceName, DeviceModeBlock::NameSize));
        deviceMode.dmSize(DeviceModeBlock::Size);
        deviceMode.dmFields(DeviceModeBlock::DM_ORIENTATION | DeviceModeBlock::DM_DUPLEX);
        deviceMode.dmOrientation(static_cast<std::int16_t>(system_.CurrentPrinterOrientation()));
    } catch (const SystemError& error) {
        system_.ReleaseDC(owner, record.hDC);
        system_.WarningMessageBox(error.Description(), PrinterErrorCaption);
        return;
    }
    try {
        deviceMode.dmDuplex(static_cast<std::int16_t>(system_.CurrentPrinterDuplex()));
    } catch (const SystemError&) {
        // A printer that cannot tell its duplex setting is printed one-sided.
    }
    record.hDevMode = CopyIntoGlobalBlock(system_, deviceMode);

    try {
        const std::string driverName = system_.CurrentPrinterDriverName();
        const std::string port = system_.CurrentPrinterPort();
        DeviceNamesBlock deviceNames;
        // The three names follow the four 16-bit fields, each ended by a NUL.
        const std::size_t driverOffset = DeviceNamesBlock::TextOffset;
        const std::size_t deviceOffset = driverOffset + driverName.size() + 1;
        const std::size_t outputOffset = deviceOffset + deviceName.size() + 1;
        deviceNames.wDriverOffset(static_cast<std::uint16_t>(driverOffset));
        deviceNames.wDeviceOffset(static_cast<std::uint16_t>(deviceOffset));
        deviceNames.wOutputOffset(static_cast<std::uint16_t>(outputOffset));
        deviceNames.wDefault(0);
        std::string text = driverName;
        text.push_back('\0');
        text += deviceName;
        text.push_back('\0');
        text += port;
        text.push_back('\0');
        deviceNames.Text(FixedWidth(text, DeviceNamesBlock::TextSize));
        record.hDevNames = CopyIntoGlobalBlock(system_, deviceNames);
    } catch (...) {
        FreeGlobalBlock(system_, record.hDevMode);
        system_.ReleaseDC(owner, record.hDC);
        throw;
    }

    RunPrinterDialog(record);
}

void CdlgEx::RunPrinterDialog(PRINTDLG& record) {
    CallResult = system_.PrintDlg(record);
    if (CallResult == 0) {
        FreeGlobalBlock(system_, record.hDevNames);
        FreeGlobalBlock(system_, record.hDevMode);
        system_.ReleaseDC(record.hwndOwner, record.hDC);
        CancelOrReturn();
        return;
    }

    // From now on the object's dialogs are owned by the printer's device context.
    hOwner_ = record.hDC;
    FreeGlobalBlock(system_, record.hDevNames);

    DeviceModeBlock deviceMode;
    if (const std::uint8_t* address = system_.GlobalLock(record.hDevMode)) {
        system_.MoveMemory(deviceMode.bytes.data(), address, DeviceModeBlock::Size);
        system_.GlobalUnlock(record.hDevMode);
    }
    FreeGlobalBlock(system_, record.hDevMode);

    // The chosen printer's name: all 32 bytes when they hold no NUL.
    std::string chosenName = deviceMode.dmDeviceName();
    chosenName = UpperCase(TextUpToNul(chosenName));
    if (system_.CurrentPrinterDeviceName() != chosenName) {
        const std::vector<std::string> printers = system_.InstalledPrinterNames();
        // Every match becomes current in turn, so of several the last one listed wins.
        for (std::size_t index = 0; index < printers.size(); ++index) {
            if (UpperCase(printers[index]) == chosenName) {
                system_.SetCurrentPrinter(index);
            }
        }
    }

    // The printer may refuse any of these; the choice then simply does not stick.
    try {
        system_.SetCurrentPrinterCopies(deviceMode.dmCopies());
    } catch (const SystemError&) {
    }
    try {
        system_.SetCurrentPrinterDuplex(deviceMode.dmDuplex());
    } catch (const SystemError&) {
    }
    try {
        system_.SetCurrentPrinterOrientation(deviceMode.dmOrientation());
    } catch (const SystemError&) {
    }
}

} // namespace tessarine::dialogs
