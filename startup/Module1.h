// The start procedure and the state it shares with the splash.
#pragma once

class frmSplash;

namespace Module1 {

// Whether the splash's timer may run when the splash is activated.
inline bool SplashTimerOn = false;

}  // namespace Module1
