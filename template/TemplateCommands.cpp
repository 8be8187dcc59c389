/*
 * Gives a chart window its commands for exporting, printing, previewing and copying the chart,
 * with a menu and shortcuts as triggers. SetDocument stores the chart that they work on, and until
 * it is called the commands return without doing anything. Exporting, printing, previewing and
 * copying pass the chart through Outgoing, which adds the copied cells, and ask Marks or SaveMarks
 * how to label the cells at that moment. The editor, Copy Mode and the copied cells come from
 * callbacks set from outside; each setter ends in updateEnabled so that the actions match what is
 * available.
 */
#include "template/TemplateCommands.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QWidget>

#include "chart/qt/ChartPrinting.h"
#include "chart/qt/CopyPlanWindow.h"
#include "dialogs/qt/QtFileDialog.h"
#include "platform/qt/WindowPlacement.h"

namespace tessarine::templates {
namespace {

using chart::ChartFormat;

// The picture on the clipboard: the chart's page at a resolution that pastes at a
// useful size into documents and editors.
constexpr int ClipboardDpi = 150;

// The filter text is both shown in the dialog and compared whole in ResolveSaveName, and it is
// read as Latin-1. The suffix must be lower case and without its dot, because it is compared with
// a lowercased suffix and appended after a '.'.
struct SaveFormat {
    ChartFormat format;
    const char* filter;
    const char* suffix;
};

// The order matters: the dialog lists the filters in this order, and the first entry is the format
// used when neither the extension nor the filter matches one.
constexpr SaveFormat SaveFormats[] = {
    {ChartFormat::Pdf, "PDF document, chart and copy plan (*.pdf)", "pdf"},
    {ChartFormat::Svg, "SVG drawing (*.svg)", "svg"},
    {ChartFormat::Png, "PNG picture, 300 dpi (*.png)", "png"},
};

} // namespace

// The object, its actions and its menu are all children of the window, so they are destroyed with
// it and need no deletes here. updateEnabled comes last because it dereferences the actions made
// above it.
TemplateCommands::TemplateCommands(QWidget& window) : QObject(&window), window_(window) {
    const auto makeAction = [&](const QString& text, const QKeySequence& shortcut) {
        auto* action = new QAction(text, &window_);
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only for an action that belongs to a widget; adding it to the window
        // keeps the keys working while the menu is closed.
        window_.addAction(action);
        return action;
    };
    save_ = makeAction(QStringLiteral("Export Chart..."),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    print_ = makeAction(QStringLiteral("Print..."), QKeySequence(Qt::CTRL | Qt::Key_P));
    preview_ = makeAction(QStringLiteral("Print Preview..."), QKeySequence());
    copy_ = makeAction(QStringLiteral("Copy Chart"), QKeySequence(Qt::CTRL | Qt::Key_C));
    plan_ = makeAction(QStringLiteral("Copy Plan..."), QKeySequence());
    // Made without makeAction, as it has no shortcut and is reached through the menu. Nothing is
    // connected to it: Marks reads the tick when a command runs.
    symbols_ = new QAction(QStringLiteral("Symbols Instead of Numbers"), &window_);
    symbols_->setCheckable(true);

    connect(save_, &QAction::triggered, this, [this] { SaveChartAs(); });
    connect(print_, &QAction::triggered, this, [this] { PrintChart(); });
    connect(preview_, &QAction::triggered, this, [this] { PreviewChart(); });
    connect(copy_, &QAction::triggered, this, [this] { CopyChart(); });
    connect(plan_, &QAction::triggered, this, [this] { ShowCopyPlan(); });
    // The action exists with its shortcut from the start, but SetEditChart is what puts it on the
    // menu. The handler reads openEditor_ when triggered, so a replaced opener needs no new
    // connection.
    edit_ = makeAction(QStringLiteral("Edit Chart..."), QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(edit_, &QAction::triggered, this, [this] {
        if (openEditor_ && document_.has_value()) {
            openEditor_(document_->caption.palette);
        }
    });

    copyMode_ = makeAction(QStringLiteral("Copy Mode..."), QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(copyMode_, &QAction::triggered, this, [this] {
        if (openCopyMode_ && document_.has_value()) {
            openCopyMode_(document_->caption.palette);
        }
    });

    markCopied_ = new QAction(QStringLiteral("Mark Copied Cells"), &window_);
    markCopied_->setCheckable(true);
    markCopied_->setToolTip(
        QStringLiteral("Saved, printed and copied charts strike through the cells marked done"));

    menu_ = new QMenu(&window_);
    menu_->addAction(save_);
    menu_->addSeparator();
    menu_->addAction(print_);
    menu_->addAction(preview_);
    menu_->addSeparator();
    menu_->addAction(copy_);
    menu_->addAction(plan_);
    menu_->addSeparator();
    menu_->addAction(symbols_);
    menu_->addAction(markCopied_);
    updateEnabled();
}

// Passing an empty function disables the item but leaves its tick as it was, which is why Outgoing
// tests both the tick and the callback.
void TemplateCommands::SetCopiedCells(std::function<std::bitset<chart::GridCells>()> copied) {
    copied_ = std::move(copied);
    updateEnabled();
}

// Needs a stored document, which callers check first. It changes a copy, so the copied cells never
// enter document_, and it asks the callback afresh for each output.
chart::ChartDocument TemplateCommands::Outgoing() const {
    chart::ChartDocument document = *document_;
    if (markCopied_->isChecked() && copied_) {
        document.copied = copied_();
    }
    return document;
}

TemplateCommands::~TemplateCommands() = default;

chart::CopyPlanWindow* TemplateCommands::CopyPlan() const {
    return copyPlan_.data();
}

QPrintPreviewDialog* TemplateCommands::Preview() const {
    return previewDialog_.data();
}

// An open copy plan follows the new chart at once. An open preview is not handed it; that takes
// another PreviewChart.
void TemplateCommands::SetDocument(chart::ChartDocument document) {
    document_ = std::move(document);
    if (copyPlan_) {
        copyPlan_->SetDocument(*document_);
    }
    updateEnabled();
}

void TemplateCommands::SetEditChart(std::function<void(int palette)> open) {
    // The command joins the menu once, however often the opener is taken away and set again.
    if (open && !menu_->actions().contains(edit_)) {
        // After the insertion the old first item is at index 1, so the separator put before it
        // falls between Edit Chart and Export Chart.
        menu_->insertAction(menu_->actions().value(0), edit_);
        menu_->insertSeparator(menu_->actions().value(1));
    }
    openEditor_ = std::move(open);
    updateEnabled();
}

void TemplateCommands::SetCopyMode(std::function<void(int palette)> open) {
    if (open && !menu_->actions().contains(copyMode_)) {
        menu_->insertAction(plan_, copyMode_);
    }
    // The opener is stored before copyPlanOpener is called, since that reads openCopyMode_ to
    // decide whether to return an empty function.
    openCopyMode_ = std::move(open);
    if (copyPlan_) {
        copyPlan_->SetCopyMode(copyPlanOpener());
    }
    updateEnabled();
}

// The returned function looks up the opener and the palette when it is called, so it opens the
// chart stored then, not the one stored when it was handed out.
std::function<void()> TemplateCommands::copyPlanOpener() {
    if (!openCopyMode_) {
        return {};
    }
    return [this] {
        if (openCopyMode_ && document_.has_value()) {
            openCopyMode_(document_->caption.palette);
        }
    };
}

const chart::ChartDocument* TemplateCommands::Document() const {
    // Points into document_, so what it shows changes with the next SetDocument; copy the chart to
    // keep it.
    return document_.has_value() ? &*document_ : nullptr;
}

chart::CellMarks TemplateCommands::Marks() const {
    return symbols_->isChecked() ? chart::CellMarks::Symbols : chart::CellMarks::Numbers;
}

// The blank choice counts only together with symbols: with numbers it is remembered but has no
// effect. Only saving uses this; printing, preview and the clipboard use Marks.
chart::CellMarks TemplateCommands::SaveMarks() const {
    if (Marks() == chart::CellMarks::Symbols && commonestBlank_) {
        return chart::CellMarks::SymbolsBlankCommonest;
    }
    return Marks();
}

void TemplateCommands::updateEnabled() {
    for (QAction* action : {save_, print_, preview_, copy_, plan_}) {
        action->setEnabled(document_.has_value());
    }
    edit_->setEnabled(document_.has_value() && openEditor_ != nullptr);
    copyMode_->setEnabled(document_.has_value() && openCopyMode_ != nullptr);
    markCopied_->setEnabled(copied_ != nullptr);
}

void TemplateCommands::tell(const QString& title, const QString& text) {
    if (on_message) {
        on_message(title, text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, &window_);
    // Plain text stops Qt from reading a message that looks like markup as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QStringList TemplateCommands::SaveFilters() {
    QStringList filters;
    for (const SaveFormat& format : SaveFormats) {
        filters << QString::fromLatin1(format.filter);
    }
    return filters;
}

// With the PDF filter chosen, "cat.PNG" stays as typed and is a PNG, because a known extension
// wins. "photo.v2" with the SVG filter becomes "photo.v2.svg", as "v2" is no known extension. An
// empty filter falls back to PDF.
std::pair<QString, ChartFormat> TemplateCommands::ResolveSaveName(const QString& typed,
                                                                  const QString& selectedFilter) {
    const QString suffix = QFileInfo(typed).suffix().toLower();
    for (const SaveFormat& format : SaveFormats) {
        if (suffix == QLatin1String(format.suffix)) {
            return {typed, format.format};
        }
    }
    const SaveFormat* chosen = &SaveFormats[0];
    for (const SaveFormat& format : SaveFormats) {
        if (selectedFilter == QLatin1String(format.filter)) {
            chosen = &format;
        }
    }
    return {typed + QLatin1Char('.') + QLatin1String(chosen->suffix), chosen->format};
}

QString TemplateCommands::SuggestedName(const chart::ChartDocument& document) {
    // "<picture>-pNN", the name tessarine-chart gives the same chart; the built-in
    // picture, and a name of dots alone, go by "picture".
    QString stem =
        QFileInfo(QString::fromStdString(document.caption.pictureName)).completeBaseName();
    // An empty stem passes too, as 0 equals 0. Only the last extension has been cut off:
    // "photo.v2.jpg" with palette 7 gives "photo.v2-p07", whose ending is no known extension, so
    // the chosen filter's is added on saving.
    if (stem.count(QLatin1Char('.')) == stem.size()) {
        stem = QStringLiteral("picture");
    }
    return QStringLiteral("%1-p%2").arg(stem).arg(document.caption.palette, 2, 10,
                                                  QLatin1Char('0'));
}

void TemplateCommands::SaveChartAs() {
    if (!document_) {
        return;
    }
    // The checked dialog takes a typed name with a double quote in it as one name, where
    // QFileDialog alone would read the quote as the start of a list and save elsewhere.
    dialogs::CheckedFileDialog dialog(&window_, 0);
    dialog.setWindowTitle(QStringLiteral("Export Chart"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(SaveFilters());
    dialog.setDirectory(lastFolder_.isEmpty() ? QDir::homePath() : lastFolder_);
    // The file written may carry an extension that the dialog does not know of yet (that
    // of the chosen filter), so the question before replacing a file is asked here.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.selectFile(SuggestedName(*document_));
    // Qt's own file dialog lays itself out in a grid; the option goes in a row under it.
    auto* blank = new QCheckBox(QStringLiteral("Leave the commonest colour &blank"), &dialog);
    blank->setObjectName(QStringLiteral("commonestBlank"));
    blank->setToolTip(QStringLiteral("With symbols, the cells of the colour that fills most "
                                     "of the chart are left empty."));
    blank->setChecked(commonestBlank_);
    blank->setEnabled(Marks() == chart::CellMarks::Symbols);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        grid->addWidget(blank, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // Stored before SaveChartTo, whose SaveMarks reads it. The choice survives a "No" to replacing
    // the file, but cancelling the dialog drops it.
    commonestBlank_ = blank->isChecked();
    const QString typed = dialog.chosenPath();
    if (typed.isEmpty()) {
        return;
    }
    lastFolder_ = QFileInfo(typed).absolutePath();
    // The question must concern the resolved name: "photo-p07" typed with the PDF filter means
    // "photo-p07.pdf". SaveChartTo resolves the same two inputs again and so reaches the same
    // path.
    const QString path = ResolveSaveName(typed, dialog.selectedNameFilter()).first;
    if (QFileInfo::exists(path)) {
        // The whole path: the same name may well stand in another folder too.
        QMessageBox replace(QMessageBox::Question, QStringLiteral("Export Chart"),
                            QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())),
                            QMessageBox::Yes | QMessageBox::No, &window_);
        replace.setTextFormat(Qt::PlainText);
        if (replace.exec() != QMessageBox::Yes) {
            return;
        }
    }
    SaveChartTo(typed, dialog.selectedNameFilter());
}

// Does not ask before replacing an existing file; that question belongs to SaveChartAs.
bool TemplateCommands::SaveChartTo(const QString& typed, const QString& selectedFilter) {
    if (!document_) {
        return false;
    }
    const auto [path, format] = ResolveSaveName(typed, selectedFilter);
    const chart::ChartFileOptions options{.format = format, .marks = SaveMarks()};
    if (const auto written = chart::WriteChartFile(Outgoing(), path, options); !written) {
        tell(QStringLiteral("Save Chart"), written.error());
        return false;
    }
    return true;
}

void TemplateCommands::PrintChart() {
    if (!document_) {
        return;
    }
    const chart::PrintOutcome outcome = chart::PrintChartWithDialog(&window_, Outgoing(), Marks());
    const QString message = chart::PrintOutcomeMessage(outcome);
    // An outcome with an empty message is passed over in silence.
    if (!message.isEmpty()) {
        tell(QStringLiteral("Print Chart"), message);
    }
}

void TemplateCommands::PreviewChart() {
    if (!document_) {
        return;
    }
    // An earlier preview is closed first, because previewDialog_ can follow only one.
    if (previewDialog_) {
        previewDialog_->close();
    }
    previewDialog_ = chart::MakeChartPreview(&window_, Outgoing(), Marks());
    previewDialog_->resize(760, 900);
    platform::WindowPlacement::Keep(previewDialog_, QStringLiteral("PrintPreview"));
    // open returns at once, unlike exec, so the dialog has to outlive this call.
    previewDialog_->open();
}

void TemplateCommands::CopyChart() {
    if (!document_) {
        return;
    }
    QGuiApplication::clipboard()->setImage(
        chart::RenderChartImage(Outgoing(), Marks(), ClipboardDpi));
}

void TemplateCommands::ShowCopyPlan() {
    if (!document_) {
        return;
    }
    // Closing the window deletes it and the QPointer then reads as null, so the next call builds a
    // new one. A window still open is only brought forward, as SetDocument and SetCopyMode have
    // kept it current.
    if (!copyPlan_) {
        copyPlan_ = new chart::CopyPlanWindow(&window_);
        copyPlan_->setAttribute(Qt::WA_DeleteOnClose);
        copyPlan_->SetDocument(*document_);
        copyPlan_->SetCopyMode(copyPlanOpener());
        // Called after the chart and opener are set, so the listener gets a filled window, and
        // once for each window made.
        if (on_copy_plan) {
            on_copy_plan(*copyPlan_);
        }
    }
    copyPlan_->show();
    copyPlan_->raise();
    copyPlan_->activateWindow();
}

} // namespace tessarine::templates
