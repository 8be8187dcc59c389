// The dialog class's properties, Action dispatch and file dialogs, against the fake.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dialogs/CdlgEx.h"
#include "tests/support/FakeSystem.h"

namespace {

using tessarine::dialogs::CdlgEx;
using tessarine::dialogs::DialogError;
using tessarine::dialogs::OPENFILENAME;
using tessarine::test::FakePrinter;
using tessarine::test::FakeSystem;

using namespace std::string_literals;

// Descriptions and patterns take turns, separated by bars. The bars become NULs in the file
// dialog's record, as the record test below spells out.
const std::string ProgramFilter = "*.jpg|*.jpg|*.bmp|*.bmp|*.gif|*.gif|*.ico|*.ico|All files|*.*";

// A file dialog that "chooses" the given path and title, NUL-ended in their buffers.
auto Choose(const std::string& path, const std::string& title) {
    // Path and title are captured by value because the fake calls this function later, when the
    // arguments are gone.
    return [path, title](OPENFILENAME& record) {
        // Overwrites as many characters as it puts in, so the buffer keeps its length and what
        // followed the NUL stays.
        record.lpstrFile->replace(0, path.size() + 1, path + '\0');
        record.lpstrFileTitle->replace(0, title.size() + 1, title + '\0');
        // A result other than zero means that the user chose a file.
        return 1;
    };
}

// Each test gets a new pair of objects. The dialog is built on the fake, so the fake has to be
// declared first; it is then also the last to be destroyed.
struct CdlgExTest : ::testing::Test {
    FakeSystem fake;
    CdlgEx dialog{fake};
};

TEST_F(CdlgExTest, NewObjectHoldsNothing) {
    EXPECT_FALSE(dialog.CancelError());
    EXPECT_EQ(dialog.hOwner(), 0);
    EXPECT_EQ(dialog.flags(), 0);
    EXPECT_EQ(dialog.DialogTitle(), "");
    EXPECT_EQ(dialog.DialogPrompt(), "");
    EXPECT_EQ(dialog.AppName(), "");
    EXPECT_EQ(dialog.hIcon(), 0);
    EXPECT_FALSE(dialog.Bold());
    EXPECT_EQ(dialog.FontName(), "");
    EXPECT_EQ(dialog.FontSize(), 0);
    EXPECT_FALSE(dialog.Italic());
    EXPECT_FALSE(dialog.StrikeThru());
    EXPECT_FALSE(dialog.Underline());
    EXPECT_EQ(dialog.DefaultExt(), "");
    EXPECT_EQ(dialog.FileName(), "");
    EXPECT_EQ(dialog.FileTitle(), "");
    EXPECT_EQ(dialog.Filter(), "");
    EXPECT_EQ(dialog.FilterIndex(), 0);
    EXPECT_EQ(dialog.InitDir(), "");
    // The one property here whose starting value is neither zero, false nor empty.
    EXPECT_EQ(dialog.IconSize(), 32);
    EXPECT_EQ(dialog.HelpCommand(), 0);
    EXPECT_EQ(dialog.HelpFile(), "");
    EXPECT_EQ(dialog.HelpKey(), 0);
    EXPECT_EQ(dialog.RGBResult(), 0);
    // Reading the properties must not reach the system.
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(CdlgExTest, IconSizeTakesSixteenOrThirtyTwoAndWritesBackTheReplacement) {
    struct Case {
        std::int32_t given;
        std::int32_t stored;
    };
    for (const Case& c : {Case{16, 16}, Case{32, 32}, Case{24, 32}, Case{0, 32}, Case{-16, 32}}) {
        // The setter is given a variable because it writes the accepted size back through it: 24
        // goes in, and both the variable and the property then hold 32.
        std::int32_t variable = c.given;
        dialog.IconSize(variable);
        EXPECT_EQ(variable, c.stored) << "given " << c.given;
        EXPECT_EQ(dialog.IconSize(), c.stored) << "given " << c.given;
    }
}

TEST_F(CdlgExTest, EveryLetIsReadBackByItsGet) {
    // The values are all set before the first is read, so a setter that overwrites another
    // property's value can be caught.
    dialog.CancelError(true);
    dialog.hOwner(0x1234);
    // The property keeps all the bits as given; the hook and template bits are taken out later,
    // when a file dialog's record is filled.
    dialog.flags(-1);
    dialog.DialogTitle("Title");
    dialog.DialogPrompt("Prompt");
    dialog.AppName("App");
    dialog.hIcon(0x55);
    dialog.Bold(true);
    dialog.FontName("Arial");
    dialog.FontSize(12);
    dialog.Italic(true);
    dialog.StrikeThru(true);
    dialog.Underline(true);
    dialog.DefaultExt("bmp");
    dialog.FileName("/home/user/pics/cat.bmp");
    dialog.FileTitle("cat.bmp");
    dialog.Filter(ProgramFilter);
    dialog.FilterIndex(3);
    dialog.InitDir("/home/user");
    dialog.IconSize(16);
    dialog.HelpCommand(257);
    dialog.HelpFile("help.hlp");
    dialog.HelpKey(42);
    dialog.RGBResult(0x00FF8040);

    EXPECT_TRUE(dialog.CancelError());
    EXPECT_EQ(dialog.hOwner(), 0x1234);
    EXPECT_EQ(dialog.flags(), -1);
    EXPECT_EQ(dialog.DialogTitle(), "Title");
    EXPECT_EQ(dialog.DialogPrompt(), "Prompt");
    EXPECT_EQ(dialog.AppName(), "App");
    EXPECT_EQ(dialog.hIcon(), 0x55);
    EXPECT_TRUE(dialog.Bold());
    EXPECT_EQ(dialog.FontName(), "Arial");
    EXPECT_EQ(dialog.FontSize(), 12);
    EXPECT_TRUE(dialog.Italic());
    EXPECT_TRUE(dialog.StrikeThru());
    EXPECT_TRUE(dialog.Underline());
    EXPECT_EQ(dialog.DefaultExt(), "bmp");
    EXPECT_EQ(dialog.FileName(), "/home/user/pics/cat.bmp");
    EXPECT_EQ(dialog.FileTitle(), "cat.bmp");
    EXPECT_EQ(dialog.Filter(), ProgramFilter);
    EXPECT_EQ(dialog.FilterIndex(), 3);
    EXPECT_EQ(dialog.InitDir(), "/home/user");
    EXPECT_EQ(dialog.IconSize(), 16);
    EXPECT_EQ(dialog.HelpCommand(), 257);
    EXPECT_EQ(dialog.HelpFile(), "help.hlp");
    EXPECT_EQ(dialog.HelpKey(), 42);
    EXPECT_EQ(dialog.RGBResult(), 0x00FF8040);
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(CdlgExTest, ActionWithoutAnOperationDoesNothing) {
    // With errors on cancel switched on, a value that wrongly opened a dialog would be more likely
    // to show itself as an exception.
    dialog.CancelError(true);
    // 11 is the gap within the numbered operations and 15 the first number after them.
    for (std::int32_t value : {0, 11, 15, -1, 1000}) {
        EXPECT_NO_THROW(dialog.Action(value)) << value;
    }
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(CdlgExTest, ActionRunsTheNumberedOperation) {
    fake.printers = {FakePrinter{"Office", "drv", "lp0"}};
    dialog.FileName("/usr/share/icons/app.ico");
    const std::pair<std::int32_t, std::string> table[] = {
        {1, "GetOpenFileName"}, {2, "GetSaveFileName"},   {3, "ChooseColor"},
        {4, "ChooseFont"},      {5, "PrintDlg"},          {6, "WinHelp"},
        {7, "ShellAbout"},      {8, "SHBrowseForFolder"}, {9, "SHFormatDrive"},
        {10, "PickIconDialog"}, {12, "RestartDialog"},    {13, "RunFileDialog"},
        {14, "ShutDownDialog"},
    };
    for (const auto& [value, call] : table) {
        dialog.Action(value);
        // One dialog and one fake serve the whole loop, so a count of exactly 1 also shows that no
        // earlier action had already made this call.
        EXPECT_EQ(fake.Count(call), 1u) << "Action " << value;
    }
    // An action carries no arguments, so number 9 formats with zero for the drive, the capacity
    // and the options.
    ASSERT_EQ(fake.formatCalls.size(), 1u);
    EXPECT_EQ(fake.formatCalls[0].drive, 0);
    EXPECT_EQ(fake.formatCalls[0].capacity, 0);
    EXPECT_EQ(fake.formatCalls[0].options, 0);
}

TEST_F(CdlgExTest, ActionPassesTheOperationsErrorOn) {
    dialog.CancelError(true);
    try {
        // No dialog function is set on the fake, which then behaves as if the user had cancelled.
        // The resulting error 5 must come through Action unchanged.
        dialog.Action(1);
        FAIL() << "no error";
    } catch (const DialogError& error) {
        EXPECT_EQ(error.Number(), 5);
    }
}

TEST_F(CdlgExTest, FileRecordCarriesEveryProperty) {
    dialog.hOwner(0x77);
    dialog.flags(0x1004);
    dialog.DefaultExt("jpg");
    dialog.InitDir("/home/user/pics");
    dialog.FileName("/home/user/pics/start.jpg");
    dialog.Filter(ProgramFilter);
    dialog.FilterIndex(2);
    dialog.DialogTitle("Pick a picture");
    dialog.ShowOpen();

    ASSERT_EQ(fake.openFileCalls.size(), 1u);
    const OPENFILENAME& r = fake.openFileCalls[0];
    // The size that Windows expects for the 32-bit record, nineteen slots of 4 bytes. It is not
    // the size of the C++ struct, which holds strings.
    EXPECT_EQ(r.lStructSize, 76u);
    EXPECT_EQ(r.hwndOwner, 0x77);
    EXPECT_EQ(r.Flags, 0x1004u);
    EXPECT_EQ(r.lpstrDefExt, "jpg");
    EXPECT_EQ(r.lpstrInitialDir, "/home/user/pics");
    // The path has 25 characters and is filled up with 230 NULs to the fixed length of 255.
    EXPECT_EQ(r.lpstrFile, "/home/user/pics/start.jpg" + std::string(255 - 25, '\0'));
    EXPECT_EQ(r.nMaxFile, 255u);
    EXPECT_EQ(r.lpstrFileTitle, std::string(255, '\0'));
    EXPECT_EQ(r.nMaxFileTitle, 255u);
    // Each bar has become a NUL and two NULs close the list. The s suffix matters: without it the
    // literal would end at the first NUL.
    EXPECT_EQ(r.lpstrFilter, "*.jpg\0*.jpg\0*.bmp\0*.bmp\0*.gif\0*.gif\0*.ico\0*.ico\0"
                             "All files\0*.*\0\0"s);
    EXPECT_EQ(r.nFilterIndex, 2u);
    EXPECT_EQ(r.lpstrTitle, "Pick a picture");
    EXPECT_EQ(r.hInstance, fake.moduleInstance);
    // An empty optional stands for a null pointer, which is different from an empty string.
    EXPECT_FALSE(r.lpstrCustomFilter);
    EXPECT_EQ(r.nMaxCustFilter, 0u);
    EXPECT_EQ(r.lCustData, 0);
    EXPECT_EQ(r.lpfnHook, 0);
    EXPECT_FALSE(r.lpTemplateName);
}

TEST_F(CdlgExTest, FileRecordDefaultsForEmptyProperties) {
    dialog.ShowSave();
    ASSERT_EQ(fake.saveFileCalls.size(), 1u);
    const OPENFILENAME& r = fake.saveFileCalls[0];
    // An empty start folder is replaced by the program's own folder, whereas an empty extension or
    // title is passed as null.
    EXPECT_EQ(r.lpstrInitialDir, fake.executableFolder);
    EXPECT_FALSE(r.lpstrDefExt);
    EXPECT_FALSE(r.lpstrTitle);
    // Even an empty filter keeps the two closing NULs.
    EXPECT_EQ(r.lpstrFilter, "\0\0"s);
    EXPECT_EQ(r.lpstrFile, std::string(255, '\0'));
}

TEST_F(CdlgExTest, FileRecordFlagsLoseOnlyTheHookAndTemplateBits) {
    // The bits taken out are 0x20, 0x40 and 0x80, together 0xE0. So 0x1FF becomes 0x11F, and -1,
    // with all bits set, becomes 0xFFFFFF1F.
    const std::pair<std::int32_t, std::uint32_t> table[] = {
        {-1, 0xFFFFFF1Fu}, {0xE0, 0u}, {0x20, 0u}, {0x80004, 0x80004u}, {0x1FF, 0x11Fu}};
    for (const auto& [flags, expected] : table) {
        dialog.flags(flags);
        dialog.ShowOpen();
        EXPECT_EQ(fake.openFileCalls.back().Flags, expected) << std::hex << flags;
    }
}

TEST_F(CdlgExTest, FileNameOfExactlyTheBufferSizeFillsIt) {
    // The longest name that fits. It leaves no room for a closing NUL, and the record must still
    // carry it whole.
    const std::string name(255, 'a');
    dialog.FileName(name);
    dialog.ShowOpen();
    ASSERT_EQ(fake.openFileCalls.size(), 1u);
    EXPECT_EQ(fake.openFileCalls[0].lpstrFile, name);
    EXPECT_EQ(dialog.FileName(), name);
}

TEST_F(CdlgExTest, FileNameLongerThanTheBufferFailsBeforeAnyDialog) {
    // One character more than the buffer holds. Error 5 comes although CancelError was left false,
    // so it is not tied to cancelling, and the name is checked before the system is called at all.
    dialog.FileName(std::string(256, 'a'));
    for (int action : {1, 2}) {
        try {
            dialog.Action(action);
            FAIL() << "no error";
        } catch (const DialogError& error) {
            EXPECT_EQ(error.Number(), 5);
        }
    }
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(CdlgExTest, CancelRaisesOnlyWhenAskedTo) {
    for (bool cancelError : {false, true}) {
        for (int action : {1, 2}) {
            dialog.CancelError(cancelError);
            dialog.FileName("/home/user/old.bmp");
            dialog.FileTitle("old.bmp");
            // Stays -1 when nothing is thrown, so a quiet cancel and a raised one can be checked
            // by the same line.
            int number = -1;
            try {
                dialog.Action(action);
            } catch (const DialogError& error) {
                number = error.Number();
            }
            EXPECT_EQ(number, cancelError ? 5 : -1) << action;
            // A cancelled dialog must leave the name and title as they were, whether or not an
            // error is raised.
            EXPECT_EQ(dialog.FileName(), "/home/user/old.bmp");
            EXPECT_EQ(dialog.FileTitle(), "old.bmp");
        }
    }
}

TEST_F(CdlgExTest, ChosenFileFillsFileNameAndTitleAndOpensTheNextDialog) {
    fake.openFileDialog = Choose("/home/user/pics/cat.bmp", "cat.bmp");
    dialog.FilterIndex(1);
    dialog.flags(0x4);
    dialog.ShowOpen();
    EXPECT_EQ(dialog.FileName(), "/home/user/pics/cat.bmp");
    EXPECT_EQ(dialog.FileTitle(), "cat.bmp");
    // Neither the options nor the filter the user picked come back.
    EXPECT_EQ(dialog.flags(), 0x4);
    EXPECT_EQ(dialog.FilterIndex(), 1);

    // Without a function the fake cancels again, so the second call shows what the dialog starts
    // with and leaves the properties alone.
    fake.openFileDialog = nullptr;
    dialog.ShowOpen();
    ASSERT_EQ(fake.openFileCalls.size(), 2u);
    // The chosen path has 23 characters; the 24th must be a NUL, which shows that nothing of the
    // first dialog's buffer was carried along.
    EXPECT_EQ(fake.openFileCalls[1].lpstrFile->substr(0, 24), "/home/user/pics/cat.bmp"s + '\0');
    EXPECT_EQ(dialog.FileName(), "/home/user/pics/cat.bmp");
}

TEST_F(CdlgExTest, BufferWithoutNulLeavesItsPropertyUnchanged) {
    fake.saveFileDialog = [](OPENFILENAME& record) {
        // Fills the whole buffer, leaving no NUL to mark where the name ends.
        record.lpstrFile->assign(255, 'x');
        record.lpstrFileTitle->replace(0, 4, "x.y\0"s);
        return 1;
    };
    dialog.FileName("/home/user/keep.bmp");
    dialog.ShowSave();
    // Name and title are judged separately: the buffer without an end is ignored, while the title
    // is cut at its NUL and taken over.
    EXPECT_EQ(dialog.FileName(), "/home/user/keep.bmp");
    EXPECT_EQ(dialog.FileTitle(), "x.y");
}

TEST_F(CdlgExTest, TitleBufferWithoutNulLeavesFileTitleUnchanged) {
    fake.openFileDialog = [](OPENFILENAME& record) {
        record.lpstrFile->replace(0, 9, "/a/b.gif\0"s);
        // The reverse case: here the title has no end, and the path, 8 characters and a NUL, is
        // still accepted.
        record.lpstrFileTitle->assign(255, 't');
        return 1;
    };
    dialog.FileTitle("keep.gif");
    dialog.ShowOpen();
    EXPECT_EQ(dialog.FileTitle(), "keep.gif");
    EXPECT_EQ(dialog.FileName(), "/a/b.gif");
}

} // namespace
