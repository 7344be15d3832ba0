#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace pelio {

// The path of a shipped file, such as resourcePath("config/AppConfigInfo.plist").
QString resourcePath(const QString& relativePath = {});
// The paths of all features' files of one name, such as "pictures.json".
QStringList featureResources(const QString& fileName);

enum class Language { Chinese, English };

// Follows the locale unless it was set.
Language language();
void setLanguage(Language language);

// The text for `key` from resources/<feature>/texts.json. Formats use %1, %2. Safe on any thread.
QString localized(const QString& key);

// A text, picture or colour was asked for and does not exist. The app logs it; a test fails.
void reportMissingResource(const QString& kind, const QString& name);
void setMissingResourceHandler(std::function<void(const QString& description)> handler);

} // namespace pelio
