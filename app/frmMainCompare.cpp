// The comparing aspect of the main window: a right-click on a preview or on the
// recommendation offers the "Compare Palettes" window, and the mapping chosen there becomes
// the current mapping, as if a mapping command had made it. A preview's menu also offers
// the palette commands (frmMainPalettes.cpp).

#include <QLabel>
#include <QMenu>

#include "app/CompareWindow.h"
#include "app/frmMain.h"
#include "job/qt/UndoActions.h"
#include "palette/Mappings.h"
#include "platform/qt/PictureBox.h"

namespace tessarine {

void frmMain::createCompareMenus() {
    // Only the right button: a left click on a preview still builds its chart.
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        platform::PictureBox* box = picTureD(p);
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this,
                [this, box, p](const QPoint& position) {
                    showCompareMenu(box->mapToGlobal(position), p);
                });
    }
    lblBest->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lblBest, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { showCompareMenu(lblBest->mapToGlobal(position), 0); });
}

void frmMain::showCompareMenu(const QPoint& globalPosition, int palette) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnuCompare"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("&Compare Palettes..."), this, &frmMain::OpenCompareWindow);
    if (palette >= 1) {
        QAction* edit = menu->addAction(QStringLiteral("&Edit Chart..."), this,
                                        [this, palette] { OpenEditChart(palette); });
        edit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
        edit->setEnabled(ColorChoice.has_value());
        menu->addSeparator();
        menu->addAction(tr("&Palettes..."), this, [this, palette] { OpenPalettesWindow(palette); });
        menu->addAction(tr("&Import Palettes..."), this,
                        [this, palette] { ImportPaletteFile(palette); });
        menu->addAction(tr("&Export Palettes..."), this, &frmMain::ExportPaletteFile);
    }
    job::AddUndoItems(*this, *menu);
    menu->popup(globalPosition);
}

void frmMain::OpenCompareWindow() {
    auto* window = qobject_cast<CompareWindow*>(compareWindow_.data());
    if (window == nullptr) {
        // A window of its own, owned by this one, so that it never outlives the palettes
        // and source it reads.
        window = new CompareWindow(
            PaletteColors, [this] { return palette::ReadSourcePixels(*picTureD(0)); },
            [this](const palette::MappingRequest& request, const palette::MappingResult& result) {
                UseMapping(request, result);
            },
            this);
        compareWindow_ = window;
    } else {
        window->Refresh();
    }
    showMappingInUse(*window);
    window->show();
    window->raise();
    window->activateWindow();
}

void frmMain::showMappingInUse(CompareWindow& window) const {
    const std::optional<job::MappingRecord>& mapping = Session().Current().Mapping();
    if (!mapping.has_value()) {
        return;
    }
    // The two buttons' mappings by method and measure (their random draws have no seed of
    // the window's); one handed over from the window with its strength and seed too.
    for (const palette::Method method : {palette::Method::Closest, palette::Method::Speckle}) {
        if (mapping->name == palette::MethodName(method)) {
            window.Choose(method, palette::Metric::Rgb);
            return;
        }
    }
    window.ShowMapping(mapping->request);
}

void frmMain::UseMapping(const palette::MappingRequest& request,
                         const palette::MappingResult& result) {
    if (!MayReplaceEdits()) {
        return;
    }
    // The job's news of the mapping draws the previews and the sentence, which names the
    // two palettes of least error total, as after either command, so that it always
    // describes PaletteError; the score's ranking is the Compare window's.
    storeMapping(request, palette::MappingTitle(request), result,
                 palette::ReadSourcePixels(*picTureD(0)), Previews::ToDraw);
}

} // namespace tessarine
