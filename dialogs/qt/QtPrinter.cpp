// The printer dialog, the application's current printer and the global memory blocks
// that carry the printer records to and from the dialog.

#include <algorithm>
#include <cstring>
#include <limits>

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "dialogs/qt/ObjectsAndPrinter.h"

namespace tessarine::dialogs {

namespace {

// Two kinds of printer state meet here. The current printer is kept in Objects().printer, is
// filled in on first use and is what the getters and setters work on. The print dialog takes only
// its starting name from there: it loads a QPrinter from the caller's record and device-mode
// block, lets the user change it, and writes the result back to both, leaving the current
// printer's settings alone. The small converters translate between Qt's enums and the numbers in
// those records.
std::int32_t OrientationNumber(QPageLayout::Orientation orientation) {
    return orientation == QPageLayout::Landscape ? PrinterSetting::Landscape
                                                 : PrinterSetting::Portrait;
}

std::int32_t DuplexNumber(QPrinter::DuplexMode duplex) {
    switch (duplex) {
    case QPrinter::DuplexNone:
        return PrinterSetting::Simplex;
    case QPrinter::DuplexShortSide:
        return PrinterSetting::DuplexShortEdge;
    case QPrinter::DuplexLongSide:
    // The records have no number for the automatic mode, so it counts as long edge and comes back
    // from QtDuplex as DuplexLongSide.
    case QPrinter::DuplexAuto:
        return PrinterSetting::DuplexLongEdge;
    }
    return PrinterSetting::Simplex;
}

QPrinter::DuplexMode QtDuplex(std::int32_t duplex) {
    switch (duplex) {
    case PrinterSetting::DuplexLongEdge:
        return QPrinter::DuplexLongSide;
    case PrinterSetting::DuplexShortEdge:
        return QPrinter::DuplexShortSide;
    default:
        return QPrinter::DuplexNone;
    }
}

// The current printer, made the system's default printer on first use. A printer that
// has been removed since gives way to the default printer again.
CurrentPrinter& TheCurrentPrinter(std::optional<CurrentPrinter>& printer) {
    // Checked on each call, so the returned reference names a printer that was installed a moment
    // ago. A reset also drops the orientation, copies and duplex that were set for the removed
    // printer.
    if (printer && QPrinterInfo::printerInfo(printer->name).isNull()) {
        printer.reset();
    }
    if (!printer) {
        QPrinterInfo chosen = QPrinterInfo::defaultPrinter();
        if (chosen.isNull()) {
            const QList<QPrinterInfo> installed = QPrinterInfo::availablePrinters();
            if (installed.isEmpty()) {
                // The optional is still empty at this point, so a later call looks again and
                // succeeds once a printer has been installed.
                throw SystemError("No printer is installed.");
            }
            chosen = installed.front();
        }
        CurrentPrinter current;
        current.name = chosen.printerName();
        current.duplex = DuplexNumber(chosen.defaultDuplexMode());
        printer = current;
    }
    return *printer;
}

} // namespace

std::int32_t QtSystem::PrintDlg(PRINTDLG& record) {
    ObjectsAndPrinter& state = Objects();
    std::optional<DeviceModeBlock> deviceMode =
        state.handles.ReadBlock<DeviceModeBlock>(record.hDevMode);

    // The dialog starts on the printer the device-mode block names, else on the current one.
    QPrinter printer;
    QString startName;
    if (deviceMode) {
        startName = QString::fromUtf8(deviceMode->GetTextUntilNul(0)).trimmed();
    }
    // Without a block startName is still empty, which finds no printer, just as the name of a
    // removed one does. Both cases fall back to the current printer.
    if (QPrinterInfo::printerInfo(startName).isNull()) {
        try {
            startName = TheCurrentPrinter(state.printer).name;
        } catch (const SystemError&) {
            // Having no printer is no error for the dialog: the name stays empty and the QPrinter
            // keeps its own default.
            startName.clear();
        }
    }
    if (!startName.isEmpty()) {
        printer.setPrinterName(startName);
    }
    if (deviceMode) {
        printer.setPageOrientation(deviceMode->dmOrientation() == PrinterSetting::Landscape
                                       ? QPageLayout::Landscape
                                       : QPageLayout::Portrait);
        if (deviceMode->dmCopies() > 0) {
            printer.setCopyCount(deviceMode->dmCopies());
        }
        if (deviceMode->dmDuplex() != 0) {
            printer.setDuplex(QtDuplex(deviceMode->dmDuplex()));
        }
    }
    // A count above 1 in the record overrides the block's, while 0 or 1 leaves it. With 3 in the
    // block, a record count of 2 gives 2 and a record count of 1 gives 3.
    if (record.nCopies > 1) {
        printer.setCopyCount(record.nCopies);
    }
    printer.setCollateCopies((record.Flags & PD_COLLATE) != 0);

    // With PD_RETURNDEFAULT no dialog is shown, but the steps below still fill the block and the
    // record from the starting printer.
    if ((record.Flags & PD_RETURNDEFAULT) == 0) {
        QPrintDialog dialog(&printer, WindowFromHandle(record.hwndOwner));
        dialog.setOption(QAbstractPrintDialog::PrintSelection,
                         (record.Flags & PD_NOSELECTION) == 0 &&
                             (record.Flags & PD_SELECTION) != 0);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, (record.Flags & PD_NOPAGENUMS) == 0);
        dialog.setOption(QAbstractPrintDialog::PrintToFile,
                         (record.Flags & (PD_DISABLEPRINTTOFILE | PD_HIDEPRINTTOFILE)) == 0);
        if (record.nMaxPage > 0) {
            dialog.setMinMax(std::max<int>(1, record.nMinPage), record.nMaxPage);
        }
        if ((record.Flags & PD_PAGENUMS) != 0 && record.nFromPage > 0) {
            // A last page before the first is raised to it, so 5 to 2 becomes 5 to 5.
            printer.setFromTo(record.nFromPage, std::max(record.nFromPage, record.nToPage));
        }
        // Cancelling returns before anything is written, so the caller's record and block stay as
        // they were.
        if (dialog.exec() != QDialog::Accepted) {
            return 0;
        }
    }

    if (!deviceMode) {
        deviceMode.emplace();
        deviceMode->dmSize(static_cast<std::uint16_t>(DeviceModeBlock::Size));
    }
    deviceMode->dmDeviceName(printer.printerName().toUtf8().toStdString());
    deviceMode->dmOrientation(
        static_cast<std::int16_t>(OrientationNumber(printer.pageLayout().orientation())));
    // The block's field is signed 16-bit and the record's nCopies unsigned, so each has its own
    // limit: 40000 copies become 32767 here and stay 40000 in the record.
    deviceMode->dmCopies(static_cast<std::int16_t>(
        std::min<int>(printer.copyCount(), std::numeric_limits<std::int16_t>::max())));
    deviceMode->dmDuplex(static_cast<std::int16_t>(DuplexNumber(printer.duplex())));
    // The bits are added to those already set, so fields that the caller's block marked as valid
    // stay marked.
    deviceMode->dmFields(deviceMode->dmFields() | DeviceModeBlock::DM_ORIENTATION |
                         DeviceModeBlock::DM_DUPLEX | DeviceModeBlock::DM_COPIES);
    state.handles.WriteBlock(record.hDevMode, *deviceMode);

    record.nCopies = static_cast<std::uint16_t>(std::clamp(printer.copyCount(), 1, 0xFFFF));
    // For any other print range the record keeps the page numbers the caller put in.
    if (printer.printRange() == QPrinter::PageRange) {
        record.nFromPage = static_cast<std::uint16_t>(printer.fromPage());
        record.nToPage = static_cast<std::uint16_t>(printer.toPage());
    }
    if ((record.Flags & PD_RETURNDC) != 0) {
        // A device context for the chosen printer, which the caller owns.
        record.hDC = state.handles.GetDC(NullHandle);
    }
    return 1;
}

// ---- Global memory.

Handle QtSystem::GlobalAlloc(std::uint32_t /*options*/, std::size_t byteCount) {
    return Objects().handles.GlobalAlloc(byteCount);
}

std::uint8_t* QtSystem::GlobalLock(Handle block) {
    return Objects().handles.GlobalLock(block);
}

std::int32_t QtSystem::GlobalUnlock(Handle block) {
    return Objects().handles.GlobalUnlock(block);
}

Handle QtSystem::GlobalFree(Handle block) {
    return Objects().handles.GlobalFree(block);
}

void QtSystem::MoveMemory(void* destination, const void* source, std::size_t byteCount) {
    if (byteCount > 0 && destination != nullptr && source != nullptr) {
        // memmove rather than memcpy, since source and destination may overlap within one block.
        std::memmove(destination, source, byteCount);
    }
}

// ---- The current printer.

std::string QtSystem::CurrentPrinterDeviceName() {
    return ToText(TheCurrentPrinter(Objects().printer).name);
}

std::string QtSystem::CurrentPrinterDriverName() {
    const QPrinterInfo info = QPrinterInfo::printerInfo(TheCurrentPrinter(Objects().printer).name);
    return ToText(info.makeAndModel());
}

std::string QtSystem::CurrentPrinterPort() {
    // The print system sends every job through its queue, which carries the printer's name.
    return ToText(TheCurrentPrinter(Objects().printer).name);
}

std::int32_t QtSystem::CurrentPrinterOrientation() {
    return TheCurrentPrinter(Objects().printer).orientation;
}

std::int32_t QtSystem::CurrentPrinterDuplex() {
    return TheCurrentPrinter(Objects().printer).duplex;
}

void QtSystem::SetCurrentPrinterCopies(std::int32_t copies) {
    // Fetched before the check, so with no printer installed that error comes first, even for a
    // bad count.
    CurrentPrinter& printer = TheCurrentPrinter(Objects().printer);
    if (copies < 1) {
        throw SystemError("The number of copies must be at least 1.");
    }
    printer.copies = copies;
}

void QtSystem::SetCurrentPrinterDuplex(std::int32_t duplex) {
    CurrentPrinter& printer = TheCurrentPrinter(Objects().printer);
    // This range test relies on the duplex numbers running from Simplex to DuplexShortEdge without
    // a gap.
    if (duplex < PrinterSetting::Simplex || duplex > PrinterSetting::DuplexShortEdge) {
        throw SystemError("The printer has no such two-sided setting.");
    }
    printer.duplex = duplex;
}

void QtSystem::SetCurrentPrinterOrientation(std::int32_t orientation) {
    CurrentPrinter& printer = TheCurrentPrinter(Objects().printer);
    if (orientation != PrinterSetting::Portrait && orientation != PrinterSetting::Landscape) {
        throw SystemError("The printer has no such orientation.");
    }
    printer.orientation = orientation;
}

std::vector<std::string> QtSystem::InstalledPrinterNames() {
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        names.push_back(ToText(name));
    }
    return names;
}

void QtSystem::SetCurrentPrinter(std::size_t index) {
    // The list is read afresh, and the index refers to the order InstalledPrinterNames returned.
    // If printers were added or removed between the two calls, the same index can mean another
    // printer.
    const QStringList names = QPrinterInfo::availablePrinterNames();
    if (index >= static_cast<std::size_t>(names.size())) {
        throw SystemError("That printer is not installed.");
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(names[static_cast<qsizetype>(index)]);
    // Starting from a new CurrentPrinter puts orientation and copies back to their defaults
    // instead of carrying them over from the previous printer.
    CurrentPrinter current;
    current.name = info.printerName();
    current.duplex = DuplexNumber(info.defaultDuplexMode());
    Objects().printer = current;
}

} // namespace tessarine::dialogs
