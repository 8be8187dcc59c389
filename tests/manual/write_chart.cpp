// Not a test: writes a sample chart as PNG, SVG and PDF (numbers and symbols) into a
// folder, to look at.
#include <cstdio>

#include <QDir>
#include <QGuiApplication>

#include "chart/qt/ChartPainter.h"
#include "tests/support/SampleCharts.h"

// Builds one sample document and writes it once for each entry of a short list of file name,
// format and marks. The first failure prints its message and ends the run with 1, so files written
// before it stay in the folder.
int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    // Without a folder argument the files go into the current directory.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const int palette = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 7;
    using namespace tessarine::chart;
    const ChartDocument document = testing::SampleDocument(palette);
    struct Output {
        const char* name;
        ChartFormat format;
        CellMarks marks;
    };
    // Symbols are written as PDF only; the other three files show the same chart with numbers.
    for (const Output& output : {Output{"chart.png", ChartFormat::Png, CellMarks::Numbers},
                                 Output{"chart.svg", ChartFormat::Svg, CellMarks::Numbers},
                                 Output{"chart.pdf", ChartFormat::Pdf, CellMarks::Numbers},
                                 Output{"symbols.pdf", ChartFormat::Pdf, CellMarks::Symbols}}) {
        const ChartFileOptions options{.format = output.format, .marks = output.marks};
        // filePath() only joins folder and name and does not create the folder. The result tests
        // false on failure and then carries the error text.
        if (const auto written = WriteChartFile(
                document, QDir(folder).filePath(QString::fromLatin1(output.name)), options);
            !written) {
            std::fprintf(stderr, "%s\n", qPrintable(written.error()));
            return 1;
        }
    }
    return 0;
}
