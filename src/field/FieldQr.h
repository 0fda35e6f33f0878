#pragma once

#include <QImage>
#include <QString>

// A QR code of a text (an address, an access code) as a black-on-white
// image with the usual quiet zone, `scale` pixels a module; a null image
// when the text is too long to encode.
namespace FieldQr {

QImage image(const QString &text, int scale = 6);

} // namespace FieldQr
