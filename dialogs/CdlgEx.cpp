// The dialog class's properties, the Action dispatch and the two file dialogs.

#include "dialogs/CdlgEx.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace tessarine::dialogs {

namespace {

// Both file dialogs work with buffers of 255 bytes for the path and for the title.
constexpr std::size_t FileBufferSize = 255;

// The hook and template options need code inside the dialog, which the class does not
// provide, so they never reach the system.
constexpr std::uint32_t FileDialogHookAndTemplateBits = FileDialogOption::EnableHook |
                                                        FileDialogOption::EnableTemplate |
                                                        FileDialogOption::EnableTemplateHandle;

// An empty text goes to the system as no text at all.
OptionalText TextOrNull(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

// The filter text "Text|*.txt" becomes the pair list "Text\0*.txt\0\0": each "|" ends
// one entry, and the final two NULs end the last entry and the list.
std::string FilterPairList(const std::string& filter) {
    std::string list = filter;
    std::replace(list.begin(), list.end(), '|', '\0');
    list.append(2, '\0');
    return list;
}

// Copies a buffer the dialog wrote into `property`, up to its first NUL. A buffer with
// no NUL in it (or none at all) leaves the property as it was.
void TakeBufferUpToNul(const OptionalText& buffer, std::string& property) {
    if (!buffer || buffer->find('\0') == std::string::npos) {
        return;
    }
    property = TextUpToNul(*buffer);
}

} // namespace

CdlgEx::CdlgEx(SystemInterface& system) : system_(system) {}

void CdlgEx::Action(std::int32_t New_Action) {
    switch (New_Action) {
    case 1:
        ShowOpen();
        break;
    case 2:
        ShowSave();
        break;
    case 3:
        ShowColor();
        break;
    case 4:
        ShowFont();
        break;
    case 5:
        ShowPrinter();
        break;
    case 6:
        ShowHelp();
        break;
    case 7:
        ShowAbout();
        break;
    case 8:
        ShowFolder();
        break;
    case 9:
        ShowFormat(0, 0, 0);
        break;
    case 10:
        ShowIcon();
        break;
    case 12:
        ShowRestart();
        break;
    case 13:
        ShowRun();
        break;
    case 14:
        ShowShutDown();
        break;
    default:
        // 11 and every number without an operation do nothing.
        break;
    }
}

void CdlgEx::CancelError(bool vData) {
    cancelError_ = vData;
}
bool CdlgEx::CancelError() const {
    return cancelError_;
}

Handle CdlgEx::hOwner() const {
    return hOwner_;
}
void CdlgEx::hOwner(Handle New_hOwner) {
    hOwner_ = New_hOwner;
}
std::int32_t CdlgEx::flags() const {
    return flags_;
}
void CdlgEx::flags(std::int32_t New_Flags) {
    flags_ = New_Flags;
}
const std::string& CdlgEx::DialogTitle() const {
    return dialogTitle_;
}
void CdlgEx::DialogTitle(const std::string& sTitle) {
    dialogTitle_ = sTitle;
}
const std::string& CdlgEx::DialogPrompt() const {
    return dialogPrompt_;
}
void CdlgEx::DialogPrompt(const std::string& New_Prompt) {
    dialogPrompt_ = New_Prompt;
}
const std::string& CdlgEx::AppName() const {
    return appName_;
}
void CdlgEx::AppName(const std::string& New_AppName) {
    appName_ = New_AppName;
}

void CdlgEx::hIcon(Handle vData) {
    hIcon_ = vData;
}
Handle CdlgEx::hIcon() const {
    return hIcon_;
}

bool CdlgEx::Bold() const {
    return bold_;
}
void CdlgEx::Bold(bool bBold) {
    bold_ = bBold;
}
const std::string& CdlgEx::FontName() const {
    return fontName_;
}
void CdlgEx::FontName(const std::string& sName) {
    fontName_ = sName;
}
std::int32_t CdlgEx::FontSize() const {
    return fontSize_;
}
void CdlgEx::FontSize(std::int32_t lSize) {
    fontSize_ = lSize;
}
bool CdlgEx::Italic() const {
    return italic_;
}
void CdlgEx::Italic(bool BItalic) {
    italic_ = BItalic;
}
bool CdlgEx::StrikeThru() const {
    return strikeThru_;
}
void CdlgEx::StrikeThru(bool bStrikethru) {
    strikeThru_ = bStrikethru;
}
bool CdlgEx::Underline() const {
    return underline_;
}
void CdlgEx::Underline(bool bUnderline) {
    underline_ = bUnderline;
}
const std::string& CdlgEx::DefaultExt() const {
    return defaultExt_;
}
void CdlgEx::DefaultExt(const std::string& sDefExt) {
    defaultExt_ = sDefExt;
}
const std::string& CdlgEx::FileName() const {
    return fileName_;
}
void CdlgEx::FileName(const std::string& sFileName) {
    fileName_ = sFileName;
}
const std::string& CdlgEx::FileTitle() const {
    return fileTitle_;
}
void CdlgEx::FileTitle(const std::string& sTitle) {
    fileTitle_ = sTitle;
}
const std::string& CdlgEx::Filter() const {
    return filter_;
}
void CdlgEx::Filter(const std::string& sFilter) {
    filter_ = sFilter;
}
std::int32_t CdlgEx::FilterIndex() const {
    return filterIndex_;
}
void CdlgEx::FilterIndex(std::int32_t lIndex) {
    filterIndex_ = lIndex;
}
const std::string& CdlgEx::InitDir() const {
    return initDir_;
}
void CdlgEx::InitDir(const std::string& sDir) {
    initDir_ = sDir;
}

std::int32_t CdlgEx::IconSize() {
    if (iconSize_ != SmallIconSide && iconSize_ != LargeIconSide) {
        iconSize_ = LargeIconSide;
    }
    return iconSize_;
}

void CdlgEx::IconSize(std::int32_t& nSize) {
    if (nSize != SmallIconSide && nSize != LargeIconSide) {
        nSize = LargeIconSide;
    }
    iconSize_ = nSize;
}

void CdlgEx::IconSize(const std::int32_t& nSize) {
    std::int32_t stored = nSize;
    IconSize(stored);
}

std::int32_t CdlgEx::HelpCommand() const {
    return helpCommand_;
}
void CdlgEx::HelpCommand(std::int32_t lCommand) {
    helpCommand_ = lCommand;
}
const std::string& CdlgEx::HelpFile() const {
    return helpFile_;
}
void CdlgEx::HelpFile(const std::string& sFile) {
    helpFile_ = sFile;
}
std::int32_t CdlgEx::HelpKey() const {
    return helpKey_;
}
void CdlgEx::HelpKey(std::int32_t sKey) {
    helpKey_ = sKey;
}
RGBValue CdlgEx::RGBResult() const {
    return rgbResult_;
}
void CdlgEx::RGBResult(RGBValue lValue) {
    rgbResult_ = lValue;
}

void CdlgEx::ShowOpen() {
    RunFileDialog(FileDialogKind::Open);
}

void CdlgEx::ShowSave() {
    RunFileDialog(FileDialogKind::Save);
}

void CdlgEx::RunFileDialog(FileDialogKind kind) {
    PrepareFileRecord();
    // Texts are already in the form the system takes, so the record goes as it is and
    // its buffers come back holding what the dialog wrote.
    CallResult = kind == FileDialogKind::Open ? system_.GetOpenFileName(FileRecord)
                                              : system_.GetSaveFileName(FileRecord);
    if (CallResult > 0) {
        TakeBufferUpToNul(FileRecord.lpstrFileTitle, fileTitle_);
        TakeBufferUpToNul(FileRecord.lpstrFile, fileName_);
        return;
    }
    CancelOrReturn();
}

void CdlgEx::CancelOrReturn() const {
    if (cancelError_) {
        // The cancel carries no number of its own, which the caller receives as the
        // generic invalid-argument error.
        throw DialogError(InvalidArgumentError);
    }
}

void CdlgEx::PrepareFileRecord() {
    // The file name is padded with NULs to the buffer's size; a longer one cannot be.
    if (fileName_.size() > FileBufferSize) {
        throw DialogError(InvalidArgumentError);
    }

    FileRecord = OPENFILENAME{};
    FileRecord.lStructSize = OPENFILENAME::RecordSize;
    FileRecord.hwndOwner = hOwner_;
    FileRecord.Flags = static_cast<std::uint32_t>(flags_) & ~FileDialogHookAndTemplateBits;
    FileRecord.lpstrDefExt = TextOrNull(defaultExt_);
    FileRecord.lpstrInitialDir =
        initDir_.empty() ? TextOrNull(system_.ExecutableFolder()) : TextOrNull(initDir_);

    std::string fileBuffer = fileName_;
    fileBuffer.resize(FileBufferSize, '\0');
    FileRecord.lpstrFile = std::move(fileBuffer);
    FileRecord.nMaxFile = FileBufferSize;

    FileRecord.lpstrFileTitle = std::string(FileBufferSize, '\0');
    FileRecord.nMaxFileTitle = FileBufferSize;

    FileRecord.lpstrFilter = FilterPairList(filter_);
    FileRecord.nFilterIndex = static_cast<std::uint32_t>(filterIndex_);
    FileRecord.lpstrTitle = TextOrNull(dialogTitle_);
    FileRecord.hInstance = system_.ModuleInstance();
}

} // namespace tessarine::dialogs
