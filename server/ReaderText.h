#pragma once

#include <QString>

#include <optional>

namespace pelio::server {

// What the server keeps of a text that a reader typed or an outside platform named. Characters are counted as the
// app counts them: as a reader sees them, so that an emoji or a letter with its marks is one.

// The text without control characters: NUL, ESC, DEL and the others never reach a page. Line breaks and tabs stay in
// a text that may have them.
QString withoutControlCharacters(const QString& text, bool keepLineBreaks = true);

// The first `count` characters of the text, or all of it when it is no longer.
QString firstCharacters(const QString& text, int count);

// A short field of the profile (a birthday, a gender) as it is kept: on one line, without control characters, and of
// at most this many characters.
constexpr int kLongestProfileField = 32;
QString profileField(const QString& typed);

// A picture's address that an outside platform gave: kept when it is a web address of at most this many characters,
// and empty otherwise.
constexpr int kLongestPictureAddress = 2048;
QString pictureAddress(const QString& given);

// A nickname has 2 to 8 characters after trimming, no control character of any kind and no format character beyond
// those that join an emoji, so that a name of nothing visible is refused.
constexpr int kShortestNickName = 2;
constexpr int kLongestNickName = 8;
// The nickname as it is kept, or nothing when the rule refuses it.
std::optional<QString> acceptedNickName(const QString& typed);
// An outside platform's name made to keep the rule: a long one keeps its first characters, and one that is still too
// short gives none, so that the app shows its own default.
QString fittedNickName(const QString& given);

} // namespace pelio::server
