// Help is being built on another branch; until it is linked, the Help button
// of the speed-profile window does nothing. Weak, so the real ShowHelp wins.
// Delete this file once modMain::ShowHelp is defined in the workspace.
#include "workspace/ModMain.h"

namespace modMain {
__attribute__((weak)) void ShowHelp(int) {}
}  // namespace modMain
