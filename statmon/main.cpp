// RV44XSM.exe: the status monitor's program entry.
#include <winplat/process/command_line.h>

#include "statmon.h"

int main() { return StatusMonitorMain(GetModuleHandleA(nullptr), winplat::CommandLineTail(GetCommandLineA())); }
