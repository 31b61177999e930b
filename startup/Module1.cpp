#include "Module1.h"

#include "frmMain.h"
#include "frmSplash.h"

namespace Module1 {

frmSplash* Main(bool autoSearch) {
  SplashTimerOn = true;
  auto* splash = new frmSplash;
  splash->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(splash, &frmSplash::showMainWindow, splash, [autoSearch] {
    auto* main = new frmMain;
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
    if (autoSearch) main->startAutoSearch();
  });
  splash->show();
  splash->activateWindow();
  return splash;
}

}  // namespace Module1
