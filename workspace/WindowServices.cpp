// modMain's window services: help and the end of the program.

#include "workspace/ModMain.h"

#include "platform/Help.h"
#include "platform/WindowRegistry.h"

namespace modMain {

void ShowHelp(int context) { Help::ShowHelp(context); }

void ExitProgram() { WindowRegistry::ExitProgram(); }

}  // namespace modMain
