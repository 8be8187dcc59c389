// A window with one button per operation of the dialog class over the real Qt system,
// to open each dialog by hand. "harness_dialogs color" (or font, folder, about, run,
// findfiles, ... : the button's name in lower case without spaces) opens that dialog at
// start. Restart and shut-down never reach the Qt system: their buttons only log what the
// dialog class handed over, so trying every button by hand cannot end the session.

#include <functional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "dialogs/CdlgEx.h"
#include "dialogs/qt/QtSystem.h"
#include "dialogs/qt/SessionRequests.h"

using namespace tessarine::dialogs;

namespace {

// The Qt system with the two calls that would end the session replaced by a line in the
// log: the real confirmation is one click away from asking the login manager to restart.
class HarnessSystem : public QtSystem {
public:
    // Must be set before either override runs, since calling an empty std::function throws; main
    // sets it as soon as the log exists.
    std::function<void(const QString&)> say;

    // Overrides the base class's call and does not pass it on, so the request ends here; the
    // arguments are logged to show what the dialog class sent.
    std::int32_t RestartDialog(Handle hwndOwner, const std::string& reason,
                               std::uint32_t options) override {
        say(QStringLiteral("RestartDialog(owner %1, \"%2\", options %3): not sent")
                .arg(hwndOwner)
                .arg(QString::fromStdString(reason))
                .arg(options));
        return 0;
    }
    void ShutDownDialog(Handle hwndOwner) override {
        say(QStringLiteral("ShutDownDialog(owner %1): not sent").arg(hwndOwner));
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Tessarine"));
    // A second guard, should a session request ever be reached some other way.
    SetSessionEndRequestsEnabled(false);

    // Declared before the dialogs and the window, so it is destroyed after both; the dialog object
    // is given this system and works through it.
    HarnessSystem system;
    CdlgEx dialogs(system);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Dialog harness"));
    auto* fileBox = new QLineEdit(QDir::homePath(), &window);
    auto* log = new QPlainTextEdit(&window);
    log->setReadOnly(true);
    // Copies the pointer to the log, which belongs to the window, so copies of this lambda stay
    // usable as long as the window exists.
    const auto say = [log](const QString& line) { log->appendPlainText(line); };
    system.say = say;
    const auto text = [](const std::string& value) { return QString::fromStdString(value); };

    // The window has to be registered to get a handle, and that handle makes it the owner of the
    // dialogs. The calls below set starting values; the same names without an argument read them
    // back.
    dialogs.hOwner(system.RegisterWindow(&window));
    dialogs.DialogTitle("Tessarine");
    dialogs.DialogPrompt("Choose where the charts go.");
    dialogs.AppName("Tessarine");
    // Descriptions and patterns alternate between the bars, with semicolons between patterns of
    // one entry.
    dialogs.Filter("Pictures|*.jpg;*.bmp;*.gif;*.ico|All files|*.*");
    dialogs.RGBResult(0x3060C0);
    dialogs.flags(1);
    dialogs.FontName("DejaVu Sans");
    dialogs.FontSize(12);

    // The order of this list is the order of the buttons. The lambdas refer to locals of main,
    // which live until the event loop ends, and share one dialog object, so a value set by one
    // button is still there for the next.
    const std::vector<std::pair<QString, std::function<void()>>> operations = {
        {QStringLiteral("Open"),
         [&] {
             dialogs.ShowOpen();
             say(QStringLiteral("FileName = %1").arg(text(dialogs.FileName())));
         }},
        {QStringLiteral("Save"),
         [&] {
             dialogs.ShowSave();
             say(QStringLiteral("FileName = %1").arg(text(dialogs.FileName())));
         }},
        {QStringLiteral("Color"),
         [&] {
             dialogs.ShowColor();
             // Six hexadecimal digits padded with zeros: the starting colour is logged as
             // 0x3060c0.
             say(QStringLiteral("RGBResult = 0x%1")
                     .arg(dialogs.RGBResult(), 6, 16, QLatin1Char('0')));
         }},
        {QStringLiteral("Font"),
         [&] {
             dialogs.ShowFont();
             say(QStringLiteral("Font = %1, %2 pt, bold %3, italic %4")
                     .arg(text(dialogs.FontName()))
                     .arg(dialogs.FontSize())
                     .arg(dialogs.Bold())
                     .arg(dialogs.Italic()));
         }},
        {QStringLiteral("Printer"),
         [&] {
             dialogs.ShowPrinter();
             say(QStringLiteral("Printer dialog closed"));
         }},
        {QStringLiteral("Folder"),
         [&] {
             dialogs.ShowFolder();
             say(QStringLiteral("InitDir = %1").arg(text(dialogs.InitDir())));
         }},
        {QStringLiteral("Icon"),
         [&] {
             // The file box is read at the click, so the text typed last is what counts.
             dialogs.FileName(fileBox->text().toStdString());
             dialogs.ShowIcon();
             say(QStringLiteral("hIcon = %1").arg(dialogs.hIcon()));
         }},
        {QStringLiteral("About"),
         [&] {
             // The new prompt stays in the shared object and applies to dialogs opened later as
             // well.
             dialogs.DialogPrompt("Maps a 32 x 32 picture onto sixteen palettes.");
             dialogs.ShowAbout();
         }},
        {QStringLiteral("Run"), [&] { dialogs.ShowRun(); }},
        {QStringLiteral("Restart"), [&] { dialogs.ShowRestart(); }},
        {QStringLiteral("Shut Down"), [&] { dialogs.ShowShutDown(); }},
        {QStringLiteral("Find Files"), [&] { dialogs.ShowFindFiles(); }},
        {QStringLiteral("Format"),
         [&] { say(QStringLiteral("ShowFormat = %1").arg(dialogs.ShowFormat(0, 0, 0))); }},
        {QStringLiteral("Help"),
         [&] {
             dialogs.HelpFile(fileBox->text().toStdString());
             dialogs.HelpCommand(3);
             dialogs.ShowHelp();
         }},
        {QStringLiteral("File Properties"),
         [&] {
             // The flags are changed for this one call and then put back to 1, the value set at
             // the start, because the other operations use the same object.
             dialogs.flags(0x200);
             dialogs.ShowObjectProp(fileBox->text().toStdString(), "");
             dialogs.flags(1);
         }},
        {QStringLiteral("Printer Properties"),
         [&] {
             dialogs.flags(0x100);
             dialogs.ShowObjectProp(fileBox->text().toStdString(), "");
             dialogs.flags(1);
         }},
    };

    auto* grid = new QGridLayout;
    // Without an argument this is empty, which matches no button, so nothing opens by itself.
    QString startWith = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLower() : QString();
    std::function<void()> startOperation;
    for (std::size_t index = 0; index < operations.size(); ++index) {
        const auto& [name, run] = operations[index];
        auto* button = new QPushButton(name, &window);
        // Four buttons to a row: index 6, Icon, lands in row 1, column 2, both counted from 0.
        grid->addWidget(button, static_cast<int>(index / 4), static_cast<int>(index % 4));
        // Holds its own copy of the operation, used alike by the button and the start timer.
        // Errors are caught here because Qt does not support exceptions passing through its event
        // loop; they end up in the log instead.
        const auto guarded = [run, say] {
            try {
                run();
            } catch (const DialogError& error) {
                say(QStringLiteral("DialogError %1: %2").arg(error.Number()).arg(error.what()));
            }
        };
        QObject::connect(button, &QPushButton::clicked, &window, guarded);
        // The name is reduced to the form of the argument, so "Find Files" becomes "findfiles"; an
        // argument with a space in it never matches.
        if (QString(name).remove(QLatin1Char(' ')).toLower() == startWith) {
            startOperation = guarded;
        }
    }
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("File:"), fileBox);
    auto* layout = new QVBoxLayout(&window);
    layout->addLayout(grid);
    layout->addLayout(form);
    layout->addWidget(log);
    window.resize(560, 360);
    window.move(20, 20);
    window.show();
    if (startOperation) {
        // Runs from the event loop 300 ms after the window is shown, so the dialog opens over a
        // visible owner; with the window as context, the call is dropped if the window is gone.
        QTimer::singleShot(300, &window, startOperation);
    }
    return QApplication::exec();
}
