// The comparing aspect of the main window: a right-click on a preview or on the
// recommendation offers the "Compare Palettes" window, and the mapping chosen there becomes
// the current mapping, as if a mapping command had made it.

#include <QLabel>
#include <QMenu>

#include "app/CompareWindow.h"
#include "app/frmMain.h"
#include "palette/Mappings.h"
#include "platform/qt/PictureBox.h"

namespace tessarine {

void frmMain::createCompareMenus() {
    // Only the right button: a left click on a preview still builds its chart.
    for (int p = 1; p <= palette::PaletteCount; ++p) {
        platform::PictureBox* box = picTureD(p);
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(
            box, &QWidget::customContextMenuRequested, this,
            [this, box](const QPoint& position) { showCompareMenu(box->mapToGlobal(position)); });
    }
    lblBest->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lblBest, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { showCompareMenu(lblBest->mapToGlobal(position)); });
}

void frmMain::showCompareMenu(const QPoint& globalPosition) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnuCompare"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("&Compare Palettes..."), this, &frmMain::OpenCompareWindow);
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
    // A mapping handed back from the window, with its strength and seed, while it is still
    // the one in use; otherwise one of the two buttons', known by its name.
    if (comparedMapping_.has_value() && MappingName == palette::MappingTitle(*comparedMapping_)) {
        window.ShowMapping(*comparedMapping_);
        return;
    }
    for (const palette::Method method : {palette::Method::Closest, palette::Method::Speckle}) {
        if (MappingName == palette::MethodName(method)) {
            window.Choose(method, palette::Metric::Rgb);
        }
    }
}

void frmMain::UseMapping(const palette::MappingRequest& request,
                         const palette::MappingResult& result) {
    comparedMapping_ = request;
    storeMapping(result);
    const auto previews = previewSurfaces();
    palette::DrawPreviews(PaletteColors, *ColorChoice, previews);
    MappingName = palette::MappingTitle(request);
    // The sentence names the two palettes of least error total, as after either command, so
    // that it always describes PaletteError; the score's ranking is the Compare window's.
    showRecommendation();
}

} // namespace tessarine
