#include "app/Corvala.h"
#include "platform/MemoryBudget.h"

#if defined(__SANITIZE_ADDRESS__)
// The font library keeps its caches until the process ends; the desktop bus library leaves a buffer
// of its own behind at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
#endif

int main(int argc, char* argv[])
{
    FitAllocatorToAddressLimit();
    CCorvalaApp app(argc, argv);
    CCommandLineInfo info;
    if (!app.ParseCommandLine(info) || !app.InitInstance(info))
        return 1;
    return app.exec();
}
