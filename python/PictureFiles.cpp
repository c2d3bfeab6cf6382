/*
 * Gives Python its picture reading and writing, turning the exit codes and error texts of the
 * program's own routines into exceptions.
 */
#include "PictureFiles.h"

#include "CallErrors.h"
#include "MessageCapture.h"
#include "cli/CliCommands.h"
#include "cli/CliPicture.h"
#include "io/ImageEncode.h"
#include "io/ImageFormats.h"

#include <pybind11/pybind11.h>

void ReadPicture(const std::string& strPath, CRaster& picture)
{
    // Set up before the call, so that what is reported during it can go into the exceptions below.
    CMessageCapture capture;
    const int nExit = OpenAndPaint(strPath, picture);
    if (nExit == kExitRefused)
        throw CRefusedError(capture.Text("Not enough memory to decode this image."));
    if (nExit != kExitOk)
        throw CFileError(capture.Text("Cannot read " + strPath + "."));
}

void WritePicture(const std::string& strPath, const CRaster& picture, int nRows)
{
    // An unknown extension raises before anything is written.
    const auto eFormat = ImageFormatFromPath(strPath);
    if (!eFormat)
        throw pybind11::value_error(UnknownSaveFormatMessage(strPath));
    std::string strError;
    if (!SaveRasterImage(picture, strPath, *eFormat, strError, nRows))
        throw CFileError(strError);
}
