#pragma once
// CCorvalaApp, the application: its start-up sequence binds the document, the main frame and the view.
#include <QApplication>
#include <QString>

#include <memory>

class CCorvalaDoc;
class CMainFrame;

// What the command line asks for.
struct CCommandLineInfo {
    QString strFileName;            // the image to open, or empty for a new document
    int nSplashMilliseconds = 6500; // how long the splash screen stays up
};

class CCorvalaApp : public QApplication {
    Q_OBJECT
public:
    CCorvalaApp(int& argc, char** argv);
    ~CCorvalaApp() override;

    // Parses the command line (exits on --help and --version); false with a message on bad usage.
    bool ParseCommandLine(CCommandLineInfo& info);
    // Splash, main frame with the first document, information box. False ends the program.
    bool InitInstance(const CCommandLineInfo& info);

    CMainFrame* GetMainWnd() const { return m_pMainFrame.get(); }

private:
    std::unique_ptr<CCorvalaDoc> m_pDocument;
    std::unique_ptr<CMainFrame> m_pMainFrame;
};
