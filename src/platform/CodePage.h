#pragma once

#include <QString>
#include <string>
#include <string_view>

/**
 * Conversion between the project's 8-bit texts (Windows-1252, as the files hold them) and Qt
 * strings. Every byte decodes to one character and back, so a round trip keeps the bytes;
 * characters outside Windows-1252 encode as '?'.
 */
namespace CodePage {

QString toQString(std::string_view bytes);
std::string fromQString(const QString &text);

/** The Unicode character of one Windows-1252 byte. */
char16_t decodeByte(unsigned char byte);
/** The Windows-1252 byte of a character, or 0 when it has none. */
unsigned char encodeChar(char16_t ch);

} // namespace CodePage
