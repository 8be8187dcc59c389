// The functions of the Qt system whose dialogs are not built yet. Each gives the answer
// of a dialog that the user cancelled, or of a call that did nothing.

#include "dialogs/qt/QtSystem.h"

namespace tessarine::dialogs {

std::int32_t QtSystem::ChooseColor(CHOOSECOLOR& /*record*/) {
    return 0;
}
std::int32_t QtSystem::ChooseFont(CHOOSEFONT& /*record*/) {
    return 0;
}
std::int32_t QtSystem::PrintDlg(PRINTDLG& /*record*/) {
    return 0;
}

Handle QtSystem::SHBrowseForFolder(BROWSEINFO& /*record*/) {
    return NullHandle;
}
std::int32_t QtSystem::SHGetPathFromIDList(Handle /*itemList*/, std::string& /*pathBuffer*/) {
    return 0;
}
Handle QtSystem::ILCreateFromPath(const OptionalText& /*path*/) {
    return NullHandle;
}
std::int32_t QtSystem::ShellAbout(Handle /*hwndOwner*/, const std::string& /*appName*/,
                                  const std::string& /*otherText*/, Handle /*icon*/) {
    return 0;
}
std::uint32_t QtSystem::SHFormatDrive(Handle /*hwndOwner*/, std::int32_t /*drive*/,
                                      std::int32_t /*capacity*/, std::int32_t /*options*/) {
    return 0;
}
std::uint32_t QtSystem::ExtractIconEx(const std::string& /*fileName*/, std::int32_t /*iconIndex*/,
                                      Handle& /*largeIcon*/, Handle& /*smallIcon*/,
                                      std::uint32_t /*count*/) {
    return 0;
}
std::int32_t QtSystem::RestartDialog(Handle /*hwndOwner*/, const std::string& /*reason*/,
                                     std::uint32_t /*options*/) {
    return 0;
}
void QtSystem::ShutDownDialog(Handle /*hwndOwner*/) {}
std::int32_t QtSystem::RunFileDialog(Handle /*hwndOwner*/, Handle /*icon*/,
                                     const OptionalText& /*workingFolder*/,
                                     const std::string& /*title*/,
                                     const std::string& /*description*/,
                                     std::uint32_t /*options*/) {
    return 0;
}
std::int32_t QtSystem::PickIconDialog(Handle /*hwndOwner*/, std::string& /*pathBuffer*/,
                                      std::uint32_t /*bufferSize*/, std::int32_t& /*iconIndex*/) {
    return 0;
}
std::int32_t QtSystem::FindFiles(Handle /*startFolder*/, Handle /*savedSearch*/) {
    return 0;
}
std::int32_t QtSystem::ObjectPropertiesDialog(Handle /*hwndOwner*/, std::uint32_t /*objectType*/,
                                              const std::string& /*objectName*/,
                                              const std::string& /*page*/) {
    return 0;
}

Handle QtSystem::GetDC(Handle /*window*/) {
    return NullHandle;
}
std::int32_t QtSystem::ReleaseDC(Handle /*window*/, Handle /*deviceContext*/) {
    return 0;
}
std::int32_t QtSystem::WinHelp(Handle /*hwndOwner*/, const std::string& /*helpFile*/,
                               std::uint32_t /*command*/, std::int64_t /*data*/) {
    return 0;
}
Handle QtSystem::CopyIcon(Handle /*icon*/) {
    return NullHandle;
}
std::int32_t QtSystem::DestroyIcon(Handle /*icon*/) {
    return 0;
}

std::int32_t QtSystem::GetDeviceCaps(Handle /*deviceContext*/, std::int32_t /*index*/) {
    return 0;
}
Handle QtSystem::CreateFontIndirect(const LOGFONT& /*font*/) {
    return NullHandle;
}
Handle QtSystem::SelectObject(Handle /*deviceContext*/, Handle /*object*/) {
    return NullHandle;
}
std::int32_t QtSystem::DeleteObject(Handle /*object*/) {
    return 0;
}
std::int32_t QtSystem::GetTextFace(Handle /*deviceContext*/, std::int32_t /*count*/,
                                   std::string& /*buffer*/) {
    return 0;
}

Handle QtSystem::GlobalAlloc(std::uint32_t /*options*/, std::size_t /*byteCount*/) {
    return NullHandle;
}
std::uint8_t* QtSystem::GlobalLock(Handle /*block*/) {
    return nullptr;
}
std::int32_t QtSystem::GlobalUnlock(Handle /*block*/) {
    return 0;
}
Handle QtSystem::GlobalFree(Handle block) {
    return block;
}
void QtSystem::MoveMemory(void* /*destination*/, const void* /*source*/,
                          std::size_t /*byteCount*/) {}
void QtSystem::CoTaskMemFree(Handle /*itemList*/) {}

std::string QtSystem::CurrentPrinterDeviceName() {
    return {};
}
std::string QtSystem::CurrentPrinterDriverName() {
    return {};
}
std::string QtSystem::CurrentPrinterPort() {
    return {};
}
std::int32_t QtSystem::CurrentPrinterOrientation() {
    return 0;
}
std::int32_t QtSystem::CurrentPrinterDuplex() {
    return 0;
}
void QtSystem::SetCurrentPrinterCopies(std::int32_t /*copies*/) {}
void QtSystem::SetCurrentPrinterDuplex(std::int32_t /*duplex*/) {}
void QtSystem::SetCurrentPrinterOrientation(std::int32_t /*orientation*/) {}
std::vector<std::string> QtSystem::InstalledPrinterNames() {
    return {};
}
void QtSystem::SetCurrentPrinter(std::size_t /*index*/) {}

} // namespace tessarine::dialogs
