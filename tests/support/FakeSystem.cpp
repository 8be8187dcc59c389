/*
 * Answers system calls from memory, so that code written against the system interface can run in a
 * test without a desktop or a printer. Each override first adds its name to the shared call list,
 * then logs any arguments it keeps, and only afterwards runs a script, touches the handle store or
 * throws, so the logs show what the caller passed even when the call fails or rewrites its record.
 * Answers come from three places: scripted functions and result fields set by the test, the handle
 * store for item lists, device contexts and memory blocks, and the list of fake printers. The
 * printer functions are the ones that consult the scripted failures.
 */
#include "tests/support/FakeSystem.h"

#include <algorithm>
#include <cstring>

namespace tessarine::test {

using dialogs::SystemError;

// Compares whole names, case included, so a misspelt name gives 0 just like a function that was
// never called.
std::size_t FakeSystem::Count(const std::string& name) const {
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), name));
}

Handle FakeSystem::ItemListFor(const std::string& path) {
    return handles_.ItemListFor(path);
}

// Returns quietly when nothing is scripted for the name. Only the printer functions ask, so an
// entry for, say, GetDC changes nothing.
void FakeSystem::FailIfScripted(const std::string& name) const {
    const auto found = failures.find(name);
    if (found != failures.end()) {
        throw SystemError(found->second);
    }
}

// Gives the printer functions the entry they read or write in place. The reference points into the
// printers vector, so it must not be kept across a change to that list. The scripted failure is
// checked first and therefore wins over the error for a missing printer.
FakePrinter& FakeSystem::Current(const std::string& name) {
    FailIfScripted(name);
    // This also catches an index left behind when a test shortens the list: with currentPrinter 1
    // and one printer remaining, 1 >= 1 throws.
    if (currentPrinter >= printers.size()) {
        throw SystemError("No printers are installed.");
    }
    return printers[currentPrinter];
}

std::int32_t FakeSystem::GetOpenFileName(OPENFILENAME& record) {
    Record("GetOpenFileName");
    // The copy is taken before the script runs, because the script may write its answer into the
    // same record.
    openFileCalls.push_back(record);
    return openFileDialog ? openFileDialog(record) : 0;
}

std::int32_t FakeSystem::GetSaveFileName(OPENFILENAME& record) {
    Record("GetSaveFileName");
    saveFileCalls.push_back(record);
    return saveFileDialog ? saveFileDialog(record) : 0;
}

std::int32_t FakeSystem::ChooseColor(CHOOSECOLOR& record) {
    Record("ChooseColor");
    // Copying the record copies only its pointer to the custom colours. The block itself is copied
    // separately below, so a later change to it does not reach the log.
    ColorCall call{record, std::nullopt};
    if (record.lpCustColors != nullptr) {
        call.customColors = *record.lpCustColors;
    }
    colorCalls.push_back(call);
    return colorDialog ? colorDialog(record) : 0;
}

std::int32_t FakeSystem::ChooseFont(CHOOSEFONT& record) {
    Record("ChooseFont");
    // As with the colours, the font behind the pointer needs its own copy, since the script may
    // overwrite it with the user's choice.
    FontCall call{record, std::nullopt};
    if (record.lpLogFont != nullptr) {
        call.font = *record.lpLogFont;
    }
    fontCalls.push_back(call);
    return fontDialog ? fontDialog(record) : 0;
}

std::int32_t FakeSystem::PrintDlg(PRINTDLG& record) {
    Record("PrintDlg");
    // Both blocks are read now, while they still hold what the caller put there; the script may
    // replace their contents through the same handles.
    printerCalls.push_back(
        {record, ReadDeviceMode(record.hDevMode), ReadDeviceNames(record.hDevNames)});
    return printerDialog ? printerDialog(record) : 0;
}

Handle FakeSystem::SHBrowseForFolder(BROWSEINFO& record) {
    Record("SHBrowseForFolder");
    browseCalls.push_back(record);
    return folderDialog ? folderDialog(record) : dialogs::NullHandle;
}

std::int32_t FakeSystem::SHGetPathFromIDList(Handle itemList, std::string& pathBuffer) {
    Record("SHGetPathFromIDList");
    // The buffer is logged with the contents and size it had on arrival, before the path is
    // written into it.
    pathFromItemListCalls.push_back({itemList, pathBuffer});
    const std::string* path = handles_.FindItemList(itemList);
    // Gives 1 only if the handle names a known item list and the path was written; an unknown
    // handle leaves the buffer as it was.
    return path != nullptr && dialogs::WriteIntoBuffer(pathBuffer, *path) ? 1 : 0;
}

Handle FakeSystem::ILCreateFromPath(const OptionalText& path) {
    Record("ILCreateFromPath");
    itemListFromPathCalls.push_back(path);
    return path ? ItemListFor(*path) : dialogs::NullHandle;
}

std::int32_t FakeSystem::ShellAbout(Handle hwndOwner, const std::string& appName,
                                    const std::string& otherText, Handle icon) {
    Record("ShellAbout");
    aboutCalls.push_back({hwndOwner, appName, otherText, icon});
    return shellAboutResult;
}

std::uint32_t FakeSystem::SHFormatDrive(Handle hwndOwner, std::int32_t drive, std::int32_t capacity,
                                        std::int32_t options) {
    Record("SHFormatDrive");
    formatCalls.push_back({hwndOwner, drive, capacity, options});
    return formatResult;
}

std::uint32_t FakeSystem::ExtractIconEx(const std::string& fileName, std::int32_t iconIndex,
                                        Handle& largeIcon, Handle& smallIcon, std::uint32_t count) {
    Record("ExtractIconEx");
    extractIconCalls.push_back({fileName, iconIndex, count});
    // With a scripted result of 0 the caller's two handles keep whatever they held before the
    // call.
    if (extractIconResult > 0) {
        largeIcon = extractedLargeIcon;
        smallIcon = extractedSmallIcon;
    }
    return extractIconResult;
}

std::int32_t FakeSystem::RestartDialog(Handle hwndOwner, const std::string& reason,
                                       std::uint32_t options) {
    Record("RestartDialog");
    restartCalls.push_back({hwndOwner, reason, options});
    return restartResult;
}

void FakeSystem::ShutDownDialog(Handle hwndOwner) {
    Record("ShutDownDialog");
    shutDownCalls.push_back(hwndOwner);
}

std::int32_t FakeSystem::RunFileDialog(Handle hwndOwner, Handle icon,
                                       const OptionalText& workingFolder, const std::string& title,
                                       const std::string& description, std::uint32_t options) {
    Record("RunFileDialog");
    runCalls.push_back({hwndOwner, icon, workingFolder, title, description, options});
    return runResult;
}

std::int32_t FakeSystem::PickIconDialog(Handle hwndOwner, std::string& pathBuffer,
                                        std::uint32_t bufferSize, std::int32_t& iconIndex) {
    Record("PickIconDialog");
    pickIconCalls.push_back({hwndOwner, pathBuffer, bufferSize, iconIndex});
    // The script sees only the path buffer and the index; the owner and the stated buffer size can
    // be checked in the log.
    return pickIconDialog ? pickIconDialog(pathBuffer, iconIndex) : 0;
}

std::int32_t FakeSystem::FindFiles(Handle startFolder, Handle savedSearch) {
    Record("FindFiles");
    findFilesCalls.push_back({startFolder, savedSearch});
    return findFilesResult;
}

std::int32_t FakeSystem::ObjectPropertiesDialog(Handle hwndOwner, std::uint32_t objectType,
                                                const std::string& objectName,
                                                const std::string& page) {
    Record("ObjectPropertiesDialog");
    objectPropertiesCalls.push_back({hwndOwner, objectType, objectName, page});
    return objectPropertiesResult;
}

Handle FakeSystem::GetDC(Handle window) {
    Record("GetDC");
    getDCCalls.push_back(window);
    return handles_.GetDC(window);
}

std::int32_t FakeSystem::ReleaseDC(Handle window, Handle deviceContext) {
    Record("ReleaseDC");
    releaseDCCalls.push_back({window, deviceContext});
    // The window is only logged; the store finds the context by its own handle, and a refused
    // release becomes 0.
    return handles_.ReleaseDC(deviceContext) ? 1 : 0;
}

std::int32_t FakeSystem::WinHelp(Handle hwndOwner, const std::string& helpFile,
                                 std::uint32_t command, std::int64_t data) {
    Record("WinHelp");
    winHelpCalls.push_back({hwndOwner, helpFile, command, data});
    return winHelpResult;
}

Handle FakeSystem::CopyIcon(Handle icon) {
    Record("CopyIcon");
    copyIconCalls.push_back(icon);
    // The copy differs from the original, so a test can tell which of the two was destroyed: by
    // default 0x3100 becomes 0x13100.
    return icon + copyIconOffset;
}

std::int32_t FakeSystem::DestroyIcon(Handle icon) {
    Record("DestroyIcon");
    destroyIconCalls.push_back(icon);
    return 1;
}

std::int32_t FakeSystem::GetDeviceCaps(Handle deviceContext, std::int32_t index) {
    Record("GetDeviceCaps");
    deviceCapsCalls.push_back({deviceContext, index});
    // Only the vertical resolution has an answer; any other index gives 0.
    return index == dialogs::LOGPIXELSY ? dotsPerInch : 0;
}

Handle FakeSystem::CreateFontIndirect(const LOGFONT& font) {
    Record("CreateFontIndirect");
    createFontCalls.push_back(font);
    return createdFont;
}

Handle FakeSystem::SelectObject(Handle deviceContext, Handle object) {
    Record("SelectObject");
    selectObjectCalls.push_back({deviceContext, object});
    return previouslySelectedObject;
}

std::int32_t FakeSystem::DeleteObject(Handle object) {
    Record("DeleteObject");
    deleteObjectCalls.push_back(object);
    return 1;
}

std::int32_t FakeSystem::GetTextFace(Handle deviceContext, std::int32_t count,
                                     std::string& buffer) {
    Record("GetTextFace");
    textFaceCalls.push_back({deviceContext, count, buffer.size()});
    // A scripted face wins, even an empty one. Otherwise the last font created counts, whether or
    // not it was ever selected, and with no font the face is empty.
    std::string face = textFace                  ? *textFace
                       : createFontCalls.empty() ? std::string()
                                                 : createFontCalls.back().FaceName();
    // Room for the face and its NUL within both the count and the buffer.
    const std::size_t room = std::min(static_cast<std::size_t>(std::max(count, 1)), buffer.size());
    // A count of zero or less was raised to 1 before the cast, where a negative number would have
    // become huge. So room is 0 only for an empty buffer, which cannot hold even the NUL.
    if (room == 0) {
        return 0;
    }
    // One place is kept for the NUL. With count 32, a buffer of 8 and the face "Helvetica", room
    // is 8, "Helveti" is written, the NUL goes to index 7 and 7 is returned.
    face.resize(std::min(face.size(), room - 1));
    std::copy(face.begin(), face.end(), buffer.begin());
    buffer[face.size()] = '\0';
    return static_cast<std::int32_t>(face.size());
}

Handle FakeSystem::GlobalAlloc(std::uint32_t options, std::size_t byteCount) {
    Record("GlobalAlloc");
    globalAllocCalls.push_back({options, byteCount});
    // A scripted failure is still logged but reserves nothing, so it does not add to the live
    // blocks.
    return globalAllocFails ? dialogs::NullHandle : handles_.GlobalAlloc(byteCount);
}

std::uint8_t* FakeSystem::GlobalLock(Handle block) {
    Record("GlobalLock");
    globalLockCalls.push_back(block);
    return handles_.GlobalLock(block);
}

std::int32_t FakeSystem::GlobalUnlock(Handle block) {
    Record("GlobalUnlock");
    globalUnlockCalls.push_back(block);
    return handles_.GlobalUnlock(block);
}

Handle FakeSystem::GlobalFree(Handle block) {
    Record("GlobalFree");
    globalFreeCalls.push_back(block);
    return handles_.GlobalFree(block);
}

void FakeSystem::MoveMemory(void* destination, const void* source, std::size_t byteCount) {
    Record("MoveMemory");
    moveMemoryCalls.push_back(byteCount);
    // memmove allows the two ranges to overlap. Both must really span byteCount bytes, as nothing
    // here checks them.
    std::memmove(destination, source, byteCount);
}

// The item list stays known, so that a test can still name it by its path afterwards.
void FakeSystem::CoTaskMemFree(Handle itemList) {
    Record("CoTaskMemFree");
    coTaskMemFreeCalls.push_back(itemList);
}

Handle FakeSystem::ModuleInstance() {
    Record("ModuleInstance");
    return moduleInstance;
}

std::string FakeSystem::ExecutableFolder() {
    Record("ExecutableFolder");
    return executableFolder;
}

std::string FakeSystem::CurrentPrinterDeviceName() {
    Record("CurrentPrinterDeviceName");
    // The name is passed again because it is the key under which a failure is scripted. The call
    // is already recorded by then, so a failing one still counts.
    return Current("CurrentPrinterDeviceName").deviceName;
}

std::string FakeSystem::CurrentPrinterDriverName() {
    Record("CurrentPrinterDriverName");
    return Current("CurrentPrinterDriverName").driverName;
}

std::string FakeSystem::CurrentPrinterPort() {
    Record("CurrentPrinterPort");
    return Current("CurrentPrinterPort").port;
}

std::int32_t FakeSystem::CurrentPrinterOrientation() {
    Record("CurrentPrinterOrientation");
    return Current("CurrentPrinterOrientation").orientation;
}

std::int32_t FakeSystem::CurrentPrinterDuplex() {
    Record("CurrentPrinterDuplex");
    return Current("CurrentPrinterDuplex").duplex;
}

void FakeSystem::SetCurrentPrinterCopies(std::int32_t copies) {
    Record("SetCurrentPrinterCopies");
    setCopiesCalls.push_back(copies);
    // The value was logged before this line, which may throw, so the log holds attempted settings
    // as well as those that took effect.
    Current("SetCurrentPrinterCopies").copies = copies;
}

void FakeSystem::SetCurrentPrinterDuplex(std::int32_t duplex) {
    Record("SetCurrentPrinterDuplex");
    setDuplexCalls.push_back(duplex);
    Current("SetCurrentPrinterDuplex").duplex = duplex;
}

void FakeSystem::SetCurrentPrinterOrientation(std::int32_t orientation) {
    Record("SetCurrentPrinterOrientation");
    setOrientationCalls.push_back(orientation);
    Current("SetCurrentPrinterOrientation").orientation = orientation;
}

// Does not go through Current, so having no printers gives an empty list here instead of an error.
std::vector<std::string> FakeSystem::InstalledPrinterNames() {
    Record("InstalledPrinterNames");
    FailIfScripted("InstalledPrinterNames");
    std::vector<std::string> names;
    for (const FakePrinter& printer : printers) {
        names.push_back(printer.deviceName);
    }
    return names;
}

void FakeSystem::SetCurrentPrinter(std::size_t index) {
    Record("SetCurrentPrinter");
    setCurrentPrinterCalls.push_back(index);
    FailIfScripted("SetCurrentPrinter");
    // An index past the end is logged but leaves the current printer alone: with two printers, 2
    // changes nothing.
    if (index < printers.size()) {
        currentPrinter = index;
    }
}

void FakeSystem::WarningMessageBox(const std::string& text, const std::string& caption) {
    Record("WarningMessageBox");
    messageBoxCalls.push_back({text, caption});
}

std::optional<std::int64_t> FakeSystem::StartProcess(const std::string& commandLine,
                                                     WindowStyle style) {
    Record("StartProcess");
    startProcessCalls.push_back({commandLine, style});
    return startProcessResult;
}

} // namespace tessarine::test
