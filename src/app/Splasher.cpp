/*
 * Shows a frameless picture window, waits, and closes it on request. SetSplashBitmap comes first,
 * then InitInstance, which loads the picture and shows the window; Run turns a local event loop
 * for the splash time, and CloseSplash ends it. Until CloseSplash sets m_bOkToClose the window
 * ignores requests to close.
 */
#include "app/Splasher.h"

#include "res/Resource.h"
#include "res/ResourceImages.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {
// Other ids give a null image of size 0 x 0, which InitInstance tests for.
QImage LoadBitmapResource(int nBitmapId) { return nBitmapId == IDB_SPLASH ? SplashPicture() : QImage(); }
} // namespace

CSplashWnd::CSplashWnd() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    // Qt no longer clears the background, so paintEvent has to cover the whole window.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
}

CSplashWnd::~CSplashWnd() = default;

bool CSplashWnd::Create(int nBitmapId)
{
    const QImage picture = LoadBitmapResource(nBitmapId);
    m_nWidth = picture.width();
    m_nHeight = picture.height();
    m_palSplash = picture.colorTable();
    m_bmpSplash = QPixmap::fromImage(picture);
    setFixedSize(m_nWidth, m_nHeight);
    if (const QScreen* pScreen = QGuiApplication::primaryScreen()) {
        QRect rcWindow(0, 0, m_nWidth, m_nHeight);
        rcWindow.moveCenter(pScreen->geometry().center());
        move(rcWindow.topLeft());
    }
    return true;
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_bmpSplash);
}

void CSplashWnd::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
        return;
    // The window manager moves the window as if its title bar had been grabbed; without one, the
    // window follows the mouse itself.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_bDragging = true;
    // Pressed at 510,420 with the window at 400,300, the offset is 110,120; a move to 530,425 then
    // puts the window at 420,305.
    m_ptDragOffset = pEvent->globalPosition().toPoint() - pos();
}

void CSplashWnd::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (m_bDragging)
        move(pEvent->globalPosition().toPoint() - m_ptDragOffset);
}

void CSplashWnd::mouseReleaseEvent(QMouseEvent*) { m_bDragging = false; }

void CSplashWnd::closeEvent(QCloseEvent* pEvent)
{
    if (m_bOkToClose)
        pEvent->accept();
    else
        pEvent->ignore();
}

bool CSplashThread::InitInstance()
{
    if (!m_wndSplash.Create(m_nBitmapId))
        return false;
    // A missing picture leaves a 0 x 0 window, which is never mapped.
    if (m_wndSplash.m_nWidth > 0 && m_wndSplash.m_nHeight > 0)
        m_wndSplash.show();
    return true;
}

void CSplashThread::Run(int nMilliseconds)
{
    QEventLoop loop;
    if (nMilliseconds > 0) {
        QTimer::singleShot(nMilliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    } else {
        // Handles what is already waiting, such as the first paint, and returns; mouse and key
        // events stay queued.
        loop.processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void CSplashThread::CloseSplash()
{
    // Must come before close(), because closeEvent ignores the request while the flag is false.
    m_wndSplash.m_bOkToClose = true;
    m_wndSplash.close();
}
