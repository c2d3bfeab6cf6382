// Writes icon 128 as corvala-<size>.png into the folder given, for the desktop's icon theme.
#include "res/ResourceImages.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvala_icongen OUTPUT_FOLDER\n");
        return 1;
    }
    // Must come before the application object, which picks its platform plugin when constructed;
    // "offscreen" lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (int nSize : {16, 32, 48, 128, 256}) {
        const QString strPath = folder.filePath(QString("corvala-%1.png").arg(nSize));
        // The first failure ends the run with code 1; sizes already written stay in the folder.
        if (!ApplicationIconImage(nSize).save(strPath, "PNG")) {
            std::fprintf(stderr, "corvala_icongen: cannot write %s\n", qPrintable(strPath));
            return 1;
        }
    }
    return 0;
}
