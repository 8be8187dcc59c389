// The "Design View"'s commands beside its chart: the right-click menu. What the commands
// do lives in TemplateCommands.
#include <QContextMenuEvent>
#include <QMenu>

#include "template/frmTemplate.h"

namespace tessarine {

TemplateCommands* frmTemplate::makeCommands() {
    return new TemplateCommands(*this);
}

void frmTemplate::contextMenuEvent(QContextMenuEvent* event) {
    commands_->Menu()->popup(event->globalPos());
    event->accept();
}

} // namespace tessarine
