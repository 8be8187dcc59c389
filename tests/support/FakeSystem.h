#pragma once

// A recording fake of the whole system interface, for tests of the dialog class and of
// anything that drives it.
//
// Every call is appended to `calls` by name, in order, and to a log of its own with its
// arguments as they arrived (records are copied, together with what they point at:
// the custom colours, the logical font, the contents of the two printer blocks).
//
// What the "dialogs" answer is scripted: each common or shell dialog has a std::function
// that receives the record or buffers and may write into them, returning the call's
// result; left empty, the dialog behaves as if the user cancelled. The smaller
// functions have scripted result fields with harmless defaults. Global memory is real
// memory kept in the same handle store as the Qt system's, so blocks can be inspected and
// leaks counted. The printers
// are a list of fake printers with one current; a toolkit function named in `failures`
// throws SystemError with the description given there.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/HandleStore.h"
#include "dialogs/Records.h"
#include "dialogs/SystemInterface.h"

namespace tessarine::test {

using dialogs::BROWSEINFO;
using dialogs::CHOOSECOLOR;
using dialogs::CHOOSEFONT;
using dialogs::CustomColorBlock;
using dialogs::DeviceModeBlock;
using dialogs::DeviceNamesBlock;
using dialogs::Handle;
using dialogs::LOGFONT;
using dialogs::OPENFILENAME;
using dialogs::OptionalText;
using dialogs::PRINTDLG;
using dialogs::WindowStyle;

struct FakePrinter {
    std::string deviceName;
    std::string driverName;
    std::string port;
    std::int32_t orientation = dialogs::PrinterSetting::Portrait;
    std::int32_t duplex = dialogs::PrinterSetting::Simplex;
    std::int32_t copies = 1;
};

class FakeSystem : public dialogs::SystemInterface {
public:
    // ---- Call records.

    struct ColorCall {
        CHOOSECOLOR record;
        // The custom-colour block the record pointed at, as it was on entry.
        std::optional<CustomColorBlock> customColors;
    };
    struct FontCall {
        CHOOSEFONT record;
        // The logical font the record pointed at, as it was on entry.
        std::optional<LOGFONT> font;
    };
    struct PrinterCall {
        PRINTDLG record;
        // The contents of the two blocks on entry, when the handles named blocks.
        std::optional<DeviceModeBlock> deviceMode;
        std::optional<DeviceNamesBlock> deviceNames;
    };
    struct PathFromItemListCall {
        Handle itemList;
        std::string buffer;
    };
    struct AboutCall {
        Handle owner;
        std::string appName;
        std::string otherText;
        Handle icon;
    };
    struct FormatCall {
        Handle owner;
        std::int32_t drive;
        std::int32_t capacity;
        std::int32_t options;
    };
    struct ExtractIconCall {
        std::string fileName;
        std::int32_t iconIndex;
        std::uint32_t count;
    };
    struct RestartCall {
        Handle owner;
        std::string reason;
        std::uint32_t options;
    };
    struct RunCall {
        Handle owner;
        Handle icon;
        OptionalText workingFolder;
        std::string title;
        std::string description;
        std::uint32_t options;
    };
    struct PickIconCall {
        Handle owner;
        std::string pathBuffer;
        std::uint32_t bufferSize;
        std::int32_t iconIndex;
    };
    struct FindFilesCall {
        Handle startFolder;
        Handle savedSearch;
    };
    struct ObjectPropertiesCall {
        Handle owner;
        std::uint32_t objectType;
        std::string objectName;
        std::string page;
    };
    struct ReleaseDCCall {
        Handle window;
        Handle deviceContext;
    };
    struct WinHelpCall {
        Handle owner;
        std::string helpFile;
        std::uint32_t command;
        std::int64_t data;
    };
    struct DeviceCapsCall {
        Handle deviceContext;
        std::int32_t index;
    };
    struct SelectObjectCall {
        Handle deviceContext;
        Handle object;
    };
    struct TextFaceCall {
        Handle deviceContext;
        std::int32_t count;
        std::size_t bufferSize;
    };
    struct GlobalAllocCall {
        std::uint32_t options;
        std::size_t byteCount;
    };
    struct MessageBoxCall {
        std::string text;
        std::string caption;
    };
    struct StartProcessCall {
        std::string commandLine;
        WindowStyle style;
    };

    // Every call by name, in order.
    std::vector<std::string> calls;

    std::vector<OPENFILENAME> openFileCalls;
    std::vector<OPENFILENAME> saveFileCalls;
    std::vector<ColorCall> colorCalls;
    std::vector<FontCall> fontCalls;
    std::vector<PrinterCall> printerCalls;
    std::vector<BROWSEINFO> browseCalls;
    std::vector<PathFromItemListCall> pathFromItemListCalls;
    std::vector<OptionalText> itemListFromPathCalls;
    std::vector<AboutCall> aboutCalls;
    std::vector<FormatCall> formatCalls;
    std::vector<ExtractIconCall> extractIconCalls;
    std::vector<RestartCall> restartCalls;
    std::vector<Handle> shutDownCalls;
    std::vector<RunCall> runCalls;
    std::vector<PickIconCall> pickIconCalls;
    std::vector<FindFilesCall> findFilesCalls;
    std::vector<ObjectPropertiesCall> objectPropertiesCalls;
    std::vector<Handle> getDCCalls;
    std::vector<ReleaseDCCall> releaseDCCalls;
    std::vector<WinHelpCall> winHelpCalls;
    std::vector<Handle> copyIconCalls;
    std::vector<Handle> destroyIconCalls;
    std::vector<DeviceCapsCall> deviceCapsCalls;
    std::vector<LOGFONT> createFontCalls;
    std::vector<SelectObjectCall> selectObjectCalls;
    std::vector<Handle> deleteObjectCalls;
    std::vector<TextFaceCall> textFaceCalls;
    std::vector<GlobalAllocCall> globalAllocCalls;
    std::vector<Handle> globalLockCalls;
    std::vector<Handle> globalUnlockCalls;
    std::vector<Handle> globalFreeCalls;
    std::vector<std::size_t> moveMemoryCalls;
    std::vector<Handle> coTaskMemFreeCalls;
    std::vector<std::size_t> setCurrentPrinterCalls;
    std::vector<std::int32_t> setCopiesCalls;
    std::vector<std::int32_t> setDuplexCalls;
    std::vector<std::int32_t> setOrientationCalls;
    std::vector<MessageBoxCall> messageBoxCalls;
    std::vector<StartProcessCall> startProcessCalls;

    // How often a function was called.
    std::size_t Count(const std::string& name) const;

    // ---- Scripted dialogs: empty means the user cancels (result 0, nothing written).

    std::function<std::int32_t(OPENFILENAME&)> openFileDialog;
    std::function<std::int32_t(OPENFILENAME&)> saveFileDialog;
    std::function<std::int32_t(CHOOSECOLOR&)> colorDialog;
    std::function<std::int32_t(CHOOSEFONT&)> fontDialog;
    // The device-mode block can be read and replaced with ReadDeviceMode/WriteBlock.
    std::function<std::int32_t(PRINTDLG&)> printerDialog;
    // Returns the chosen folder's item list (see ItemListFor), 0 for a cancel.
    std::function<Handle(BROWSEINFO&)> folderDialog;
    std::function<std::int32_t(std::string& pathBuffer, std::int32_t& iconIndex)> pickIconDialog;

    // ---- Scripted results of the smaller functions.

    std::int32_t shellAboutResult = 1;
    std::uint32_t formatResult = 0;
    std::int32_t restartResult = 1;
    std::int32_t runResult = 1;
    std::int32_t findFilesResult = 1;
    std::int32_t objectPropertiesResult = 1;
    std::int32_t winHelpResult = 1;
    // ExtractIconEx hands out these two icons and returns the count.
    std::uint32_t extractIconResult = 1;
    Handle extractedLargeIcon = 0x3100;
    Handle extractedSmallIcon = 0x3200;
    // CopyIcon returns the icon plus this offset.
    Handle copyIconOffset = 0x10000;
    std::int32_t dotsPerInch = 96;
    // CreateFontIndirect returns this handle (0: no font).
    Handle createdFont = 0x7000;
    Handle previouslySelectedObject = 0x7100;
    // GetTextFace writes this face name; when unset, that of the last created font.
    std::optional<std::string> textFace;
    // GlobalAlloc returns 0 while this is true.
    bool globalAllocFails = false;
    Handle moduleInstance = 0x400000;
    std::string executableFolder = "/opt/tessarine/bin";
    // StartProcess returns this, std::nullopt meaning the program cannot be found.
    std::optional<std::int64_t> startProcessResult = 4242;

    // ---- Printers.

    std::vector<FakePrinter> printers;
    std::size_t currentPrinter = 0;
    // Toolkit function name -> the description of the SystemError it throws.
    std::map<std::string, std::string> failures;

    // ---- Item lists and global memory.

    // The item list ILCreateFromPath would make of `path`, made now if need be.
    Handle ItemListFor(const std::string& path);
    // The blocks not yet freed.
    std::size_t LiveBlockCount() const { return handles_.LiveBlockCount(); }
    std::optional<DeviceModeBlock> ReadDeviceMode(Handle block) const {
        return handles_.ReadBlock<DeviceModeBlock>(block);
    }
    std::optional<DeviceNamesBlock> ReadDeviceNames(Handle block) const {
        return handles_.ReadBlock<DeviceNamesBlock>(block);
    }
    // Overwrites the start of a block with a record (a block too small for it is left).
    template <typename Block> void WriteBlock(Handle block, const Block& contents) {
        handles_.WriteBlock(block, contents);
    }

    // ---- The interface.

    std::int32_t GetOpenFileName(OPENFILENAME& record) override;
    std::int32_t GetSaveFileName(OPENFILENAME& record) override;
    std::int32_t ChooseColor(CHOOSECOLOR& record) override;
    std::int32_t ChooseFont(CHOOSEFONT& record) override;
    std::int32_t PrintDlg(PRINTDLG& record) override;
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
    Handle GetDC(Handle window) override;
    std::int32_t ReleaseDC(Handle window, Handle deviceContext) override;
    std::int32_t WinHelp(Handle hwndOwner, const std::string& helpFile, std::uint32_t command,
                         std::int64_t data) override;
    Handle CopyIcon(Handle icon) override;
    std::int32_t DestroyIcon(Handle icon) override;
    std::int32_t GetDeviceCaps(Handle deviceContext, std::int32_t index) override;
    Handle CreateFontIndirect(const LOGFONT& font) override;
    Handle SelectObject(Handle deviceContext, Handle object) override;
    std::int32_t DeleteObject(Handle object) override;
    std::int32_t GetTextFace(Handle deviceContext, std::int32_t count,
                             std::string& buffer) override;
    Handle GlobalAlloc(std::uint32_t options, std::size_t byteCount) override;
    std::uint8_t* GlobalLock(Handle block) override;
    std::int32_t GlobalUnlock(Handle block) override;
    Handle GlobalFree(Handle block) override;
    void MoveMemory(void* destination, const void* source, std::size_t byteCount) override;
    void CoTaskMemFree(Handle itemList) override;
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
    std::optional<std::int64_t> StartProcess(const std::string& commandLine,
                                             WindowStyle style) override;

private:
    void Record(const std::string& name) { calls.push_back(name); }
    // Throws the scripted SystemError of `name`, if any.
    void FailIfScripted(const std::string& name) const;
    FakePrinter& Current(const std::string& name);

    // Memory blocks, device contexts and item lists; the first handle is 0x5000.
    static constexpr Handle FirstHandle = 0x5000;
    dialogs::HandleStore handles_{FirstHandle - 1};
};

} // namespace tessarine::test
