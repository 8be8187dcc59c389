// The way from the main window to the "Edit Chart" windows: a preview's right-click menu,
// Ctrl+E on a preview with the focus, and the Design View's menu. The editor holds the
// job's session, so it stays usable after this window has closed.

#include <QAction>

#include "app/frmMain.h"
#include "editor/CopyModeWindow.h"
#include "editor/EditChartWindow.h"
#include "platform/qt/PictureBox.h"
#include "template/frmTemplate.h"

namespace tessarine {

void frmMain::OpenEditChart(int palette) {
    if (!ColorChoice.has_value() || palette < 1 || palette > palette::PaletteCount) {
        return;
    }
    editor::EditChartWindow::Open(session_, palette);
}

void frmMain::createEditChartShortcut() {
    auto* edit = new QAction(QStringLiteral("Edit Chart..."), this);
    edit->setObjectName(QStringLiteral("actionEditChart"));
    edit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    edit->setShortcutContext(Qt::WindowShortcut);
    connect(edit, &QAction::triggered, this, [this] {
        for (int p = 1; p <= palette::PaletteCount; ++p) {
            if (picTureD(p)->hasFocus()) {
                OpenEditChart(p);
                return;
            }
        }
    });
    addAction(edit);
}

void frmMain::offerEditChart(frmTemplate& chart) {
    // The Design View may outlive this window; its way to the editor needs only the job.
    chart.Commands().SetEditChart(
        [session = std::weak_ptr<job::JobSession>(session_)](int palette) {
            if (const std::shared_ptr<job::JobSession> shared = session.lock();
                shared && shared->Current().Charts().has_value()) {
                editor::EditChartWindow::Open(shared, palette);
            }
        });
    // And to Copy Mode, from its menu and from its Copy Plan window.
    chart.Commands().SetCopyMode([session = std::weak_ptr<job::JobSession>(session_)](int palette) {
        if (const std::shared_ptr<job::JobSession> shared = session.lock();
            shared && shared->Current().Charts().has_value()) {
            editor::CopyModeWindow::Open(shared, palette);
        }
    });
}

} // namespace tessarine
