#include "PictureFiles.h"

#include "CallErrors.h"
#include "command/ProcessingFrame.h"
#include "dib/CorvalaDoc.h"
#include "dib/Dib.h"
#include "io/ImageEncode.h"
#include "io/ImageFormats.h"
#include "platform/MessageBox.h"

#include <pybind11/pybind11.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Why the file cannot be read, as an errno: the program's message says it in words, Python's
// exception class by number. 0 when the file opens (it is then no image the program reads).
int ReadErrno(const std::string& strPath)
{
    struct stat info {};
    if (::stat(strPath.c_str(), &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    const int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

// The same for a file that could not be written: a folder in its place, a missing or unwritable
// folder to hold it.
int WriteErrno(const std::string& strPath)
{
    struct stat info {};
    if (::stat(strPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return EISDIR;
    const std::size_t slash = strPath.find_last_of('/');
    const std::string strFolder = slash == std::string::npos ? "." : slash == 0 ? "/" : strPath.substr(0, slash);
    if (::stat(strFolder.c_str(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    if (::access(strFolder.c_str(), W_OK) != 0)
        return errno;
    return 0;
}

bool IsGreyPalette(const CCorvalaDoc& doc)
{
    const auto info = DibDescribe(doc.GetImageHandle());
    const CPalette* pPalette = doc.GetImagePalette();
    if (!info || info->nBitCount > 8 || !pPalette || pPalette->Entries().empty())
        return false;
    return std::all_of(pPalette->Entries().begin(), pPalette->Entries().end(), [](const PALETTEENTRY& e) {
        return e.peRed == e.peGreen && e.peGreen == e.peBlue;
    });
}
} // namespace

void ReadPicture(const std::string& strPath, CRaster& picture, bool& bGreyFile)
{
    const CMessageCapture capture;
    CCorvalaDoc doc;
    if (!doc.OnOpenDocument(strPath) || !doc.GetImageHandle()) {
        const std::string strMessages = capture.Text();
        throw CFileError(strMessages.empty() ? "Cannot read " + strPath + "." : strMessages, ReadErrno(strPath), strPath);
    }
    bGreyFile = IsGreyPalette(doc);
    if (!PaintDocument(doc, picture))
        throw CRefusedError("Not enough memory to decode this image.");
}

void WritePicture(const std::string& strPath, const CRaster& picture, int nRows, const CEncodeOptions& encode)
{
    const auto eFormat = ImageFormatFromPath(strPath);
    if (!eFormat)
        throw pybind11::value_error(UnknownSaveFormatMessage(strPath));
    std::string strError;
    if (!SaveRasterImage(picture, strPath, *eFormat, strError, nRows, encode))
        throw CFileError(strError, WriteErrno(strPath), strPath);
}
