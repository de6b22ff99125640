/*
 * Turns any picture into grey values and hands them to ZXing, collecting the text of each valid
 * code it finds.
 */
#include "qr_code_reader.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

namespace QrCodeReader {

QStringList read(const QImage &image)
{
    // A null image yields no codes instead of an empty view.
    if (image.isNull())
        return {};
    // Grey values are all the reader needs; one conversion covers every pixel format.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    // Slower but more thorough: small or tilted codes in a camera frame are found more often.
    hints.setTryHarder(true);
    QStringList texts;
    for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints)) {
        // Invalid results are left out; only codes with text remain.
        if (!result.isValid())
            continue;
        const QString text = QString::fromStdString(result.text());
        if (!text.isEmpty())
            texts << text;
    }
    return texts;
}

} // namespace QrCodeReader
