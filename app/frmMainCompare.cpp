// The comparing aspect of the main window: a right-click on a preview or on the
// recommendation offers the "Compare Palettes" window, and the mapping chosen there becomes
// the current mapping, as if a mapping command had made it. A preview's menu also offers
// the palette commands (frmMainPalettes.cpp).

#include <QLabel>
#include <QMenu>

#include "app/JobOwner.h"
#include "app/frmMain.h"
#include "job/qt/UndoActions.h"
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
    JobOwner* owner = owner_.get();
    menu->addAction(QStringLiteral("&Compare Palettes..."), owner, &JobOwner::OpenCompareWindow);
    if (palette >= 1) {
        QAction* edit = menu->addAction(QStringLiteral("&Edit Chart..."), owner,
                                        [owner, palette] { owner->OpenEditChart(palette); });
        edit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
        edit->setEnabled(ColorChoice.has_value());
        QAction* again = menu->addAction(tr("&Map Palette Again"), owner,
                                         [owner, palette] { owner->MapPaletteAgain(palette); });
        again->setEnabled(ColorChoice.has_value());
        menu->addSeparator();
        menu->addAction(tr("&Palettes..."), owner,
                        [owner, palette] { owner->OpenPalettesWindow(palette); });
        menu->addAction(tr("&Import Palettes..."), owner,
                        [owner, palette] { owner->ImportPaletteFile(palette); });
        menu->addAction(tr("&Export Palettes..."), owner, &JobOwner::ExportPaletteFile);
    }
    job::AddUndoItems(*this, *menu);
    owner->AddProjectItems(*menu);
    menu->popup(globalPosition);
}

} // namespace tessarine
