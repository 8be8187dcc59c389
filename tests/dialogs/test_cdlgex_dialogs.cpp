// The dialog class's colour, font, printer and shell dialogs, against the fake.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "dialogs/CdlgEx.h"
#include "tests/support/FakeSystem.h"

namespace {

using tessarine::dialogs::BROWSEINFO;
using tessarine::dialogs::CdlgEx;
using tessarine::dialogs::CHOOSECOLOR;
using tessarine::dialogs::CHOOSEFONT;
using tessarine::dialogs::DeviceModeBlock;
using tessarine::dialogs::DeviceNamesBlock;
using tessarine::dialogs::DialogError;
using tessarine::dialogs::LOGFONT;
using tessarine::dialogs::PRINTDLG;
using tessarine::dialogs::WindowStyle;
using tessarine::test::FakePrinter;
using tessarine::test::FakeSystem;

using namespace std::string_literals;

// The error number the call raises, or -1 when it raises none.
int ErrorOf(const std::function<void()>& call) {
    // A DialogError is turned into its number, while an exception of an unrelated type leaves the
    // helper, and GoogleTest reports it as a failure of the test.
    try {
        call();
    } catch (const DialogError& error) {
        return error.Number();
    }
    return -1;
}

// GoogleTest builds a new fixture for each test, so recorded calls and properties do not carry
// over. The fake must stay declared before the dialog: members are initialised in declaration
// order, and the dialog is constructed from the fake.
struct DialogsTest : ::testing::Test {
    FakeSystem fake;
    CdlgEx dialog{fake};
};

// ---- Flag masks of the small shell dialogs.

TEST_F(DialogsTest, FolderDialogOptionBits) {
    // The rows fit a mask of 0x7001 with 1 put in when nothing is left. 0x0FFE has no bit in the
    // mask and becomes 0x1, whereas 0x1000 survives by itself and gets no extra 0x1.
    const std::pair<std::int32_t, std::uint32_t> table[] = {
        {0, 0x1}, {0x1, 0x1}, {0x1000, 0x1000}, {0x1001, 0x1001}, {0x0FFE, 0x1}, {-1, 0x7001}};
    // One dialog serves the whole table, so each row has to set the flags before showing it and
    // read back the newest recorded call.
    for (const auto& [flags, expected] : table) {
        dialog.flags(flags);
        dialog.ShowFolder();
        EXPECT_EQ(fake.browseCalls.back().ulFlags, expected) << std::hex << flags;
    }
}

TEST_F(DialogsTest, RunAndRestartDialogOptionBits) {
    // Both dialogs draw on the same flags value: run takes bits 4 to 7 shifted down by four,
    // restart takes bits 0 to 2 as they are. So 0xF0 gives run 0xF and restart 0, and 0x0F gives
    // run 0 and restart 0x7. The -1 row shows that higher bits reach neither.
    struct Case {
        std::int32_t flags;
        std::uint32_t run;
        std::uint32_t restart;
    };
    for (const Case& c : {Case{0x10, 0x1, 0x0}, Case{0xF0, 0xF, 0x0}, Case{0x0F, 0x0, 0x7},
                          Case{0x5, 0x0, 0x5}, Case{-1, 0xF, 0x7}}) {
        dialog.flags(c.flags);
        dialog.ShowRun();
        dialog.ShowRestart();
        EXPECT_EQ(fake.runCalls.back().options, c.run) << std::hex << c.flags;
        EXPECT_EQ(fake.restartCalls.back().options, c.restart) << std::hex << c.flags;
    }
}

TEST_F(DialogsTest, SmallShellDialogsPassThePropertiesInOrder) {
    dialog.hOwner(0x11);
    dialog.hIcon(0x22);
    dialog.DialogTitle("Run it");
    dialog.DialogPrompt("Type a command");
    dialog.AppName("Tessarine");
    dialog.HelpFile("tessarine.hlp");
    dialog.HelpCommand(1);
    dialog.HelpKey(77);
    // The fake returns an unsigned 32-bit value, and the dialog is expected to hand it on as
    // signed: 0xFFFFFFFE read as two's complement is the -2 checked below.
    fake.formatResult = 0xFFFFFFFE;

    dialog.ShowRun();
    dialog.ShowRestart();
    dialog.ShowShutDown();
    dialog.ShowAbout();
    dialog.ShowFindFiles();
    dialog.ShowHelp();
    EXPECT_EQ(dialog.ShowFormat(2, 0, 1), -2);

    // The whole list is compared, so an additional recorded call fails the test just as a changed
    // order does.
    EXPECT_EQ(fake.calls,
              (std::vector<std::string>{"RunFileDialog", "RestartDialog", "ShutDownDialog",
                                        "ShellAbout", "FindFiles", "WinHelp", "SHFormatDrive"}));
    const auto& run = fake.runCalls[0];
    EXPECT_EQ(run.owner, 0x11);
    EXPECT_EQ(run.icon, 0x22);
    EXPECT_FALSE(run.workingFolder);
    EXPECT_EQ(run.title, "Run it");
    EXPECT_EQ(run.description, "Type a command");
    // DialogPrompt has three uses here: the description of the run dialog, the reason of the
    // restart dialog and the second text of the about box.
    EXPECT_EQ(fake.restartCalls[0].reason, "Type a command");
    EXPECT_EQ(fake.shutDownCalls[0], 0x11);
    EXPECT_EQ(fake.aboutCalls[0].appName, "Tessarine");
    EXPECT_EQ(fake.aboutCalls[0].otherText, "Type a command");
    EXPECT_EQ(fake.aboutCalls[0].icon, 0x22);
    EXPECT_EQ(fake.findFilesCalls[0].startFolder, 0);
    EXPECT_EQ(fake.findFilesCalls[0].savedSearch, 0);
    EXPECT_EQ(fake.winHelpCalls[0].helpFile, "tessarine.hlp");
    EXPECT_EQ(fake.winHelpCalls[0].command, 1u);
    EXPECT_EQ(fake.winHelpCalls[0].data, 77);
    EXPECT_EQ(fake.formatCalls[0].drive, 2);
    EXPECT_EQ(fake.formatCalls[0].options, 1);
    // A name that is not empty comes through ShowAbout unchanged, in contrast to the empty name in
    // the next test.
    EXPECT_EQ(dialog.AppName(), "Tessarine");
}

TEST_F(DialogsTest, AboutBoxLeavesOneNulInAnEmptyAppName) {
    dialog.ShowAbout();
    // The s suffix matters: "\0"s is a string of length 1, while a plain "\0" literal would be
    // read up to its NUL and compare as empty.
    EXPECT_EQ(fake.aboutCalls.at(0).appName, "\0"s);
    EXPECT_EQ(dialog.AppName(), "\0"s);
    EXPECT_EQ(dialog.AppName().size(), 1u);
}

// ---- Folder.

TEST_F(DialogsTest, FolderDialogStartsAtInitDirAndWritesTheChoiceBack) {
    dialog.InitDir("/home/user");
    dialog.DialogPrompt("Where to?");
    const auto chosen = fake.ItemListFor("/home/user/pics");
    // The hook plays the user's choice. Without such a hook the fake behaves as if the dialog had
    // been cancelled, which the cancel tests rely on.
    fake.folderDialog = [chosen](BROWSEINFO&) { return chosen; };

    // The return value stays empty even when a folder was chosen; the choice reaches the caller
    // through InitDir.
    EXPECT_EQ(dialog.ShowFolder(), "");
    ASSERT_EQ(fake.browseCalls.size(), 1u);
    EXPECT_EQ(fake.itemListFromPathCalls.at(0), "/home/user");
    // Asking for the same path again yields the handle already given out for it, so the root can
    // be compared by handle.
    EXPECT_EQ(fake.browseCalls[0].pidlRoot, fake.ItemListFor("/home/user"));
    EXPECT_EQ(fake.browseCalls[0].lpszTitle, "Where to?");
    EXPECT_FALSE(fake.browseCalls[0].pszDisplayName);
    // The path is fetched into a buffer of 260 NULs. InitDir must come back without that padding,
    // as the next check shows.
    EXPECT_EQ(fake.pathFromItemListCalls.at(0).buffer, std::string(260, '\0'));
    EXPECT_EQ(dialog.InitDir(), "/home/user/pics");
    // The item list returned by the folder dialog belongs to the caller, who has to give it back
    // once the path has been read.
    EXPECT_EQ(fake.coTaskMemFreeCalls.at(0), chosen);
}

TEST_F(DialogsTest, FolderDialogCancelledChangesNothingAndRaisesNothing) {
    // CancelError is switched on to show that the folder dialog ignores it, unlike the colour,
    // font and printer dialogs below, which raise 5.
    dialog.CancelError(true);
    EXPECT_EQ(ErrorOf([&] { dialog.ShowFolder(); }), -1);
    // With an empty InitDir the lookup receives no path at all, which is different from receiving
    // an empty string.
    EXPECT_EQ(fake.itemListFromPathCalls.at(0), std::nullopt);
    EXPECT_EQ(dialog.InitDir(), "");
    // The null item list is still handed back.
    EXPECT_EQ(fake.pathFromItemListCalls.at(0).itemList, 0);
    EXPECT_EQ(fake.coTaskMemFreeCalls.at(0), 0);
}

// ---- Icon.

TEST_F(DialogsTest, IconDialogSkipsAFolderName) {
    // A name ending in either kind of slash counts as a folder. ShowIcon then returns before it
    // makes a system call, and the name is left as it was.
    for (const char* name : {"C:\\icons\\", "/usr/share/icons/"}) {
        dialog.FileName(name);
        dialog.ShowIcon();
        EXPECT_EQ(dialog.FileName(), name);
    }
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(DialogsTest, IconDialogRefusesANameLongerThanItsBuffer) {
    // The path buffer holds 260 characters, so 261 is the first length refused. The check comes
    // ahead of any system call and leaves FileName alone; the cancel test below uses exactly 260,
    // which is accepted.
    dialog.FileName(std::string(261, 'a'));
    EXPECT_EQ(ErrorOf([&] { dialog.ShowIcon(); }), 5);
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(dialog.FileName(), std::string(261, 'a'));
}

TEST_F(DialogsTest, IconDialogCopiesTheIconOfTheStoredSizeAndRestoresFileName) {
    struct Case {
        std::int32_t iconSize; // 0: never set
        tessarine::dialogs::Handle copied;
    };
    // Size 32 selects the extracted icon 0x3100. Size 16 selects 0x3200, and so does a size that
    // was never set.
    for (const Case& c : {Case{32, 0x3100}, Case{16, 0x3200}, Case{0, 0x3200}}) {
        // These locals hide the fixture's members. Each row needs a new dialog because the last
        // one tests an IconSize that was never set, and a new fake so that the call counts start
        // from zero.
        FakeSystem fake;
        CdlgEx dialog{fake};
        if (c.iconSize != 0) {
            dialog.IconSize(c.iconSize);
        }
        dialog.FileName("/usr/share/app.ico");
        fake.pickIconDialog = [](std::string& path, std::int32_t& index) {
            // The new path has 18 characters and its NUL makes 19, so 19 characters replace 19 and
            // the buffer keeps its length of 260.
            path.replace(0, 19, "/usr/share/new.dll"s + '\0');
            index = 3;
            return 1;
        };
        dialog.ShowIcon();

        ASSERT_EQ(fake.pickIconCalls.size(), 1u);
        EXPECT_EQ(fake.pickIconCalls[0].owner, 0);
        // 18 characters of name and 242 NULs make up the 260 of the buffer.
        EXPECT_EQ(fake.pickIconCalls[0].pathBuffer, "/usr/share/app.ico" + std::string(242, '\0'));
        EXPECT_EQ(fake.pickIconCalls[0].bufferSize, 0u);
        EXPECT_EQ(fake.pickIconCalls[0].iconIndex, 0);
        ASSERT_EQ(fake.extractIconCalls.size(), 1u);
        // The path is cut at the NUL the hook wrote; the rest of the buffer must not reach the
        // extraction.
        EXPECT_EQ(fake.extractIconCalls[0].fileName, "/usr/share/new.dll");
        EXPECT_EQ(fake.extractIconCalls[0].iconIndex, 3);
        EXPECT_EQ(fake.extractIconCalls[0].count, 1u);
        EXPECT_EQ(fake.copyIconCalls, std::vector<tessarine::dialogs::Handle>{c.copied});
        // hIcon receives the copy, not the extracted handle. That is what allows both extracted
        // icons to be destroyed afterwards without invalidating the property.
        EXPECT_EQ(dialog.hIcon(), c.copied + fake.copyIconOffset);
        EXPECT_EQ(fake.destroyIconCalls.size(), 2u);
        // The dialog wrote a different path into its buffer, yet the property still holds the name
        // it had before the call.
        EXPECT_EQ(dialog.FileName(), "/usr/share/app.ico");
    }
}

TEST_F(DialogsTest, IconDialogCancelledLeavesIconAndFileName) {
    dialog.hIcon(0x99);
    // 260 characters fill the buffer completely and are still accepted, so the dialog opens; the
    // cancel is what prevents the extraction.
    dialog.FileName(std::string(260, 'b'));
    dialog.ShowIcon();
    EXPECT_EQ(fake.Count("PickIconDialog"), 1u);
    EXPECT_EQ(fake.Count("ExtractIconEx"), 0u);
    EXPECT_EQ(dialog.hIcon(), 0x99);
    EXPECT_EQ(dialog.FileName(), std::string(260, 'b'));
}

// ---- Object properties.

TEST_F(DialogsTest, ObjectPropertiesByType) {
    struct Case {
        std::int32_t flags;
        std::string commandLine; // empty: the properties dialog
        std::uint32_t type;
        std::string name;
    };
    const std::string run = "rundll32.exe shell32.dll,Control_RunDLL ";
    // The type is chosen by bits 8 to 11 of the flags. 1 and 2 open the properties dialog with the
    // given name, and 3 to 9 start a control panel applet. The values 0, 0xA and 0xF fall back to
    // type 2 with an empty name. The 0x3FF row shows that the low byte has no influence: it
    // selects the same applet as 0x300.
    const Case table[] = {
        {0x100, "", 1, "Office"},
        {0x200, "", 2, "Office"},
        {0x300, run + "main.cpl,,0", 0, ""},
        {0x400, run + "intl.cpl,,0", 0, ""},
        {0x500, run + "mmsys.cpl,,0", 0, ""},
        {0x600, run + "timedate.cpl,,0", 0, ""},
        {0x700, run + "netcpl.cpl,,0", 0, ""},
        {0x800, run + "desk.cpl,,0", 0, ""},
        {0x900, run + "inetcpl.cpl,,0", 0, ""},
        {0x0, "", 2, ""},
        {0xA00, "", 2, ""},
        {0xF00, "", 2, ""},
        {0x3FF, run + "main.cpl,,0", 0, ""},
    };
    dialog.hOwner(0x44);
    for (const Case& c : table) {
        // The records are emptied for each row, so that index 0 is this row's call and the check
        // that the other route stayed unused means something.
        fake.startProcessCalls.clear();
        fake.objectPropertiesCalls.clear();
        dialog.flags(c.flags);
        dialog.ShowObjectProp("Office", "General");
        if (!c.commandLine.empty()) {
            ASSERT_EQ(fake.startProcessCalls.size(), 1u) << std::hex << c.flags;
            EXPECT_EQ(fake.startProcessCalls[0].commandLine, c.commandLine);
            EXPECT_EQ(fake.startProcessCalls[0].style, WindowStyle::NormalFocus);
            EXPECT_TRUE(fake.objectPropertiesCalls.empty());
        } else {
            ASSERT_EQ(fake.objectPropertiesCalls.size(), 1u) << std::hex << c.flags;
            EXPECT_EQ(fake.objectPropertiesCalls[0].owner, 0x44);
            EXPECT_EQ(fake.objectPropertiesCalls[0].objectType, c.type);
            EXPECT_EQ(fake.objectPropertiesCalls[0].objectName, c.name);
            EXPECT_EQ(fake.objectPropertiesCalls[0].page, "General");
            EXPECT_TRUE(fake.startProcessCalls.empty());
        }
    }
}

TEST_F(DialogsTest, ControlPanelThatCannotStartIsFileNotFound) {
    // An empty result stands for a process that did not start; the dialog turns it into error 53
    // instead of ignoring it.
    fake.startProcessResult = std::nullopt;
    dialog.flags(0x300);
    EXPECT_EQ(ErrorOf([&] { dialog.ShowObjectProp("", ""); }), 53);
}

// ---- Colour.

TEST_F(DialogsTest, ColorDialogOpensWithTheColourAndReturnsTheChoice) {
    dialog.hOwner(0x12);
    dialog.flags(-1);
    dialog.RGBResult(255);
    // The fake records the call before it runs this hook. That is why the checks below still see
    // colour 255 and the untouched custom colours, although the hook overwrites both.
    fake.colorDialog = [](CHOOSECOLOR& record) {
        record.rgbResult = 0x00FF00;
        record.lpCustColors->fill(0);
        return 1;
    };
    dialog.ShowColor();

    ASSERT_EQ(fake.colorCalls.size(), 1u);
    const auto& call = fake.colorCalls[0];
    EXPECT_EQ(call.record.lStructSize, 36u);
    EXPECT_EQ(call.record.hwndOwner, 0x12);
    EXPECT_EQ(call.record.hInstance, fake.moduleInstance);
    EXPECT_EQ(call.record.rgbResult, 255);
    // Flags of -1 arrive as 0xF, so just the low four bits pass to the colour dialog.
    EXPECT_EQ(call.record.Flags, 0xFu);
    EXPECT_EQ(call.record.lCustData, 0);
    EXPECT_EQ(call.record.lpfnHook, 0);
    EXPECT_FALSE(call.record.lpTemplateName);
    tessarine::dialogs::CustomColorBlock unset;
    unset.fill(255);
    EXPECT_EQ(call.customColors, unset);
    EXPECT_EQ(dialog.RGBResult(), 0x00FF00);

    // A fresh block every time: what the user set is not offered again.
    dialog.ShowColor();
    EXPECT_EQ(fake.colorCalls[1].customColors, unset);
}

// ---- Cancel of the colour, font and printer dialogs.

TEST_F(DialogsTest, CommonDialogCancelRaisesOnlyWhenAskedTo) {
    for (int action : {3, 4, 5}) {
        for (bool cancelError : {false, true}) {
            FakeSystem fake;
            // The printer dialog needs a current printer: with an empty list it would end in the
            // printer error message and never get as far as a cancel.
            fake.printers = {FakePrinter{"Office", "drv", "lp0"}};
            CdlgEx dialog{fake};
            dialog.CancelError(cancelError);
            dialog.RGBResult(255);
            dialog.FontName("Serif");
            dialog.FontSize(12);
            dialog.hOwner(0x10);
            // The fake has no dialog hooks here, so each of the three actions is cancelled. That
            // is error 5 with CancelError on and a quiet return with it off.
            EXPECT_EQ(ErrorOf([&] { dialog.Action(action); }), cancelError ? 5 : -1) << action;
            EXPECT_EQ(dialog.RGBResult(), 255);
            EXPECT_EQ(dialog.FontName(), "Serif");
            EXPECT_EQ(dialog.FontSize(), 12);
            // An accepted printer dialog replaces hOwner with the printer's device context, so a
            // cancel has to be shown to leave it alone.
            EXPECT_EQ(dialog.hOwner(), 0x10);
            // Memory blocks and device contexts must be given back on both ways out, including the
            // one that raises.
            EXPECT_EQ(fake.LiveBlockCount(), 0u);
            EXPECT_EQ(fake.releaseDCCalls.size(), fake.getDCCalls.size());
        }
    }
}

// ---- Font.

TEST_F(DialogsTest, FontDialogOfANewObjectStartsFromAnEmptyFont) {
    dialog.flags(-1);
    dialog.ShowFont();
    ASSERT_EQ(fake.fontCalls.size(), 1u);
    EXPECT_EQ(fake.fontCalls[0].font, LOGFONT{});
    const CHOOSEFONT& r = fake.fontCalls[0].record;
    EXPECT_EQ(r.lStructSize, 60u);
    // The value is 321 for flags of -1 here and for flags of 0 in the next test, so the flags
    // property does not reach the font dialog.
    EXPECT_EQ(r.Flags, 321u);
    EXPECT_EQ(r.nFontType, 0x2000);
    EXPECT_EQ(r.iPointSize, 0);
    EXPECT_EQ(r.hInstance, 0);
    EXPECT_EQ(r.nSizeMin, 0);
    EXPECT_EQ(r.nSizeMax, 0);
}

TEST_F(DialogsTest, FontDialogRecordFromTheProperties) {
    dialog.hOwner(0x21);
    dialog.flags(0);
    dialog.FontName("DejaVu Sans");
    dialog.FontSize(12);
    dialog.Bold(true);
    dialog.Italic(true);
    dialog.StrikeThru(true);
    dialog.RGBResult(0x0000FF);
    dialog.ShowFont();

    EXPECT_EQ(fake.deviceCapsCalls.at(0).index, 90);
    // Two device contexts are taken for the owner window: one to measure the screen resolution,
    // one to hand to the dialog.
    EXPECT_EQ(fake.getDCCalls, (std::vector<tessarine::dialogs::Handle>{0x21, 0x21}));
    const LOGFONT& font = *fake.fontCalls.at(0).font;
    // Points become pixels at 72 points to the inch: 12 points at 96 dpi are 12 * 96 / 72 = 16.
    EXPECT_EQ(font.lfHeight, 16);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(font.lfItalic, 1);
    EXPECT_EQ(font.lfUnderline, 0);
    EXPECT_EQ(font.lfStrikeOut, 1);
    EXPECT_EQ(font.FaceName(), "DejaVu Sans");
    const CHOOSEFONT& r = fake.fontCalls[0].record;
    EXPECT_EQ(r.Flags, 321u);
    // The record counts in tenths of a point, so 12 points are stored as 120.
    EXPECT_EQ(r.iPointSize, 120);
    EXPECT_EQ(r.rgbColors, 0x0000FF);
    EXPECT_EQ(r.hwndOwner, 0x21);
    // The second device context, not the one that measured the screen.
    EXPECT_EQ(r.hDC, fake.deviceCapsCalls[0].deviceContext + 1);
}

TEST_F(DialogsTest, FontHeightRoundsHalvesToEven) {
    // 18 points are a quarter inch: 2.5 pixels at 10 dpi give 2, 10.5 at 42 give 10,
    // 7.5 at 30 give 8.
    const std::tuple<std::int32_t, std::int32_t, std::int32_t> table[] = {
        {9, 120, 15}, {18, 10, 2}, {18, 42, 10}, {18, 30, 8}, {10, 96, 13}};
    // The first and last rows are no halves: 9 points at 120 dpi are exactly 15, and 10 points at
    // 96 dpi are 13.33, which gives 13.
    for (const auto& [points, dpi, height] : table) {
        fake.dotsPerInch = dpi;
        dialog.FontSize(points);
        dialog.ShowFont();
        EXPECT_EQ(fake.fontCalls.back().font->lfHeight, height) << points << " at " << dpi;
    }
}

TEST_F(DialogsTest, FontDialogChoiceComesBackInTheProperties) {
    dialog.FontName("Serif");
    dialog.Bold(true);
    fake.fontDialog = [](CHOOSEFONT& record) {
        LOGFONT& font = *record.lpLogFont;
        // The old face has to be cleared first, because copy writes no NUL: "Mono" laid over
        // "Serif" would read as "Monof".
        font.lfFaceName = {};
        std::string("Mono").copy(font.lfFaceName.data(), 4);
        font.lfItalic = 1;
        font.lfUnderline = 1;
        font.lfStrikeOut = 0;
        // 105 tenths are 10.5 points; FontSize holds whole points and ends up as 10.
        record.iPointSize = 105;
        record.rgbColors = 0x123456;
        record.nFontType = 0x2000; // regular, not bold
        return 1;
    };
    // This differs from the face in the record on purpose: FontName has to come from the text face
    // read back from the device context, not from lfFaceName.
    fake.textFace = "Monospace Regular";
    dialog.ShowFont();

    EXPECT_TRUE(dialog.Italic());
    EXPECT_TRUE(dialog.Underline());
    EXPECT_FALSE(dialog.StrikeThru());
    EXPECT_EQ(dialog.FontSize(), 10);
    EXPECT_EQ(dialog.RGBResult(), 0x123456);
    EXPECT_FALSE(dialog.Bold());
    EXPECT_EQ(fake.createFontCalls.at(0).FaceName(), "Mono");
    // The count is one less than the buffer size, which leaves room for a NUL in the 80
    // characters.
    EXPECT_EQ(fake.textFaceCalls.at(0).count, 79);
    EXPECT_EQ(fake.textFaceCalls.at(0).bufferSize, 80u);
    EXPECT_EQ(dialog.FontName(), "Monospace Regular");
    // The order: the font goes into the dialog's device context before its face is read.
    EXPECT_EQ(fake.selectObjectCalls.at(0).object, fake.createdFont);
    EXPECT_EQ(fake.selectObjectCalls.at(0).deviceContext, fake.fontCalls[0].record.hDC);
    EXPECT_EQ(fake.deleteObjectCalls, std::vector<tessarine::dialogs::Handle>{fake.createdFont});
    EXPECT_EQ(fake.releaseDCCalls.size(), 2u);
}

TEST_F(DialogsTest, FontThatCannotBeCreatedKeepsFontName) {
    dialog.FontName("Serif");
    // A null font handle means creation failed. Size and weight come straight from the dialog's
    // record and are still taken over, but the face is not read, since there is no font to select
    // for it.
    fake.createdFont = 0;
    fake.fontDialog = [](CHOOSEFONT& record) {
        record.iPointSize = 140;
        // The 0x100 bit is what differs from the 0x2000 of the previous test, and here Bold
        // becomes true.
        record.nFontType = 0x2100;
        return 1;
    };
    dialog.ShowFont();
    EXPECT_EQ(dialog.FontName(), "Serif");
    EXPECT_EQ(dialog.FontSize(), 14);
    EXPECT_TRUE(dialog.Bold());
    EXPECT_EQ(fake.Count("GetTextFace"), 0u);
}

TEST_F(DialogsTest, FontNameLongerThanTheFaceFieldIsOutOfRange) {
    // The face field takes 31 characters, so 32 is the first length that raises error 9. It is
    // raised before a device context is requested, which leaves nothing to release.
    dialog.FontName(std::string(32, 'f'));
    EXPECT_EQ(ErrorOf([&] { dialog.ShowFont(); }), 9);
    EXPECT_TRUE(fake.calls.empty());

    dialog.FontName(std::string(31, 'f'));
    dialog.ShowFont();
    EXPECT_EQ(fake.fontCalls.at(0).font->FaceName(), std::string(31, 'f'));
}

// ---- Printer.

struct PrinterTest : DialogsTest {
    void SetUp() override {
        // The first printer is the current one at the start. The other two names differ only in
        // case, which the test of the last match depends on.
        fake.printers = {FakePrinter{"Laser Office", "HP LaserJe", "usb://hp", 2, 3, 1},
                         FakePrinter{"Colour", "gutenprint", "ipp://colour", 1, 1, 1},
                         FakePrinter{"colour", "gutenprint", "ipp://colour2", 1, 1, 1}};
        dialog.hOwner(0x31);
    }
};

TEST_F(PrinterTest, RecordsReachTheDialogFromTheCurrentPrinter) {
    dialog.flags(-1);
    dialog.ShowPrinter();

    ASSERT_EQ(fake.printerCalls.size(), 1u);
    const auto& call = fake.printerCalls[0];
    EXPECT_EQ(call.record.lStructSize, 66u);
    EXPECT_EQ(call.record.hwndOwner, 0x31);
    EXPECT_EQ(fake.getDCCalls, std::vector<tessarine::dialogs::Handle>{0x31});
    EXPECT_EQ(call.record.hDC, 0x5000);
    // Flags of -1 show the mask itself, 0x1C0FFF. FlagMask below checks single bits on either side
    // of it.
    EXPECT_EQ(call.record.Flags, 0x1C0FFFu);
    EXPECT_EQ(call.record.nCopies, 0);

    ASSERT_TRUE(call.deviceMode);
    const DeviceModeBlock& mode = *call.deviceMode;
    // The name is filled up with blanks, not NULs, to the 32 bytes of its field: 12 characters and
    // 20 blanks.
    EXPECT_EQ(mode.dmDeviceName(), "Laser Office" + std::string(20, ' '));
    EXPECT_EQ(mode.dmSize(), 122);
    EXPECT_EQ(mode.dmFields(), 0x1001u);
    EXPECT_EQ(mode.dmOrientation(), 2);
    EXPECT_EQ(mode.dmDuplex(), 3);
    EXPECT_EQ(mode.dmCopies(), 0);

    // "HP LaserJe" has 10 characters, "Laser Office" 12.
    ASSERT_TRUE(call.deviceNames);
    const DeviceNamesBlock& names = *call.deviceNames;
    // The texts start behind the four 16-bit fields, at 8. The driver name and its NUL take 11
    // bytes, so the device name starts at 19; that name and its NUL take 13, so the output name
    // starts at 32.
    EXPECT_EQ(names.wDriverOffset(), 8);
    EXPECT_EQ(names.wDeviceOffset(), 19);
    EXPECT_EQ(names.wOutputOffset(), 32);
    EXPECT_EQ(names.wDefault(), 0);
    const std::string text = "HP LaserJe\0Laser Office\0usb://hp\0"s;
    // The three texts with their NULs take 33 bytes, and blanks fill the remaining 67 of the 100
    // that follow the 8-byte header.
    EXPECT_EQ(names.Text(), text + std::string(100 - text.size(), ' '));
    EXPECT_EQ(names.DeviceName(), "Laser Office");
    EXPECT_EQ(names.OutputName(), "usb://hp");
    EXPECT_EQ(fake.globalAllocCalls.at(0).options, 0x42u);
    EXPECT_EQ(fake.globalAllocCalls.at(0).byteCount, 122u);
    EXPECT_EQ(fake.globalAllocCalls.at(1).byteCount, 108u);
}

TEST_F(PrinterTest, FlagMask) {
    for (const auto& [flags, expected] : {std::pair{0x200000, 0x0u}, std::pair{0x40000, 0x40000u},
                                          std::pair{0x3000, 0x0u}, std::pair{0x0ABC, 0x0ABCu}}) {
        dialog.flags(flags);
        dialog.ShowPrinter();
        EXPECT_EQ(fake.printerCalls.back().record.Flags, expected) << std::hex << flags;
    }
}

TEST_F(PrinterTest, ChoiceBecomesTheCurrentPrinterTheLastMatchWinning) {
    fake.printerDialog = [this](PRINTDLG& record) {
        // The block is read, changed and written back as the real dialog would do through the
        // handle, so fields the hook does not touch keep what the dialog class put there.
        DeviceModeBlock mode = *fake.ReadDeviceMode(record.hDevMode);
        mode.dmDeviceName("Colour"); // NUL-filled after the name
        mode.dmCopies(4);
        mode.dmDuplex(2);
        mode.dmOrientation(1);
        fake.WriteBlock(record.hDevMode, mode);
        record.hDC = 0xDC;
        return 1;
    };
    dialog.ShowPrinter();

    EXPECT_EQ(dialog.hOwner(), 0xDC);
    // The search ignores case and does not stop at the first hit: "Colour" matches index 1 and
    // then index 2, and both are made current in turn.
    EXPECT_EQ(fake.setCurrentPrinterCalls, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(fake.currentPrinter, 2u);
    // Copies, duplex and orientation are applied after the printer has been switched, so they land
    // on the newly chosen printer.
    EXPECT_EQ(fake.printers[2].copies, 4);
    EXPECT_EQ(fake.printers[2].duplex, 2);
    EXPECT_EQ(fake.printers[2].orientation, 1);
    EXPECT_EQ(fake.LiveBlockCount(), 0u);

    // The next dialog is owned by the printer's device context.
    dialog.ShowAbout();
    EXPECT_EQ(fake.aboutCalls.at(0).owner, 0xDC);
}

TEST_F(PrinterTest, SettingsThatDoNotStickAreIgnored) {
    fake.failures["SetCurrentPrinterCopies"] = "no copies";
    fake.failures["SetCurrentPrinterDuplex"] = "no duplex";
    fake.printerDialog = [this](PRINTDLG& record) {
        DeviceModeBlock mode = *fake.ReadDeviceMode(record.hDevMode);
        mode.dmOrientation(1);
        fake.WriteBlock(record.hDevMode, mode);
        return 1;
    };
    EXPECT_EQ(ErrorOf([&] { dialog.ShowPrinter(); }), -1);
    // Orientation went from 2 to 1 although copies and duplex both failed, so a setting that fails
    // does not stop the others.
    EXPECT_EQ(fake.printers[0].orientation, 1);
    // The blank-filled name matches no printer, so the current one stays.
    EXPECT_TRUE(fake.setCurrentPrinterCalls.empty());
}

TEST_F(PrinterTest, UnreadableNameShowsThePrinterErrorAndNoDialog) {
    for (const char* failing : {"CurrentPrinterDeviceName", "CurrentPrinterOrientation"}) {
        FakeSystem fake;
        fake.printers = {FakePrinter{"Laser Office", "HP LaserJe", "usb://hp"}};
        fake.failures[failing] = "The printer is not available.";
        CdlgEx dialog{fake};
        // Even with CancelError on, a failure to read the printer is reported in a message box and
        // not raised.
        dialog.CancelError(true);
        EXPECT_EQ(ErrorOf([&] { dialog.ShowPrinter(); }), -1);
        ASSERT_EQ(fake.messageBoxCalls.size(), 1u) << failing;
        EXPECT_EQ(fake.messageBoxCalls[0].text, "The printer is not available.");
        EXPECT_EQ(fake.messageBoxCalls[0].caption, "Printer Error");
        EXPECT_EQ(fake.Count("PrintDlg"), 0u);
        // The name and orientation are read before the memory blocks are allocated, so this way
        // out has nothing to free.
        EXPECT_EQ(fake.Count("GlobalAlloc"), 0u);
    }
}

TEST_F(PrinterTest, NoPrinterAtAllIsAPrinterError) {
    fake.printers.clear();
    dialog.ShowPrinter();
    ASSERT_EQ(fake.messageBoxCalls.size(), 1u);
    EXPECT_EQ(fake.messageBoxCalls[0].caption, "Printer Error");
}

TEST_F(PrinterTest, UnreadableDuplexStaysZero) {
    // The fixture's current printer has duplex 3, so the 0 below shows the field was left unset.
    // Unlike a failing orientation, a failing duplex does not stop the dialog.
    fake.failures["CurrentPrinterDuplex"] = "no duplex";
    dialog.ShowPrinter();
    ASSERT_TRUE(fake.printerCalls.at(0).deviceMode);
    EXPECT_EQ(fake.printerCalls[0].deviceMode->dmDuplex(), 0);
    EXPECT_TRUE(fake.messageBoxCalls.empty());
}

TEST_F(PrinterTest, UnreadablePortGoesToTheCallerWithoutLeaking) {
    fake.failures["CurrentPrinterPort"] = "no port";
    // A failing port is neither swallowed nor shown in a message box: the exception reaches the
    // caller, and blocks allocated up to then must have been freed on the way.
    EXPECT_THROW(dialog.ShowPrinter(), tessarine::dialogs::SystemError);
    EXPECT_EQ(fake.Count("PrintDlg"), 0u);
    EXPECT_EQ(fake.LiveBlockCount(), 0u);
}

TEST(DeviceBlocks, FieldsSitAtTheirOffsetsLittleEndian) {
    DeviceModeBlock mode;
    mode.dmSize(0x1234);
    mode.dmFields(0xA1B2C3D4);
    mode.dmDisplayFrequency(0x01020304);
    mode.dmFormName("Letter");
    // The low byte comes first: 0x1234 at offset 36 is stored as 0x34, then 0x12.
    EXPECT_EQ(mode.bytes[36], 0x34);
    EXPECT_EQ(mode.bytes[37], 0x12);
    EXPECT_EQ(mode.bytes[40], 0xD4);
    EXPECT_EQ(mode.bytes[43], 0xA1);
    EXPECT_EQ(mode.bytes[118], 0x04);
    EXPECT_EQ(mode.bytes[121], 0x01);
    EXPECT_EQ(mode.bytes[70], 'L');
    static_assert(sizeof(mode.bytes) == 122);
    static_assert(sizeof(DeviceNamesBlock{}.bytes) == 108);

    // Every field written with a marker: the whole image, offsets counted by hand from
    // the field list (two 32-byte names, dmBitsPerPel 16 bits wide), little-endian.
    DeviceModeBlock all;
    all.dmDeviceName("N");
    all.dmSpecVersion(0x0102);
    all.dmDriverVersion(0x0304);
    all.dmSize(0x0506);
    all.dmDriverExtra(0x0708);
    all.dmFields(0x090A0B0C);
    // The numeric markers run on from byte to byte, 0x01 to 0x3A without a repeat, so a swapped,
    // shifted or overlapping field shows up in the comparison.
    const std::int16_t shorts[] = {0x0D0E, 0x0F10, 0x1112, 0x1314, 0x1516, 0x1718, 0x191A,
                                   0x1B1C, 0x1D1E, 0x1F20, 0x2122, 0x2324, 0x2526};
    all.dmOrientation(shorts[0]);
    all.dmPaperSize(shorts[1]);
    all.dmPaperLength(shorts[2]);
    all.dmPaperWidth(shorts[3]);
    all.dmScale(shorts[4]);
    all.dmCopies(shorts[5]);
    all.dmDefaultSource(shorts[6]);
    all.dmPrintQuality(shorts[7]);
    all.dmColor(shorts[8]);
    all.dmDuplex(shorts[9]);
    all.dmYResolution(shorts[10]);
    all.dmTTOption(shorts[11]);
    all.dmCollate(shorts[12]);
    all.dmFormName("F");
    all.dmLogPixels(0x2728);
    all.dmBitsPerPel(0x292A);
    all.dmPelsWidth(0x2B2C2D2E);
    all.dmPelsHeight(0x2F303132);
    all.dmDisplayFlags(0x33343536);
    all.dmDisplayFrequency(0x3738393A);
    std::array<std::uint8_t, 122> image{};
    // This writes the lowest byte first without using the class's own accessors, so the expected
    // image is independent of them. put(32, 0x0102, 2) sets byte 32 to 0x02 and byte 33 to 0x01.
    const auto put = [&image](std::size_t offset, std::uint32_t value, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) {
            image[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    };
    image[0] = 'N';
    put(32, 0x0102, 2);
    put(34, 0x0304, 2);
    put(36, 0x0506, 2);
    put(38, 0x0708, 2);
    put(40, 0x090A0B0C, 4);
    for (std::size_t i = 0; i < std::size(shorts); ++i) {
        put(44 + 2 * i, static_cast<std::uint16_t>(shorts[i]), 2); // 44 .. 69
    }
    // The form name occupies 32 bytes, 70 to 101, of which just the first is set; the next field
    // therefore starts at 102.
    image[70] = 'F';
    put(102, 0x2728, 2);
    put(104, 0x292A, 2);
    put(106, 0x2B2C2D2E, 4);
    put(110, 0x2F303132, 4);
    put(114, 0x33343536, 4);
    put(118, 0x3738393A, 4);
    EXPECT_EQ(all.bytes, image);

    // An offset past the block reads as no name rather than past its end.
    DeviceNamesBlock names;
    names.wDeviceOffset(200);
    EXPECT_EQ(names.DeviceName(), "");
}

} // namespace
