/*
 * Passes pictures and texts to Qt's clipboard and does nothing when there is none.
 */
#include "platform/qt/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void PutImageOnClipboard(const QImage& image)
{
    QClipboard* pClipboard = QGuiApplication::clipboard();
    if (!pClipboard)
        return;
    // Comes before the null check, so old contents go either way.
    pClipboard->clear();
    if (!image.isNull())
        pClipboard->setImage(image);
}

void PutTextOnClipboard(const QString& strText)
{
    if (QClipboard* pClipboard = QGuiApplication::clipboard())
        pClipboard->setText(strText);
}
