#pragma once
// The program's own pictures, drawn by the project: toolbar images, icon 128, cursor 104, the splash
// picture (bitmap 165).
#include <QCursor>
#include <QIcon>
#include <QImage>

// Image i (0..8) of toolbar 128, 16 x 15, in button order: open, edge detect, output type, inverse,
// RGB histogram, formula type, mask, watershed, genetic optimisation.
QImage ToolbarImage(int nIndex);
QIcon ApplicationIcon();          // icon 128
QImage ApplicationIconImage(int nSize); // icon 128 drawn at nSize x nSize (ARGB)
QCursor NoImageCursor();          // cursor 104, over the view while no image is loaded
QImage SplashPicture();           // bitmap 165: 560 x 341, 256 colours (QImage::Format_Indexed8)
