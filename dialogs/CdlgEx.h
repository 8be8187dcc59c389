#pragma once

#include <cstdint>
#include <string>

#include "dialogs/DialogError.h"
#include "dialogs/Records.h"
#include "dialogs/SystemInterface.h"
#include "platform/ColorValue.h"

namespace tessarine::dialogs {

// One set of properties in front of the system's common dialogs (file open and save,
// colour, font, printer) and a set of shell dialogs (folder, icon, about, run, restart,
// shut-down, find files, format, help, object properties).
//
// A caller sets the properties a dialog needs, calls its Show operation (or sets
// `Action` to its number) and reads the results back from the same properties. Every
// property keeps its value between operations; an operation changes only the
// properties in which it returns results. Getters and setters share the property's
// name: `FileName()` reads, `FileName(value)` writes.
//
// Errors: a cancelled file, colour, font or printer dialog raises DialogError(5) only
// when CancelError is true; arguments that cannot be passed on raise DialogError with
// their own number before any dialog opens.
class CdlgEx {
public:
    explicit CdlgEx(SystemInterface& system);

    // Runs the operation the value names (1 ShowOpen ... 14 ShowShutDown); any other
    // value does nothing. Errors of the operation reach the caller.
    void Action(std::int32_t New_Action);

    void CancelError(bool vData);
    bool CancelError() const;

    Handle hOwner() const;
    void hOwner(Handle New_hOwner);
    std::int32_t flags() const;
    void flags(std::int32_t New_Flags);
    const std::string& DialogTitle() const;
    void DialogTitle(const std::string& sTitle);
    const std::string& DialogPrompt() const;
    void DialogPrompt(const std::string& New_Prompt);
    const std::string& AppName() const;
    void AppName(const std::string& New_AppName);

    void hIcon(Handle vData);
    Handle hIcon() const;

    bool Bold() const;
    void Bold(bool bBold);
    const std::string& FontName() const;
    void FontName(const std::string& sName);
    std::int32_t FontSize() const;
    void FontSize(std::int32_t lSize);
    bool Italic() const;
    void Italic(bool BItalic);
    bool StrikeThru() const;
    void StrikeThru(bool bStrikethru);
    bool Underline() const;
    void Underline(bool bUnderline);
    const std::string& DefaultExt() const;
    void DefaultExt(const std::string& sDefExt);
    const std::string& FileName() const;
    void FileName(const std::string& sFileName);
    const std::string& FileTitle() const;
    void FileTitle(const std::string& sTitle);
    const std::string& Filter() const;
    void Filter(const std::string& sFilter);
    std::int32_t FilterIndex() const;
    void FilterIndex(std::int32_t lIndex);
    const std::string& InitDir() const;
    void InitDir(const std::string& sDir);
    // 16 or 32. A stored value that is neither (only a new object's 0) becomes 32 on
    // the first read.
    std::int32_t IconSize();
    // A value other than 16 and 32 is stored as 32, and the 32 is written back into
    // the caller's variable.
    void IconSize(std::int32_t& nSize);
    // The same for a value that cannot be written back (a constant or a temporary).
    void IconSize(const std::int32_t& nSize);
    std::int32_t HelpCommand() const;
    void HelpCommand(std::int32_t lCommand);
    const std::string& HelpFile() const;
    void HelpFile(const std::string& sFile);
    std::int32_t HelpKey() const;
    void HelpKey(std::int32_t sKey);
    RGBValue RGBResult() const;
    void RGBResult(RGBValue lValue);

    void ShowShutDown();
    void ShowRestart();
    void ShowRun();
    std::int32_t ShowFormat(std::int32_t iDrive, std::int32_t iCapacity, std::int32_t iFormatType);
    void ShowIcon();
    // Always returns an empty text; the chosen folder goes to InitDir.
    std::string ShowFolder();
    void ShowObjectProp(const std::string& sObjectName, const std::string& sTab);
    void ShowAbout();
    void ShowOpen();
    void ShowSave();
    void ShowHelp();
    void ShowColor();
    void ShowFont();
    void ShowPrinter();
    void ShowFindFiles();

private:
    void PrepareFileRecord();
    void RunFileDialog(FileDialogKind kind);
    // Raises the cancel error when CancelError is true; returns otherwise.
    void CancelOrReturn() const;
    // The printer dialog's work once its records are ready; frees the two blocks.
    void RunPrinterDialog(PRINTDLG& record);

    SystemInterface& system_;

    bool cancelError_ = false;
    Handle hOwner_ = NullHandle;
    std::int32_t flags_ = 0;
    std::string dialogTitle_;
    std::string dialogPrompt_;
    std::string appName_;
    Handle hIcon_ = NullHandle;
    bool bold_ = false;
    std::string fontName_;
    std::int32_t fontSize_ = 0;
    bool italic_ = false;
    bool strikeThru_ = false;
    bool underline_ = false;
    std::string defaultExt_;
    std::string fileName_;
    std::string fileTitle_;
    std::string filter_;
    std::int32_t filterIndex_ = 0;
    std::string initDir_;
    std::int32_t iconSize_ = 0;
    std::int32_t helpCommand_ = 0;
    std::string helpFile_;
    std::int32_t helpKey_ = 0;
    RGBValue rgbResult_ = 0;

    // The open-file record, rewritten by PrepareFileRecord before every file dialog.
    OPENFILENAME FileRecord;
    // The return value of the system call that the last file, colour, font, printer or
    // help dialog made.
    std::int32_t CallResult = 0;
};

} // namespace tessarine::dialogs
