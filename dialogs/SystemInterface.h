#pragma once

// Everything the dialog class asks of the system: the common dialogs, the shell dialogs,
// the handful of window, drawing, memory and toolkit functions around them. `CdlgEx`
// calls nothing else. The Qt layer implements it with real dialogs; tests use a fake
// that records every call.
//
// The functions keep the platform's call names where there is one, with arguments in
// the platform's order. Texts are UTF-8 (see Records.h). A text buffer passed by
// reference is one the function may write into; it keeps its size.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialogs/Records.h"

namespace tessarine::dialogs {

// A failure of one of the toolkit functions (the current printer, the printer list):
// the description is the toolkit's own words, fit to show to the user.
class SystemError : public std::runtime_error {
public:
    explicit SystemError(const std::string& description) : std::runtime_error(description) {}
    std::string Description() const { return what(); }
};

// GlobalAlloc options.
inline constexpr std::uint32_t GMEM_MOVEABLE = 0x2;
inline constexpr std::uint32_t GMEM_ZEROINIT = 0x40;

// How a started process shows its window.
enum class WindowStyle {
    // A normal window that takes the focus.
    NormalFocus,
};

class SystemInterface {
public:
    virtual ~SystemInterface() = default;

    // ---- Common dialogs. Each returns non-zero when the user confirmed, 0 on cancel or
    // failure, and writes the user's choice into the record (and what it points at).

    virtual std::int32_t GetOpenFileName(OPENFILENAME& record) = 0;
    virtual std::int32_t GetSaveFileName(OPENFILENAME& record) = 0;
    virtual std::int32_t ChooseColor(CHOOSECOLOR& record) = 0;
    // Writes the chosen font into *record.lpLogFont.
    virtual std::int32_t ChooseFont(CHOOSEFONT& record) = 0;
    // Reads and may replace the device-mode block in record.hDevMode; may set record.hDC.
    virtual std::int32_t PrintDlg(PRINTDLG& record) = 0;

    // ---- Shell dialogs.

    // Returns the item list of the chosen folder, or 0 when the user cancelled.
    virtual Handle SHBrowseForFolder(BROWSEINFO& record) = 0;
    // Writes the path of the item list, NUL-ended, into `pathBuffer` (260 bytes on entry).
    // Returns non-zero on success, 0 for a null or non-file-system item list.
    virtual std::int32_t SHGetPathFromIDList(Handle itemList, std::string& pathBuffer) = 0;
    // Item list from a path (shell32 ordinal 162). std::nullopt passes no path. Returns
    // 0 when the path names nothing.
    virtual Handle ILCreateFromPath(const OptionalText& path) = 0;
    virtual std::int32_t ShellAbout(Handle hwndOwner, const std::string& appName,
                                    const std::string& otherText, Handle icon) = 0;
    virtual std::uint32_t SHFormatDrive(Handle hwndOwner, std::int32_t drive, std::int32_t capacity,
                                        std::int32_t options) = 0;
    // Extracts up to `count` large and small icons from `fileName` starting at
    // `iconIndex`; returns how many it extracted. The icons belong to the caller.
    virtual std::uint32_t ExtractIconEx(const std::string& fileName, std::int32_t iconIndex,
                                        Handle& largeIcon, Handle& smallIcon,
                                        std::uint32_t count) = 0;
    // Restart dialog (shell32 ordinal 59).
    virtual std::int32_t RestartDialog(Handle hwndOwner, const std::string& reason,
                                       std::uint32_t options) = 0;
    // Shut-down dialog (shell32 ordinal 60).
    virtual void ShutDownDialog(Handle hwndOwner) = 0;
    // Run-file dialog (shell32 ordinal 61).
    virtual std::int32_t RunFileDialog(Handle hwndOwner, Handle icon,
                                       const OptionalText& workingFolder, const std::string& title,
                                       const std::string& description, std::uint32_t options) = 0;
    // Pick-icon dialog (shell32 ordinal 62): `pathBuffer` holds the file on entry and
    // the chosen file on return; `iconIndex` receives the chosen icon's number.
    // `bufferSize` is passed on as the caller gives it (the dialog class gives 0); the
    // string's own size bounds what may be written. Returns 0 on cancel.
    virtual std::int32_t PickIconDialog(Handle hwndOwner, std::string& pathBuffer,
                                        std::uint32_t bufferSize, std::int32_t& iconIndex) = 0;
    // Find-files window (shell32 ordinal 90): start folder and saved search as item lists.
    virtual std::int32_t FindFiles(Handle startFolder, Handle savedSearch) = 0;
    // Object-properties dialog (shell32 ordinal 178): type 1 a printer, 2 a file path.
    virtual std::int32_t ObjectPropertiesDialog(Handle hwndOwner, std::uint32_t objectType,
                                                const std::string& objectName,
                                                const std::string& page) = 0;

    // ---- Windows, help and icons.

    virtual Handle GetDC(Handle window) = 0;
    virtual std::int32_t ReleaseDC(Handle window, Handle deviceContext) = 0;
    virtual std::int32_t WinHelp(Handle hwndOwner, const std::string& helpFile,
                                 std::uint32_t command, std::int64_t data) = 0;
    virtual Handle CopyIcon(Handle icon) = 0;
    virtual std::int32_t DestroyIcon(Handle icon) = 0;

    // ---- Drawing.

    virtual std::int32_t GetDeviceCaps(Handle deviceContext, std::int32_t index) = 0;
    // Returns 0 when no font can be made of the record.
    virtual Handle CreateFontIndirect(const LOGFONT& font) = 0;
    // Returns the object that was selected before.
    virtual Handle SelectObject(Handle deviceContext, Handle object) = 0;
    virtual std::int32_t DeleteObject(Handle object) = 0;
    // Writes at most `count` bytes of the selected font's face name into `buffer`
    // (NUL-ended) and returns the number of bytes written before the NUL.
    virtual std::int32_t GetTextFace(Handle deviceContext, std::int32_t count,
                                     std::string& buffer) = 0;

    // ---- Global memory. The blocks carry the printer records to and from the printer
    // dialog.

    // Returns 0 when the block cannot be had.
    virtual Handle GlobalAlloc(std::uint32_t options, std::size_t byteCount) = 0;
    // Returns the block's address, or nullptr for a handle that names no block.
    virtual std::uint8_t* GlobalLock(Handle block) = 0;
    virtual std::int32_t GlobalUnlock(Handle block) = 0;
    // Returns 0 on success, the handle itself on failure.
    virtual Handle GlobalFree(Handle block) = 0;
    // Copies `byteCount` bytes; the two ranges may overlap.
    virtual void MoveMemory(void* destination, const void* source, std::size_t byteCount) = 0;
    // Releases an item list; a null one is ignored.
    virtual void CoTaskMemFree(Handle itemList) = 0;

    // ---- The toolkit.

    virtual Handle ModuleInstance() = 0;
    // The folder that holds the program's executable.
    virtual std::string ExecutableFolder() = 0;

    // The application's current printer. Each read throws SystemError when there is no
    // printer or the toolkit cannot answer.
    virtual std::string CurrentPrinterDeviceName() = 0;
    virtual std::string CurrentPrinterDriverName() = 0;
    virtual std::string CurrentPrinterPort() = 0;
    virtual std::int32_t CurrentPrinterOrientation() = 0;
    virtual std::int32_t CurrentPrinterDuplex() = 0;
    // Each setter throws SystemError when the printer does not take the value.
    virtual void SetCurrentPrinterCopies(std::int32_t copies) = 0;
    virtual void SetCurrentPrinterDuplex(std::int32_t duplex) = 0;
    virtual void SetCurrentPrinterOrientation(std::int32_t orientation) = 0;
    // The device names of the installed printers, in the order the system lists them.
    virtual std::vector<std::string> InstalledPrinterNames() = 0;
    // Makes the installed printer at `index` of InstalledPrinterNames() the current one.
    virtual void SetCurrentPrinter(std::size_t index) = 0;

    // A message box with a warning icon and an OK button; returns when it is closed.
    virtual void WarningMessageBox(const std::string& text, const std::string& caption) = 0;

    // Starts a command line as a new process without waiting for it. Returns its task
    // number, or std::nullopt when the program cannot be found or started.
    virtual std::optional<std::int64_t> StartProcess(const std::string& commandLine,
                                                     WindowStyle style) = 0;
};

} // namespace tessarine::dialogs
