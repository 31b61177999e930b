// The start procedure and the state it shares with the splash.
#pragma once

class frmSplash;

namespace Module1 {

// Whether the splash's timer may run when the splash is activated.
inline bool SplashTimerOn = false;

// Shows the splash, which brings up the main window 1.5 s later (or at once when clicked).
// With autoSearch the main window starts a port and baud-rate search as soon as it is shown.
// Both windows delete themselves when closed; the program ends with the last one.
frmSplash* Main(bool autoSearch = false);

}  // namespace Module1
