#pragma once
// The system clipboard, for pictures.
#include <QImage>

// Replaces the clipboard's contents with the picture; a null picture just empties it.
void PutImageOnClipboard(const QImage& image);
