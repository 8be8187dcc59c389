#pragma once

#include <QString>

#include "chart/ChartDocument.h"
#include "chart/qt/ChartPainter.h"

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace tessarine::chart {

enum class PrintOutcome { Printed, Cancelled, NoPrinter, Failed };

// True when at least one printer is installed.
bool PrinterInstalled();

// A printer set up for a chart: the local paper, portrait, the whole sheet as the page
// (the chart keeps its own margins).
void PrepareChartPrinter(QPrinter& printer);

// Prints the chart and its copy plan on `printer`, the pages it asks for; false when the
// printer cannot be painted on.
bool PrintChartOn(QPrinter& printer, const ChartDocument& document, CellMarks marks);

// Asks for a printer with the system's print dialog and prints. With no printer installed
// nothing is shown and the outcome says so.
PrintOutcome PrintChartWithDialog(QWidget* parent, const ChartDocument& document, CellMarks marks);

// A print preview of the chart and its copy plan, not yet shown; it keeps a copy of the
// document and deletes itself when closed.
QPrintPreviewDialog* MakeChartPreview(QWidget* parent, const ChartDocument& document,
                                      CellMarks marks);

// The sentence that tells the user what went wrong with printing, empty when nothing did.
QString PrintOutcomeMessage(PrintOutcome outcome);

} // namespace tessarine::chart
