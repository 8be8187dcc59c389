#include "app/frmMain.h"

namespace tessarine {

void frmMain::LoadSourcePicture() {}

} // namespace tessarine
