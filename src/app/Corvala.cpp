/*
 * Sets up the application, reads its command line and runs the start-up sequence. The constructor
 * installs the message box handler that later messages go through, ParseCommandLine fills a
 * CCommandLineInfo, and InitInstance uses it to show the splash, build the document and the frame
 * around it, and load the first image. The destructor takes these down in the reverse order.
 */
#include "app/Corvala.h"

#include "app/MainFrm.h"
#include "app/Splasher.h"
#include "io/ImageIo.h"
#include "dib/CorvalaDoc.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/UserSettings.h"
#include "res/Resource.h"
#include "res/ResourceImages.h"
#include "view/CorvalaView.h"
#include "res/StringTable.h"

#include <QCommandLineParser>

#include <cstdio>

CCorvalaApp::CCorvalaApp(int& argc, char** argv) : QApplication(argc, argv)
{
    // The per-user settings (the recent-file list) live under this key.
    setOrganizationName("Corvala");
    setApplicationName("Corvala");
    // No display name: Qt would append it to every caption ("Mask Settings — Corvala").
    setApplicationVersion("1.0");
    setWindowIcon(ApplicationIcon());
    InstallQtMessageBoxHandler();
    InitImageIo();
}

CCorvalaApp::~CCorvalaApp()
{
    // The frame holds a reference to the document, so it goes first. The message handler is
    // removed last, so that it is still in place while both are destroyed.
    m_pMainFrame.reset();
    m_pDocument.reset();
    SetMessageBoxHandler({});
}

bool CCorvalaApp::ParseCommandLine(CCommandLineInfo& info)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(tr("Workbench for classic image-processing algorithms on .bmp images."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument("file", tr("The image to open (BMP, PNG, JPEG, TIFF, WebP, GIF, PBM/PGM/PPM)."), "[file]");
    const QCommandLineOption splash("splash-ms", tr("Show the splash screen for <ms> milliseconds (default 6500)."),
                                    "ms", QString::number(info.nSplashMilliseconds));
    parser.addOption(splash);
    parser.process(arguments());

    bool bOk = false;
    const int nSplash = parser.value(splash).toInt(&bOk);
    // Text such as "abc", an empty value or a number too large for int clears bOk. "-5" converts
    // well and is caught by the second test, while 0 is accepted.
    if (!bOk || nSplash < 0) {
        std::fprintf(stderr, "corvala: --splash-ms needs a number of milliseconds, not \"%s\"\n",
                     qPrintable(parser.value(splash)));
        return false;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fprintf(stderr, "corvala: only one file can be opened\n");
        return false;
    }
    // Written only after both checks, so a false return leaves the caller's values as they were.
    info.nSplashMilliseconds = nSplash;
    info.strFileName = files.isEmpty() ? QString() : files.constFirst();
    return true;
}

bool CCorvalaApp::InitInstance(const CCommandLineInfo& info)
{
    CSplashThread splash;
    splash.SetSplashBitmap(IDB_SPLASH);
    if (!splash.InitInstance()) {
        ShowMessageBox("Failed to create splash screen", LoadString(AFX_IDS_APP_TITLE), MB_OK | MB_ICONSTOP);
        return false;
    }
    splash.Run(info.nSplashMilliseconds);

    ApplyPixelLimitSetting();
    m_pDocument = std::make_unique<CCorvalaDoc>();
    m_pMainFrame = std::make_unique<CMainFrame>(*m_pDocument);
    m_pMainFrame->GetActiveView()->RestoreKeptSettings();
    // The comma expression makes a new document count as success. Only a named file that fails to
    // open ends the start-up, before the frame was ever shown.
    const bool bProcessed = info.strFileName.isEmpty() ? (m_pMainFrame->OnFileNew(), true)
                                                       : m_pMainFrame->OpenDocumentFile(info.strFileName);
    if (!bProcessed) {
        splash.CloseSplash();
        return false;
    }
    m_pMainFrame->show();
    splash.CloseSplash();

    ShowMessageBox("Load a any color or grey .bmp image from the hard disk.\nThe pixel co-ordinates  under the "
                   "cursor appears \nin the left hand corner of the status bar.",
                   "Corvala-Information", MB_ICONINFORMATION);
    return true;
}
