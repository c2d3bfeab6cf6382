#include "PictureFiles.h"

#include "CallErrors.h"
#include "dib/CorvalaDoc.h"
#include "io/ImageEncode.h"
#include "io/ImageFormats.h"
#include "platform/MessageBox.h"
#include "command/ProcessingFrame.h"

#include <pybind11/pybind11.h>

void ReadPicture(const std::string& strPath, CRaster& picture)
{
    const CMessageCapture capture;
    CCorvalaDoc doc;
    if (!doc.OnOpenDocument(strPath) || !doc.GetImageHandle()) {
        const std::string strMessages = capture.Text();
        throw CFileError(strMessages.empty() ? "Cannot read " + strPath + "." : strMessages);
    }
    if (!PaintDocument(doc, picture))
        throw CRefusedError("Not enough memory to decode this image.");
}

void WritePicture(const std::string& strPath, const CRaster& picture, int nRows)
{
    const auto eFormat = ImageFormatFromPath(strPath);
    if (!eFormat)
        throw pybind11::value_error(UnknownSaveFormatMessage(strPath));
    std::string strError;
    if (!SaveRasterImage(picture, strPath, *eFormat, strError, nRows))
        throw CFileError(strError);
}
