#pragma once

// The records that the dialog class exchanges with the system's common and shell dialogs.
//
// These are our own definitions of the other platform's records. The plain records
// (OPENFILENAME, CHOOSECOLOR, CHOOSEFONT, LOGFONT, PRINTDLG, BROWSEINFO) keep the field
// names and order the platform documents, with handles and pointers widened to `Handle`
// and text pointers as std::string buffers; their byte size on the platform is kept as a
// constant because the dialog class writes it into the record's size field. The two
// printer blocks travel through global memory as raw bytes, so they are packed byte
// layouts (little-endian) with named accessors instead of padded structs.
//
// Every text is UTF-8, our stand-in for the platform's 8-bit code page; a length in
// "characters" is a length in bytes of that text.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ColorValue.h"

namespace tessarine::dialogs {

// Window, icon, device-context, font, memory-block and item-list handles. The platform
// stores them in 32 bits; we widen them so that a real pointer-sized handle fits. 0 is
// the null handle.
using Handle = std::int64_t;

inline constexpr Handle NullHandle = 0;

// A text pointer field of a record: std::nullopt is the null pointer (no text at all),
// which the dialogs treat differently from a pointer to an empty text.
using OptionalText = std::optional<std::string>;

// ---- Texts in buffers. A buffer the dialogs write into keeps its size and ends its
// text with a NUL; whatever follows the first NUL is padding.

// The text of a buffer up to its first NUL (all of it when there is none).
inline std::string TextUpToNul(std::string_view buffer) {
    return std::string(buffer.substr(0, buffer.find('\0')));
}

// Writes text and a NUL into the buffer, NUL-filling the rest, without changing its size.
// Returns false, the buffer untouched, when the text and its NUL do not fit.
inline bool WriteIntoBuffer(std::string& buffer, std::string_view text) {
    if (text.size() + 1 > buffer.size()) {
        return false;
    }
    std::fill(buffer.begin(), buffer.end(), '\0');
    std::copy(text.begin(), text.end(), buffer.begin());
    return true;
}

// ---- Values the records and the system functions share.

// The option bits of an open-file record (OPENFILENAME::Flags). The Qt file dialog
// honours these; two hold by nature there: Qt's dialog has no read-only box to hide and
// never moves the process's current folder. Every other bit is ignored, among them
// multi-select (0x200): the dialog class reads one path back from the file buffer, so the
// dialog always returns one file. The hook and template bits need code inside the dialog.
namespace FileDialogOption {
inline constexpr std::uint32_t OverwritePrompt = 0x2;         // save: ask before replacing
inline constexpr std::uint32_t HideReadOnly = 0x4;            // there is no read-only box
inline constexpr std::uint32_t NoChangeDir = 0x8;             // the current folder never moves
inline constexpr std::uint32_t EnableHook = 0x20;             // a hook procedure is given
inline constexpr std::uint32_t EnableTemplate = 0x40;         // a dialog template by name
inline constexpr std::uint32_t EnableTemplateHandle = 0x80;   // a dialog template in memory
inline constexpr std::uint32_t PathMustExist = 0x800;         // the folder of the name exists
inline constexpr std::uint32_t FileMustExist = 0x1000;        // open: only existing files
inline constexpr std::uint32_t CreatePrompt = 0x2000;         // open: ask before a new name
inline constexpr std::uint32_t NoReadOnlyReturn = 0x8000;     // refuse files that are read-only
inline constexpr std::uint32_t NoDereferenceLinks = 0x100000; // return links, not targets
inline constexpr std::uint32_t ForceShowHidden = 0x10000000;  // list hidden files too
} // namespace FileDialogOption

// The colour dialog's option bit that starts it at rgbResult instead of black.
inline constexpr std::uint32_t CC_RGBINIT = 0x1;

// The font dialog's option bits: list the screen fonts, start from the logical font, offer
// the effects (underline, strike-out, colour).
inline constexpr std::uint32_t CF_SCREENFONTS = 0x1;
inline constexpr std::uint32_t CF_INITTOLOGFONTSTRUCT = 0x40;
inline constexpr std::uint32_t CF_EFFECTS = 0x100;

// The printer dialog's option bits that the Qt print dialog can follow.
inline constexpr std::uint32_t PD_SELECTION = 0x1;
inline constexpr std::uint32_t PD_PAGENUMS = 0x2;
inline constexpr std::uint32_t PD_NOSELECTION = 0x4;
inline constexpr std::uint32_t PD_NOPAGENUMS = 0x8;
inline constexpr std::uint32_t PD_COLLATE = 0x10;
inline constexpr std::uint32_t PD_RETURNDC = 0x100;
inline constexpr std::uint32_t PD_RETURNDEFAULT = 0x400;
inline constexpr std::uint32_t PD_DISABLEPRINTTOFILE = 0x80000;
inline constexpr std::uint32_t PD_HIDEPRINTTOFILE = 0x100000;

// Which of the two file dialogs a file record is for.
enum class FileDialogKind { Open, Save };

// The two sizes of an icon, in pixels: the large one and the small one.
inline constexpr std::int32_t LargeIconSide = 32;
inline constexpr std::int32_t SmallIconSide = 16;

// GetDeviceCaps indexes of the horizontal and vertical dots per inch.
inline constexpr std::int32_t LOGPIXELSX = 88;
inline constexpr std::int32_t LOGPIXELSY = 90;

// The font weights a logical font names: any weight, and bold.
inline constexpr std::int32_t FW_DONTCARE = 0;
inline constexpr std::int32_t FW_BOLD = 700;

// The font types of CHOOSEFONT::nFontType.
inline constexpr std::uint16_t BOLD_FONTTYPE = 0x100;
inline constexpr std::uint16_t ITALIC_FONTTYPE = 0x200;
inline constexpr std::uint16_t REGULAR_FONTTYPE = 0x400;
inline constexpr std::uint16_t SCREEN_FONTTYPE = 0x2000;

// The platform's numbers for a printer's orientation and duplex setting.
namespace PrinterSetting {
inline constexpr std::int32_t Portrait = 1;
inline constexpr std::int32_t Landscape = 2;
inline constexpr std::int32_t Simplex = 1;
inline constexpr std::int32_t DuplexLongEdge = 2;  // pages turn like a book
inline constexpr std::int32_t DuplexShortEdge = 3; // pages turn like a notepad
} // namespace PrinterSetting

// The object types of the object-properties dialog: a printer by name, a file by path.
inline constexpr std::uint32_t SHOP_PRINTERNAME = 1;
inline constexpr std::uint32_t SHOP_FILEPATH = 2;

// The open-file record (OPENFILENAME), 76 bytes on the platform.
struct OPENFILENAME {
    static constexpr std::uint32_t RecordSize = 76;

    std::uint32_t lStructSize = 0;
    Handle hwndOwner = NullHandle;
    Handle hInstance = NullHandle;
    // Description and pattern pairs, each ended by a NUL, the list ended by one more NUL.
    OptionalText lpstrFilter;
    OptionalText lpstrCustomFilter;
    std::uint32_t nMaxCustFilter = 0;
    std::uint32_t nFilterIndex = 0;
    // The file buffer: nMaxFile bytes, the initial file name NUL-filled; the dialog
    // writes the chosen path into it, ended by a NUL.
    OptionalText lpstrFile;
    std::uint32_t nMaxFile = 0;
    // The title buffer: nMaxFileTitle bytes; the dialog writes the chosen file's name
    // without its folder into it, ended by a NUL.
    OptionalText lpstrFileTitle;
    std::uint32_t nMaxFileTitle = 0;
    OptionalText lpstrInitialDir;
    OptionalText lpstrTitle;
    std::uint32_t Flags = 0;
    std::uint16_t nFileOffset = 0;
    std::uint16_t nFileExtension = 0;
    OptionalText lpstrDefExt;
    std::int64_t lCustData = 0;
    Handle lpfnHook = NullHandle;
    OptionalText lpTemplateName;

    bool operator==(const OPENFILENAME&) const = default;
};

// Sixteen custom colours of four bytes each (red, green, blue, unused), 64 bytes.
inline constexpr std::size_t CustomColorBlockSize = 64;
using CustomColorBlock = std::array<std::uint8_t, CustomColorBlockSize>;

// The colour dialog's record (CHOOSECOLOR), 36 bytes on the platform.
struct CHOOSECOLOR {
    static constexpr std::uint32_t RecordSize = 36;

    std::uint32_t lStructSize = 0;
    Handle hwndOwner = NullHandle;
    Handle hInstance = NullHandle;
    RGBValue rgbResult = 0;
    // The custom colours the dialog shows and may change; owned by the caller.
    CustomColorBlock* lpCustColors = nullptr;
    std::uint32_t Flags = 0;
    std::int64_t lCustData = 0;
    Handle lpfnHook = NullHandle;
    OptionalText lpTemplateName;

    bool operator==(const CHOOSECOLOR&) const = default;
};

// A logical font (LOGFONT), 60 bytes on the platform: five 32-bit fields, eight bytes,
// then the face name as 32 bytes of text ended by a NUL.
struct LOGFONT {
    static constexpr std::uint32_t RecordSize = 60;
    static constexpr std::size_t FaceNameSize = 32;

    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    std::array<char, FaceNameSize> lfFaceName{};

    // The face name up to its first NUL (all 32 bytes when there is none).
    std::string FaceName() const {
        return TextUpToNul(std::string_view(lfFaceName.data(), lfFaceName.size()));
    }

    bool operator==(const LOGFONT&) const = default;
};

// The font dialog's record (CHOOSEFONT), 60 bytes on the platform.
struct CHOOSEFONT {
    static constexpr std::uint32_t RecordSize = 60;

    std::uint32_t lStructSize = 0;
    Handle hwndOwner = NullHandle;
    Handle hDC = NullHandle;
    // The font the dialog starts from and into which it writes the user's choice;
    // owned by the caller.
    LOGFONT* lpLogFont = nullptr;
    // Tenths of a point.
    std::int32_t iPointSize = 0;
    std::uint32_t Flags = 0;
    RGBValue rgbColors = 0;
    std::int64_t lCustData = 0;
    Handle lpfnHook = NullHandle;
    OptionalText lpTemplateName;
    Handle hInstance = NullHandle;
    OptionalText lpszStyle;
    std::uint16_t nFontType = 0;
    std::int32_t nSizeMin = 0;
    std::int32_t nSizeMax = 0;

    bool operator==(const CHOOSEFONT&) const = default;
};

// The printer dialog's record (PRINTDLG), 66 bytes on the platform.
struct PRINTDLG {
    static constexpr std::uint32_t RecordSize = 66;

    std::uint32_t lStructSize = 0;
    Handle hwndOwner = NullHandle;
    // Movable global memory blocks holding a DeviceModeBlock and a DeviceNamesBlock.
    Handle hDevMode = NullHandle;
    Handle hDevNames = NullHandle;
    Handle hDC = NullHandle;
    std::uint32_t Flags = 0;
    std::uint16_t nFromPage = 0;
    std::uint16_t nToPage = 0;
    std::uint16_t nMinPage = 0;
    std::uint16_t nMaxPage = 0;
    std::uint16_t nCopies = 0;
    Handle hInstance = NullHandle;
    std::int64_t lCustData = 0;
    Handle lpfnPrintHook = NullHandle;
    Handle lpfnSetupHook = NullHandle;
    OptionalText lpPrintTemplateName;
    OptionalText lpSetupTemplateName;
    Handle hPrintTemplate = NullHandle;
    Handle hSetupTemplate = NullHandle;

    bool operator==(const PRINTDLG&) const = default;
};

// The folder dialog's record (BROWSEINFO), 32 bytes on the platform.
struct BROWSEINFO {
    static constexpr std::uint32_t RecordSize = 32;

    Handle hwndOwner = NullHandle;
    // The item list of the folder at the top of the tree; null for the desktop.
    Handle pidlRoot = NullHandle;
    // A buffer for the chosen folder's display name; null when none is wanted.
    OptionalText pszDisplayName;
    // The text shown above the tree.
    OptionalText lpszTitle;
    std::uint32_t ulFlags = 0;
    Handle lpfn = NullHandle;
    std::int64_t lParam = 0;
    std::int32_t iImage = 0;

    bool operator==(const BROWSEINFO&) const = default;
};

// A little-endian packed byte layout of fixed size with 16- and 32-bit fields and
// fixed-width text fields at given offsets.
template <std::size_t ByteCount> class PackedBytes {
public:
    static constexpr std::size_t Size = ByteCount;

    std::array<std::uint8_t, ByteCount> bytes{};

    std::uint16_t Get16(std::size_t offset) const {
        return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
    }
    void Set16(std::size_t offset, std::uint16_t value) {
        bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
        bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    std::uint32_t Get32(std::size_t offset) const {
        return static_cast<std::uint32_t>(bytes[offset]) |
               (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
               (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) |
               (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
    }
    void Set32(std::size_t offset, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i) {
            bytes[offset + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
        }
    }
    // All `width` bytes of a text field, NULs included.
    std::string GetText(std::size_t offset, std::size_t width) const {
        return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                           bytes.begin() + static_cast<std::ptrdiff_t>(offset + width));
    }
    // Writes at most `width` bytes of `text` and fills the rest of the field with NULs.
    void SetText(std::size_t offset, std::size_t width, std::string_view text) {
        const std::size_t copied = std::min(width, text.size());
        // GCC 12 at -O3 reports a write one past the end here for the device-names text,
        // which the field bounds rule out (offset + width never exceeds ByteCount).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
        for (std::size_t i = 0; i < width; ++i) {
            bytes[offset + i] = i < copied ? static_cast<std::uint8_t>(text[i]) : 0;
        }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    }
    // The text from `offset` up to the first NUL or the end of the layout; empty when
    // the offset lies outside it.
    std::string GetTextUntilNul(std::size_t offset) const {
        if (offset >= ByteCount) {
            return {};
        }
        return TextUpToNul(std::string_view(reinterpret_cast<const char*>(bytes.data()) + offset,
                                            ByteCount - offset));
    }

    bool operator==(const PackedBytes&) const = default;
};

// The printer's device-mode block: the platform's DEVMODE fields from dmDeviceName
// through dmDisplayFrequency, with both names 32 bytes of text and dmBitsPerPel 16 bits
// wide, 122 bytes in all. Field offsets in bytes from the start of the block.
class DeviceModeBlock : public PackedBytes<122> {
public:
    static constexpr std::size_t NameSize = 32;

    static constexpr std::size_t dmDeviceNameOffset = 0;
    static constexpr std::size_t dmSpecVersionOffset = 32;
    static constexpr std::size_t dmDriverVersionOffset = 34;
    static constexpr std::size_t dmSizeOffset = 36;
    static constexpr std::size_t dmDriverExtraOffset = 38;
    static constexpr std::size_t dmFieldsOffset = 40;
    static constexpr std::size_t dmOrientationOffset = 44;
    static constexpr std::size_t dmPaperSizeOffset = 46;
    static constexpr std::size_t dmPaperLengthOffset = 48;
    static constexpr std::size_t dmPaperWidthOffset = 50;
    static constexpr std::size_t dmScaleOffset = 52;
    static constexpr std::size_t dmCopiesOffset = 54;
    static constexpr std::size_t dmDefaultSourceOffset = 56;
    static constexpr std::size_t dmPrintQualityOffset = 58;
    static constexpr std::size_t dmColorOffset = 60;
    static constexpr std::size_t dmDuplexOffset = 62;
    static constexpr std::size_t dmYResolutionOffset = 64;
    static constexpr std::size_t dmTTOptionOffset = 66;
    static constexpr std::size_t dmCollateOffset = 68;
    static constexpr std::size_t dmFormNameOffset = 70;
    static constexpr std::size_t dmLogPixelsOffset = 102;
    static constexpr std::size_t dmBitsPerPelOffset = 104;
    static constexpr std::size_t dmPelsWidthOffset = 106;
    static constexpr std::size_t dmPelsHeightOffset = 110;
    static constexpr std::size_t dmDisplayFlagsOffset = 114;
    static constexpr std::size_t dmDisplayFrequencyOffset = 118;

    // The bits of dmFields that say which fields are set.
    static constexpr std::uint32_t DM_ORIENTATION = 0x1;
    static constexpr std::uint32_t DM_COPIES = 0x100;
    static constexpr std::uint32_t DM_DUPLEX = 0x1000;

    // All 32 bytes of the device name, NULs included.
    std::string dmDeviceName() const { return GetText(dmDeviceNameOffset, NameSize); }
    void dmDeviceName(std::string_view name) { SetText(dmDeviceNameOffset, NameSize, name); }
    std::string dmFormName() const { return GetText(dmFormNameOffset, NameSize); }
    void dmFormName(std::string_view name) { SetText(dmFormNameOffset, NameSize, name); }

    std::uint16_t dmSpecVersion() const { return Get16(dmSpecVersionOffset); }
    void dmSpecVersion(std::uint16_t value) { Set16(dmSpecVersionOffset, value); }
    std::uint16_t dmDriverVersion() const { return Get16(dmDriverVersionOffset); }
    void dmDriverVersion(std::uint16_t value) { Set16(dmDriverVersionOffset, value); }
    std::uint16_t dmSize() const { return Get16(dmSizeOffset); }
    void dmSize(std::uint16_t value) { Set16(dmSizeOffset, value); }
    std::uint16_t dmDriverExtra() const { return Get16(dmDriverExtraOffset); }
    void dmDriverExtra(std::uint16_t value) { Set16(dmDriverExtraOffset, value); }
    std::uint32_t dmFields() const { return Get32(dmFieldsOffset); }
    void dmFields(std::uint32_t value) { Set32(dmFieldsOffset, value); }

    std::int16_t dmOrientation() const { return Signed16(dmOrientationOffset); }
    void dmOrientation(std::int16_t value) { SetSigned16(dmOrientationOffset, value); }
    std::int16_t dmPaperSize() const { return Signed16(dmPaperSizeOffset); }
    void dmPaperSize(std::int16_t value) { SetSigned16(dmPaperSizeOffset, value); }
    std::int16_t dmPaperLength() const { return Signed16(dmPaperLengthOffset); }
    void dmPaperLength(std::int16_t value) { SetSigned16(dmPaperLengthOffset, value); }
    std::int16_t dmPaperWidth() const { return Signed16(dmPaperWidthOffset); }
    void dmPaperWidth(std::int16_t value) { SetSigned16(dmPaperWidthOffset, value); }
    std::int16_t dmScale() const { return Signed16(dmScaleOffset); }
    void dmScale(std::int16_t value) { SetSigned16(dmScaleOffset, value); }
    std::int16_t dmCopies() const { return Signed16(dmCopiesOffset); }
    void dmCopies(std::int16_t value) { SetSigned16(dmCopiesOffset, value); }
    std::int16_t dmDefaultSource() const { return Signed16(dmDefaultSourceOffset); }
    void dmDefaultSource(std::int16_t value) { SetSigned16(dmDefaultSourceOffset, value); }
    std::int16_t dmPrintQuality() const { return Signed16(dmPrintQualityOffset); }
    void dmPrintQuality(std::int16_t value) { SetSigned16(dmPrintQualityOffset, value); }
    std::int16_t dmColor() const { return Signed16(dmColorOffset); }
    void dmColor(std::int16_t value) { SetSigned16(dmColorOffset, value); }
    std::int16_t dmDuplex() const { return Signed16(dmDuplexOffset); }
    void dmDuplex(std::int16_t value) { SetSigned16(dmDuplexOffset, value); }
    std::int16_t dmYResolution() const { return Signed16(dmYResolutionOffset); }
    void dmYResolution(std::int16_t value) { SetSigned16(dmYResolutionOffset, value); }
    std::int16_t dmTTOption() const { return Signed16(dmTTOptionOffset); }
    void dmTTOption(std::int16_t value) { SetSigned16(dmTTOptionOffset, value); }
    std::int16_t dmCollate() const { return Signed16(dmCollateOffset); }
    void dmCollate(std::int16_t value) { SetSigned16(dmCollateOffset, value); }

    std::uint16_t dmLogPixels() const { return Get16(dmLogPixelsOffset); }
    void dmLogPixels(std::uint16_t value) { Set16(dmLogPixelsOffset, value); }
    std::uint16_t dmBitsPerPel() const { return Get16(dmBitsPerPelOffset); }
    void dmBitsPerPel(std::uint16_t value) { Set16(dmBitsPerPelOffset, value); }
    std::uint32_t dmPelsWidth() const { return Get32(dmPelsWidthOffset); }
    void dmPelsWidth(std::uint32_t value) { Set32(dmPelsWidthOffset, value); }
    std::uint32_t dmPelsHeight() const { return Get32(dmPelsHeightOffset); }
    void dmPelsHeight(std::uint32_t value) { Set32(dmPelsHeightOffset, value); }
    std::uint32_t dmDisplayFlags() const { return Get32(dmDisplayFlagsOffset); }
    void dmDisplayFlags(std::uint32_t value) { Set32(dmDisplayFlagsOffset, value); }
    std::uint32_t dmDisplayFrequency() const { return Get32(dmDisplayFrequencyOffset); }
    void dmDisplayFrequency(std::uint32_t value) { Set32(dmDisplayFrequencyOffset, value); }

private:
    std::int16_t Signed16(std::size_t offset) const {
        return static_cast<std::int16_t>(Get16(offset));
    }
    void SetSigned16(std::size_t offset, std::int16_t value) {
        Set16(offset, static_cast<std::uint16_t>(value));
    }
};

// The printer's device-names block (DEVNAMES): four 16-bit offsets and a flag, then 100
// bytes of text holding the driver name, the device name and the port, each ended by a
// NUL. The offsets count bytes from the start of the block, 108 bytes in all.
class DeviceNamesBlock : public PackedBytes<108> {
public:
    static constexpr std::size_t wDriverOffsetOffset = 0;
    static constexpr std::size_t wDeviceOffsetOffset = 2;
    static constexpr std::size_t wOutputOffsetOffset = 4;
    static constexpr std::size_t wDefaultOffset = 6;
    static constexpr std::size_t TextOffset = 8;
    static constexpr std::size_t TextSize = 100;

    std::uint16_t wDriverOffset() const { return Get16(wDriverOffsetOffset); }
    void wDriverOffset(std::uint16_t value) { Set16(wDriverOffsetOffset, value); }
    std::uint16_t wDeviceOffset() const { return Get16(wDeviceOffsetOffset); }
    void wDeviceOffset(std::uint16_t value) { Set16(wDeviceOffsetOffset, value); }
    std::uint16_t wOutputOffset() const { return Get16(wOutputOffsetOffset); }
    void wOutputOffset(std::uint16_t value) { Set16(wOutputOffsetOffset, value); }
    std::uint16_t wDefault() const { return Get16(wDefaultOffset); }
    void wDefault(std::uint16_t value) { Set16(wDefaultOffset, value); }

    // All 100 text bytes.
    std::string Text() const { return GetText(TextOffset, TextSize); }
    void Text(std::string_view text) { SetText(TextOffset, TextSize, text); }

    // The names the offsets point at, each up to its NUL; empty for an offset that lies
    // outside the block (a name too long for the 100 text bytes pushes the later
    // offsets past the end).
    std::string DriverName() const { return GetTextUntilNul(wDriverOffset()); }
    std::string DeviceName() const { return GetTextUntilNul(wDeviceOffset()); }
    std::string OutputName() const { return GetTextUntilNul(wOutputOffset()); }
};

} // namespace tessarine::dialogs
