/*
 * Prints charts through Qt, by way of the system's print dialog or a preview. Both ways set up a
 * high-resolution printer with PrepareChartPrinter and end in PrintChartOn, which reads the page
 * range and the paper back from the printer and hands them to PaintChartPages. The dialog way
 * finishes printing before it returns; the preview paints later, whenever its dialog asks.
 */
#include "chart/qt/ChartPrinting.h"

#include <memory>

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace tessarine::chart {
namespace {

// Read from the printer at print time, since the dialog may have changed the paper; fullRect takes
// the whole sheet, whatever the margins.
QSizeF pagePointsOf(const QPrinter& printer) {
    return printer.pageLayout().fullRect(QPageLayout::Point).size();
}

} // namespace

bool PrinterInstalled() {
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void PrepareChartPrinter(QPrinter& printer) {
    printer.setPageSize(ChartPageSize(PaperChoice::Local));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("Tessarine chart"));
}

bool PrintChartOn(QPrinter& printer, const ChartDocument& document, CellMarks marks) {
    // The painter's origin is the corner of the sheet only on a full page.
    printer.setFullPage(true);
    // Zeros stand for no range. Pages count from 1 with the chart first, so a range of 2 to 3
    // leaves the chart out and prints the copy plan's first two pages.
    int first = 0;
    int last = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        first = printer.fromPage();
        last = printer.toPage();
    }
    return PaintChartPages(printer, document, marks, pagePointsOf(printer), first, last);
}

PrintOutcome PrintChartWithDialog(QWidget* parent, const ChartDocument& document, CellMarks marks) {
    if (!PrinterInstalled()) {
        return PrintOutcome::NoPrinter;
    }
    QPrinter printer(QPrinter::HighResolution);
    PrepareChartPrinter(printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Print Chart"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted) {
        return PrintOutcome::Cancelled;
    }
    return PrintChartOn(printer, document, marks) ? PrintOutcome::Printed : PrintOutcome::Failed;
}

QPrintPreviewDialog* MakeChartPreview(QWidget* parent, const ChartDocument& document,
                                      CellMarks marks) {
    // The printer belongs to the dialog: it is deleted together with it.
    auto* printer = new QPrinter(QPrinter::HighResolution);
    PrepareChartPrinter(*printer);
    auto* dialog = new QPrintPreviewDialog(printer, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Print Preview"));
    // The dialog does not own a printer passed to it. destroyed comes after the dialog's own
    // destructor has run, so it no longer uses the printer.
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    // Painting may be asked for again after the caller's document is gone, hence the copy.
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested,
                     [copy = std::make_shared<const ChartDocument>(document),
                      marks](QPrinter* target) { PrintChartOn(*target, *copy, marks); });
    return dialog;
}

QString PrintOutcomeMessage(PrintOutcome outcome) {
    switch (outcome) {
    case PrintOutcome::NoPrinter:
        return QStringLiteral("No printer is installed, so the chart cannot be printed. "
                              "Save it as a PDF to print it elsewhere.");
    case PrintOutcome::Failed:
        return QStringLiteral("The chart could not be sent to the printer.");
    case PrintOutcome::Printed:
    case PrintOutcome::Cancelled:
        break;
    }
    return {};
}

} // namespace tessarine::chart
