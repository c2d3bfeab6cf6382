#pragma once
// One QApplication for the whole test program (GoogleTest's main does not create one).
#include <QApplication>

inline QApplication& DialogTestApp()
{
    static int argc = 1;
    static char name[] = "corvala_dialogs_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// A fixture's first member, so that the application exists before any widget member.
struct CDialogTestAppInit {
    CDialogTestAppInit() { DialogTestApp(); }
};
