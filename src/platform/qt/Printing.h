#pragma once
// Printing a drawing: the print dialog (through RunModal), then one page drawn by the caller.
#include <QPainter>
#include <QSize>
#include <QWidget>

#include <functional>

// Asks for a printer and prints `draw`, which paints `contentSize` pixels of the screen's drawing.
// The picture keeps its size on screen (screen pixels at the screen's resolution), shrunk only when
// it would not fit the page. Returns false when the user cancelled or nothing could be printed.
bool PrintDrawing(QWidget* pParent, const QString& strDocumentName, QSize contentSize,
                  const std::function<void(QPainter&)>& draw);
