#pragma once

#include <QString>

namespace pelio {

// MD5 of the text's UTF-8 bytes in upper-case hexadecimal: names of imported books, identifiers.
QString md5(const QString& text);
// The same in lower case: signatures, digests, names of preview chapters.
QString md5HexString(const QString& text);

// Percent-encodes everything but letters, digits and "-._~".
QString urlEncoded(const QString& text);
QString urlDecoded(const QString& text);

// The integer that the text begins with (blanks skipped, a sign allowed), or the fallback when there is none.
qint64 integerValue(const QString& text, qint64 fallback = 0);
// The number made of the text's leading digits (blanks skipped); 0 when there are none.
quint64 unsignedIntegerValue(const QString& text);

// How many characters a reader sees: an emoji, a letter with its marks or a CJK character counts once.
int characterCount(const QString& text);

// The text without format characters (zero-width spaces, marks and overrides of direction and the like), which show
// nothing but can hide a name or turn what follows them around. A joiner between two characters, as inside an emoji
// of a family, and the tags of a flag after its base make those pictures, and stay.
QString withoutFormatCharacters(const QString& text);

// A byte count for people: "512B", "1.5K", "20.0M", "1.2G"; "unknown size" for 0 or less.
QString sizeStr(qint64 bytes);

} // namespace pelio
