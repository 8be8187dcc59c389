#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "dialogs/SystemInterface.h"

namespace tessarine::dialogs {

// The system interface over real Qt dialogs and toolkit functions. Every dialog it
// shows is modal and runs its own event loop until the user closes it.
//
// Window handles: a widget that a caller wants to pass as an owner window is first
// registered, which gives it a handle; the dialogs look the handle up and use the widget
// as their parent. Handle 0, an unknown handle and a handle whose widget is gone all mean
// "no owner".
class QtSystem : public SystemInterface {
public:
    // The fixed module instance: any non-zero value serves, since nothing on this
    // platform loads resources through it. This is the customary load address of a
    // program image.
    static constexpr Handle ModuleInstanceHandle = 0x400000;

    QtSystem();
    ~QtSystem() override;

    QtSystem(const QtSystem&) = delete;
    QtSystem& operator=(const QtSystem&) = delete;

    // ---- The window handle table.

    // The handle of window, registering it on first use; 0 for nullptr.
    Handle RegisterWindow(QWidget* window);
    // The widget a handle names, or nullptr.
    QWidget* WindowFromHandle(Handle window) const;

    // ---- Common dialogs.

    std::int32_t GetOpenFileName(OPENFILENAME& record) override;
    std::int32_t GetSaveFileName(OPENFILENAME& record) override;
    std::int32_t ChooseColor(CHOOSECOLOR& record) override;
    std::int32_t ChooseFont(CHOOSEFONT& record) override;
    std::int32_t PrintDlg(PRINTDLG& record) override;

    // ---- Shell dialogs.

    Handle SHBrowseForFolder(BROWSEINFO& record) override;
    std::int32_t SHGetPathFromIDList(Handle itemList, std::string& pathBuffer) override;
    Handle ILCreateFromPath(const OptionalText& path) override;
    std::int32_t ShellAbout(Handle hwndOwner, const std::string& appName,
                            const std::string& otherText, Handle icon) override;
    std::uint32_t SHFormatDrive(Handle hwndOwner, std::int32_t drive, std::int32_t capacity,
                                std::int32_t options) override;
    std::uint32_t ExtractIconEx(const std::string& fileName, std::int32_t iconIndex,
                                Handle& largeIcon, Handle& smallIcon, std::uint32_t count) override;
    std::int32_t RestartDialog(Handle hwndOwner, const std::string& reason,
                               std::uint32_t options) override;
    void ShutDownDialog(Handle hwndOwner) override;
    std::int32_t RunFileDialog(Handle hwndOwner, Handle icon, const OptionalText& workingFolder,
                               const std::string& title, const std::string& description,
                               std::uint32_t options) override;
    std::int32_t PickIconDialog(Handle hwndOwner, std::string& pathBuffer, std::uint32_t bufferSize,
                                std::int32_t& iconIndex) override;
    std::int32_t FindFiles(Handle startFolder, Handle savedSearch) override;
    std::int32_t ObjectPropertiesDialog(Handle hwndOwner, std::uint32_t objectType,
                                        const std::string& objectName,
                                        const std::string& page) override;

    // ---- Windows, help and icons.

    Handle GetDC(Handle window) override;
    std::int32_t ReleaseDC(Handle window, Handle deviceContext) override;
    std::int32_t WinHelp(Handle hwndOwner, const std::string& helpFile, std::uint32_t command,
                         std::int64_t data) override;
    Handle CopyIcon(Handle icon) override;
    std::int32_t DestroyIcon(Handle icon) override;

    // ---- Drawing.

    std::int32_t GetDeviceCaps(Handle deviceContext, std::int32_t index) override;
    Handle CreateFontIndirect(const LOGFONT& font) override;
    Handle SelectObject(Handle deviceContext, Handle object) override;
    std::int32_t DeleteObject(Handle object) override;
    std::int32_t GetTextFace(Handle deviceContext, std::int32_t count,
                             std::string& buffer) override;

    // ---- Global memory.

    Handle GlobalAlloc(std::uint32_t options, std::size_t byteCount) override;
    std::uint8_t* GlobalLock(Handle block) override;
    std::int32_t GlobalUnlock(Handle block) override;
    Handle GlobalFree(Handle block) override;
    void MoveMemory(void* destination, const void* source, std::size_t byteCount) override;
    void CoTaskMemFree(Handle itemList) override;

    // ---- The toolkit.

    Handle ModuleInstance() override;
    std::string ExecutableFolder() override;

    std::string CurrentPrinterDeviceName() override;
    std::string CurrentPrinterDriverName() override;
    std::string CurrentPrinterPort() override;
    std::int32_t CurrentPrinterOrientation() override;
    std::int32_t CurrentPrinterDuplex() override;
    void SetCurrentPrinterCopies(std::int32_t copies) override;
    void SetCurrentPrinterDuplex(std::int32_t duplex) override;
    void SetCurrentPrinterOrientation(std::int32_t orientation) override;
    std::vector<std::string> InstalledPrinterNames() override;
    void SetCurrentPrinter(std::size_t index) override;

    void WarningMessageBox(const std::string& text, const std::string& caption) override;

    // Splits the command line the way a shell would split words and quotes, but runs no
    // shell: the first word is the program, the rest its arguments, so no part of the
    // text can chain or redirect commands. Returns the process id.
    std::optional<std::int64_t> StartProcess(const std::string& commandLine,
                                             WindowStyle style) override;

private:
    std::map<Handle, QPointer<QWidget>> windows_;
    Handle lastWindowHandle_ = NullHandle;

    // The objects behind the handles of the memory, drawing, font, folder and icon
    // functions, and the current printer. Made on first use; shared, so that this header
    // needs only the name of the type.
    struct ObjectsAndPrinter;
    std::shared_ptr<ObjectsAndPrinter> objects_;
    ObjectsAndPrinter& Objects();
};

// The one Qt system of the program, created on first use. It must be first used after
// the QApplication exists, and lives until the program ends.
QtSystem& DefaultSystem();

} // namespace tessarine::dialogs
