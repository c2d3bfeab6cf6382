#pragma once
// The system clipboard, for pictures and texts.
#include <QImage>

// Replaces the clipboard's contents with the picture; a null picture just empties it.
void PutImageOnClipboard(const QImage& image);

// Replaces the clipboard's contents with the text.
void PutTextOnClipboard(const QString& strText);
