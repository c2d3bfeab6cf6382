#include "res/ResourceImages.h"

// Placeholder until the pictures land.
QImage ToolbarImage(int) { QImage i(16, 15, QImage::Format_RGB32); i.fill(Qt::lightGray); return i; }
QIcon ApplicationIcon() { return QIcon(); }
QCursor NoImageCursor() { return QCursor(Qt::ArrowCursor); }
QImage SplashPicture() { QImage i(560, 341, QImage::Format_Indexed8); i.setColorCount(1); i.setColor(0, 0xff303060); i.fill(0); return i; }
