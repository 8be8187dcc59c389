#include "app/frmMain.h"

namespace tessarine {

void frmMain::BuildTemplate(int palette) { (void)palette; }

} // namespace tessarine
