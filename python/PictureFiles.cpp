#include "PictureFiles.h"

#include "CallErrors.h"
#include "MessageCapture.h"
#include "cli/CliCommands.h"
#include "cli/CliPicture.h"
#include "dib/Myfile.h"

#include <pybind11/pybind11.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {
std::string LowerExtension(const std::string& strPath)
{
    std::string extension = std::filesystem::path(strPath).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}
} // namespace

void ReadPicture(const std::string& strPath, CRaster& picture)
{
    CMessageCapture capture;
    const int nExit = OpenAndPaint(strPath, picture);
    if (nExit == kExitRefused)
        throw CRefusedError(capture.Text("Not enough memory to decode this image."));
    if (nExit != kExitOk)
        throw CFileError(capture.Text("Cannot read " + strPath + "."));
}

void WritePicture(const std::string& strPath, const CRaster& picture, int nRows)
{
    if (LowerExtension(strPath) != ".bmp")
        throw pybind11::value_error("Cannot write " + strPath + ": the file name must end in .bmp");
    std::string strError;
    if (!SaveRasterAsBmp(picture, strPath, strError, nRows))
        throw CFileError(strError);
}
