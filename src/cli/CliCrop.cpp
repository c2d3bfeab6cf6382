/*
 * Cuts a rectangle out of the painted picture and saves it; the output path is checked before the
 * input is opened, and each failing step returns its exit code.
 */
#include "cli/CliCrop.h"

#include "cli/CliCommands.h"
#include "cli/CliImageFiles.h"
#include "cli/CliMessage.h"
#include "cli/CliPicture.h"
#include "platform/SafeWrite.h"

#include <cstdio>

int CliCrop(const CCropRect& rect, const std::string& strInput, const std::string& strOutput, EImageFormat eFormat,
            const CEncodeOptions& encode)
{
    if (strOutput != kStandardStream)
        if (const auto problem = CheckWritablePath(strOutput)) {
            PrintCliMessage(*problem);
            return kExitRefused;
        }
    CRaster source;
    if (const int nExit = OpenAndPaint(strInput, source); nExit != kExitOk)
        return nExit;
    CRaster cut;
    std::string strError;
    // Cropping works on the full painted height; when it refuses, its own message is printed.
    if (!CropRaster(source, source.Height(), rect, cut, strError)) {
        PrintCliMessage(strError);
        return kExitRefused;
    }
    return SaveCliOutput(cut, -1, strOutput, eFormat, encode);
}
