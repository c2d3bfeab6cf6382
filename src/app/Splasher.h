#pragma once
// The splash screen shown while the program starts. Qt keeps every widget on the main thread, so the
// "thread" is a main-thread window that a local event loop keeps painting and draggable for the
// splash time, while the main window is not yet built.
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    CSplashWnd();
    ~CSplashWnd() override;

    // Loads the picture of the bitmap id, sizes the window to it and centres it on the screen.
    bool Create(int nBitmapId);

    bool m_bOkToClose = false;
    QPixmap m_bmpSplash;
    QList<QRgb> m_palSplash; // the picture's colour table; Qt maps it to the display itself
    int m_nHeight = 0;
    int m_nWidth = 0;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    bool m_bDragging = false;
    QPoint m_ptDragOffset;
};

class CSplashThread {
public:
    CSplashThread() = default;
    CSplashThread(const CSplashThread&) = delete;
    CSplashThread& operator=(const CSplashThread&) = delete;

    void SetSplashBitmap(int nBitmapId) { m_nBitmapId = nBitmapId; }
    // Creates and shows the splash window.
    bool InitInstance();
    // Keeps the splash window painting and draggable for nMilliseconds.
    void Run(int nMilliseconds);
    // Lets the window close and closes it.
    void CloseSplash();

    CSplashWnd m_wndSplash;

private:
    int m_nBitmapId = 0;
};
