/*
 * Encodes a text with libqrencode and paints its modules one by one into a two-colour bitmap.
 */
#include "field/FieldQr.h"

#include <qrencode.h>

namespace FieldQr {

QImage image(const QString &text, int scale)
{
    const QByteArray utf8 = text.toUtf8();
    QRcode *code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code)
        return QImage();
    // Four light modules on each side: a 21-module code at scale 6 gives (21 + 8) * 6 = 174 pixels
    // a side.
    constexpr int quiet = 4;
    const int modules = code->width + 2 * quiet;
    QImage img(modules * scale, modules * scale, QImage::Format_Mono);
    img.setColorCount(2);
    img.setColor(0, qRgb(255, 255, 255));
    img.setColor(1, qRgb(0, 0, 0));
    img.fill(0);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Only the lowest bit of a libqrencode byte tells dark from light; the others describe
            // the module's role.
            if (!(code->data[y * code->width + x] & 1))
                continue;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    img.setPixel((x + quiet) * scale + dx, (y + quiet) * scale + dy, 1);
        }
    }
    QRcode_free(code);
    return img;
}

} // namespace FieldQr
