#include "app/Corvala.h"

int main(int argc, char* argv[])
{
    CCorvalaApp app(argc, argv);
    CCommandLineInfo info;
    if (!app.ParseCommandLine(info) || !app.InitInstance(info))
        return 1;
    return app.exec();
}
