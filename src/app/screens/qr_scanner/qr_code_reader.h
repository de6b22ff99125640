#pragma once

#include <QImage>
#include <QStringList>

// Reads the codes in a picture (camera frame or image file) with ZXing. Safe to call from any
// thread. The texts come in the order ZXing finds them; codes without text are left out.
namespace QrCodeReader {

QStringList read(const QImage &image);

} // namespace QrCodeReader
