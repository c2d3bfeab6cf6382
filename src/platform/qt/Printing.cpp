/*
 * Shows the print dialog, then scales the caller's drawing onto one page.
 */
#include "platform/qt/Printing.h"

#include "platform/qt/ModalRun.h"

#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

bool PrintDrawing(QWidget* pParent, const QString& strDocumentName, QSize contentSize,
                  const std::function<void(QPainter&)>& draw)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(strDocumentName);
    QPrintDialog dialog(&printer, pParent);
    dialog.setWindowTitle(QObject::tr("Print"));
    // An empty size also stops here, which keeps the divisions below away from zero.
    if (RunModal(dialog) != QDialog::Accepted || contentSize.isEmpty())
        return false;

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const double screenDpi = pParent ? pParent->logicalDpiX() : 96.0;
    double scale = printer.resolution() / screenDpi;
    // At 1200 dpi against a 96 dpi screen the scale is 12.5; content 800 wide on a 9000-pixel page
    // lowers it to 11.25.
    scale = std::min({scale, page.width() / contentSize.width(), page.height() / contentSize.height()});
    painter.scale(scale, scale);
    // Set after scaling, so the clip is in content pixels.
    painter.setClipRect(QRect(QPoint(0, 0), contentSize));
    draw(painter);
    return painter.end();
}
