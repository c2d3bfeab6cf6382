#pragma once
// SIGINT and SIGTERM ask the running command to stop, as Cancel does in the window; a second one ends
// the program at once (the handler resets itself).
void InstallCancelSignalHandlers();
bool IsCancelSignalled();
