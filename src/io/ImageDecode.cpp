/*
 * Turns the bytes of an image file into a DIB: the format is recognised first, Qt's reader for it
 * decodes the picture, and the result is converted. Size limits are checked before decoding when
 * the reader knows the size, and again on the decoded picture. Failures after recognition come
 * back as nullptr with a message, including a failed allocation thrown on the way.
 */
#include "io/ImageDecode.h"

#include "io/ImageFormats.h"
#include "io/ImageToDib.h"
#include "platform/MemoryBudget.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <new>
#include <string_view>

namespace {
// Bytes each pixel may need at once: the decoded picture (8 for 16-bit channels), its conversion and
// the DIB.
inline constexpr std::uint64_t kBytesPerPixel = 8 + 8 + 4;

// Returns nullptr so that callers can report and leave in one statement; a null pstrError drops
// the message.
HDIB Fail(std::string* pstrError, std::string strMessage)
{
    if (pstrError)
        *pstrError = std::move(strMessage);
    return nullptr;
}

std::string TooLargeMessage(const QSize& size)
{
    return "The image is too large to open: " + std::to_string(size.width()) + " x " + std::to_string(size.height()) +
           " pixels.";
}

bool FitsLimits(const QSize& size)
{
    // Widened before multiplying, since 50000 x 50000 would overflow an int. At 20 bytes a pixel,
    // 10 million pixels are budgeted as 200 million bytes.
    const std::uint64_t pixels = std::uint64_t(size.width()) * std::uint64_t(size.height());
    return pixels <= ImagePixelLimit() && FitsMemoryBudget(pixels, kBytesPerPixel);
}

HDIB Decode(const std::uint8_t* pBytes, std::size_t nCount, const CSniffedFormat& format, std::string* pstrError)
{
    const std::string strName = format.pszDisplayName;
    const std::string strDamaged = "Cannot read this " + strName + " file: ";
    // qsizetype is signed, so a longer count would turn negative in the cast below.
    if (nCount > std::size_t(INT64_MAX))
        return Fail(pstrError, strDamaged + "it is too long.");
    // The reader works on the caller's bytes where they are.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(pBytes), qsizetype(nCount));
    // The buffer refers to `data` and the reader to the buffer, so they must be declared in this
    // order and outlive the read.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format.pszReaderName);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (size.isValid() && !FitsLimits(size))
        return Fail(pstrError, TooLargeMessage(size));
    QImage image;
    if (!reader.read(&image)) {
        const QString reason = reader.errorString();
        return Fail(pstrError, strDamaged + (reason.isEmpty() ? std::string("the data is damaged") : reason.toStdString()) + ".");
    }
    // A reader that could not tell the size beforehand is held to the same limits afterwards.
    if (!FitsLimits(image.size()))
        return Fail(pstrError, TooLargeMessage(image.size()));
    // The string_view makes this compare characters; two plain char pointers would compare
    // addresses.
    HDIB hDib = DibFromImage(image, std::string_view(format.pszReaderName) == "gif");
    if (!hDib)
        return Fail(pstrError, "Not enough memory to open this " + strName + " file.");
    return hDib;
}
} // namespace

HDIB DecodeImageBytes(const std::uint8_t* pBytes, std::size_t nCount, std::string* pstrError, std::string* pstrFormat)
{
    const std::optional<CSniffedFormat> format = SniffImageFormat(pBytes, nCount);
    if (!format)
        return nullptr;
    // Set before decoding, so the caller has the format's name even when decoding fails.
    if (pstrFormat)
        *pstrFormat = format->pszDisplayName;
    try {
        return Decode(pBytes, nCount, *format, pstrError);
    } catch (const std::bad_alloc&) {
        return Fail(pstrError, "Not enough memory to open this " + std::string(format->pszDisplayName) + " file.");
    }
}
