#include "res/ResourceImages.h"
QImage SplashPicture() { QImage i(560, 341, QImage::Format_Indexed8); i.setColorCount(1); i.setColor(0, 0xff303060); i.fill(0); return i; }
