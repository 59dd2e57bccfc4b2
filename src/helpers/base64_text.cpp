/*
 * Decodes base64 to UTF-8 text in two strict steps, each of which throws on damaged input.
 */
#include "helpers/base64_text.h"

#include <QByteArray>
#include <QStringDecoder>

#include <stdexcept>

namespace Base64Text {

std::string fromBase64(std::string_view text) {
    const QByteArray input(text.data(), static_cast<qsizetype>(text.size()));
    auto decoded = QByteArray::fromBase64Encoding(input, QByteArray::Base64Encoding |
                                                             QByteArray::AbortOnBase64DecodingErrors);
    // Qt accepts text without its padding, so the length is tested as well: "QUI" has 3 characters
    // and is refused, "QUI=" gives "AB".
    if (input.size() % 4 != 0 || decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        throw std::runtime_error("Invalid base64 text");
    // Stateless makes a sequence cut off at the end an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decodedText = utf8.decode(decoded.decoded);
    if (utf8.hasError())
        throw std::runtime_error("Invalid UTF-8 text");
    return decodedText.toStdString();
}

} // namespace Base64Text
