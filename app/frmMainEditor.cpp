// Ctrl+E on a preview with the focus opens that palette's "Edit Chart" window. The editor
// holds the job's session, so it stays usable after this window has closed.

#include <QAction>

#include "app/JobOwner.h"
#include "app/frmMain.h"
#include "platform/qt/PictureBox.h"

namespace tessarine {

void frmMain::createEditChartShortcut() {
    auto* edit = new QAction(QStringLiteral("Edit Chart..."), this);
    edit->setObjectName(QStringLiteral("actionEditChart"));
    edit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    edit->setShortcutContext(Qt::WindowShortcut);
    connect(edit, &QAction::triggered, this, [this] {
        for (int p = 1; p <= palette::PaletteCount; ++p) {
            if (picTureD(p)->hasFocus()) {
                owner_->OpenEditChart(p);
                return;
            }
        }
    });
    addAction(edit);
}

} // namespace tessarine
