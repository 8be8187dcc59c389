// The dialog class's shell dialogs: shut-down, restart, run, format, icon, folder,
// object properties, about, help and find files.

#include "dialogs/CdlgEx.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace tessarine::dialogs {

namespace {

// The restart dialog's option bits are bits 0 to 2 of `flags`.
constexpr std::uint32_t RestartOptionBits = 0x7;

// The run dialog's option bits are bits 4 to 7 of `flags`, moved down to bits 0 to 3.
constexpr std::uint32_t RunOptionBits = 0xF0;
constexpr int RunOptionShift = 4;

// The folder dialog takes bit 0 and bits 12 to 14 of `flags`. Without any of bits 12
// to 14 it always gets bit 0 (only file-system folders) and nothing else.
constexpr std::uint32_t FolderOptionBits = 0x7001;
constexpr std::uint32_t FolderFirstExtendedBit = 0x1000;
constexpr std::uint32_t FolderOnlyFileSystem = 0x1;

// The object type of the properties operation is bits 8 to 11 of `flags`.
constexpr std::uint32_t ObjectTypeBits = 0xF00;
constexpr int ObjectTypeShift = 8;

// The paths of the folder and icon dialogs hold at most 260 bytes.
constexpr std::size_t PathBufferSize = 260;

// The control-panel pages that object types 3 to 9 open.
constexpr std::uint32_t FirstControlPanelType = 3;
constexpr std::array<const char*, 7> ControlPanelCommandLines = {
    "rundll32.exe shell32.dll,Control_RunDLL main.cpl,,0",
    "rundll32.exe shell32.dll,Control_RunDLL intl.cpl,,0",
    "rundll32.exe shell32.dll,Control_RunDLL mmsys.cpl,,0",
    "rundll32.exe shell32.dll,Control_RunDLL timedate.cpl,,0",
    "rundll32.exe shell32.dll,Control_RunDLL netcpl.cpl,,0",
    "rundll32.exe shell32.dll,Control_RunDLL desk.cpl,,0",
    "rundll32.exe shell32.dll,Control_RunDLL inetcpl.cpl,,0",
};

std::uint32_t Bits(std::int32_t flags) {
    return static_cast<std::uint32_t>(flags);
}

// Whether the path names a folder rather than a file: it ends in a separator. Both the
// backslash and the forward slash separate folders in the paths the dialogs take.
bool EndsInSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

} // namespace

void CdlgEx::ShowShutDown() {
    system_.ShutDownDialog(hOwner_);
}

void CdlgEx::ShowRestart() {
    system_.RestartDialog(hOwner_, dialogPrompt_, Bits(flags_) & RestartOptionBits);
}

void CdlgEx::ShowRun() {
    const std::uint32_t options = (Bits(flags_) & RunOptionBits) >> RunOptionShift;
    system_.RunFileDialog(hOwner_, hIcon_, std::nullopt, dialogTitle_, dialogPrompt_, options);
}

std::int32_t CdlgEx::ShowFormat(std::int32_t iDrive, std::int32_t iCapacity,
                                std::int32_t iFormatType) {
    return static_cast<std::int32_t>(
        system_.SHFormatDrive(hOwner_, iDrive, iCapacity, iFormatType));
}

void CdlgEx::ShowIcon() {
    if (EndsInSeparator(fileName_)) {
        return;
    }
    if (fileName_.size() > PathBufferSize) {
        throw DialogError(InvalidArgumentError);
    }

    // The dialog works in FileName itself, padded to the full path size; whatever
    // happens, the caller's name comes back afterwards.
    struct RestoreFileName {
        std::string& property;
        std::string remembered;
        ~RestoreFileName() { property = std::move(remembered); }
    } restore{fileName_, fileName_};
    fileName_.resize(PathBufferSize, '\0');

    std::int32_t iconIndex = 0;
    if (system_.PickIconDialog(NullHandle, fileName_, 0, iconIndex) == 0) {
        return;
    }

    Handle largeIcon = NullHandle;
    Handle smallIcon = NullHandle;
    if (system_.ExtractIconEx(TextUpToNul(fileName_), iconIndex, largeIcon, smallIcon, 1) > 0) {
        // The stored size decides; a new object's 0 takes the small icon.
        hIcon_ = system_.CopyIcon(iconSize_ == LargeIconSide ? largeIcon : smallIcon);
        if (largeIcon != NullHandle) {
            system_.DestroyIcon(largeIcon);
        }
        if (smallIcon != NullHandle) {
            system_.DestroyIcon(smallIcon);
        }
    }
}

std::string CdlgEx::ShowFolder() {
    BROWSEINFO record;
    record.hwndOwner = hOwner_;
    record.pidlRoot = system_.ILCreateFromPath(
        initDir_.empty() ? std::nullopt : std::optional<std::string>(initDir_));
    record.lpszTitle = dialogPrompt_.empty() ? std::nullopt : OptionalText(dialogPrompt_);
    const std::uint32_t options = Bits(flags_) & FolderOptionBits;
    record.ulFlags = options >= FolderFirstExtendedBit ? options : FolderOnlyFileSystem;

    const Handle chosen = system_.SHBrowseForFolder(record);

    std::string path(PathBufferSize, '\0');
    if (system_.SHGetPathFromIDList(chosen, path) != 0) {
        initDir_ = TextUpToNul(path);
    }
    system_.CoTaskMemFree(chosen);
    if (record.pidlRoot != NullHandle) {
        system_.CoTaskMemFree(record.pidlRoot);
    }
    return std::string();
}

void CdlgEx::ShowObjectProp(const std::string& sObjectName, const std::string& sTab) {
    const std::uint32_t type = (Bits(flags_) & ObjectTypeBits) >> ObjectTypeShift;
    if (type == SHOP_PRINTERNAME || type == SHOP_FILEPATH) {
        system_.ObjectPropertiesDialog(hOwner_, type, sObjectName, sTab);
        return;
    }
    if (type >= FirstControlPanelType &&
        type < FirstControlPanelType + ControlPanelCommandLines.size()) {
        const std::string commandLine = ControlPanelCommandLines[type - FirstControlPanelType];
        if (!system_.StartProcess(commandLine, WindowStyle::NormalFocus)) {
            throw DialogError(FileNotFoundError);
        }
        return;
    }
    // Every other type shows the properties of an empty file path.
    system_.ObjectPropertiesDialog(hOwner_, SHOP_FILEPATH, std::string(), sTab);
}

void CdlgEx::ShowAbout() {
    // The about box needs some application name; an empty one becomes a single NUL,
    // which the property keeps.
    if (appName_.empty()) {
        appName_ = std::string(1, '\0');
    }
    system_.ShellAbout(hOwner_, appName_, dialogPrompt_, hIcon_);
}

void CdlgEx::ShowHelp() {
    CallResult = system_.WinHelp(hOwner_, helpFile_, Bits(helpCommand_), helpKey_);
}

void CdlgEx::ShowFindFiles() {
    system_.FindFiles(NullHandle, NullHandle);
}

} // namespace tessarine::dialogs
