/*
 * Finds shipped files relative to the executable and serves texts in the chosen language.
 * localized() reads every feature's texts.json on its first call and keeps the table for the rest
 * of the run; a key without an entry goes to the missing-resource handler, or to the log when none
 * is set.
 */
#include "Platform/System/Resources.h"

#include "Platform/System/Files.h"
#include "Platform/System/Log.h"

#include <QDir>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <atomic>

namespace pelio {
namespace {

struct Text {
    QString chinese;
    QString english;
};

QHash<QString, Text> loadTexts() {
    QHash<QString, Text> texts;
    for (const QString& path : featureResources("texts.json")) {
        const QJsonObject table = QJsonDocument::fromJson(readFile(path).value_or(QByteArray())).object();
        for (auto entry = table.begin(); entry != table.end(); ++entry) {
            const QJsonObject text = entry->toObject();
            // Features come in name order, so for a key that two of them define, the later
            // feature's text wins. A file that cannot be read or parsed adds nothing.
            texts.insert(entry.key(), {text["zh"].toString(), text["en"].toString()});
        }
    }
    return texts;
}

std::atomic<Language>& currentLanguage() {
    // The first UI language decides: "zh-Hans-CN" gives Chinese. An empty list gives an empty
    // string and so English.
    static std::atomic<Language> language =
        QLocale::system().uiLanguages().value(0).startsWith("zh") ? Language::Chinese : Language::English;
    return language;
}

std::function<void(const QString&)> missingResourceHandler;

} // namespace

QString resourcePath(const QString& relativePath) {
    // An executable at /opt/pelio/bin/pelio gives /opt/pelio/share/pelio.
    static const QString root =
        QDir::cleanPath(QFileInfo(QFile::symLinkTarget("/proc/self/exe")).path() + "/../share/pelio");
    return relativePath.isEmpty() ? root : root + '/' + relativePath;
}

QStringList featureResources(const QString& fileName) {
    QStringList paths;
    for (const QString& feature : QDir(resourcePath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = resourcePath(feature + '/' + fileName);
        if (QFile::exists(path))
            paths << path;
    }
    return paths;
}

Language language() {
    return currentLanguage();
}

void setLanguage(Language language) {
    currentLanguage() = language;
}

QString localized(const QString& key) {
    static const auto* texts = new QHash<QString, Text>(loadTexts());
    const auto text = texts->constFind(key);
    if (text == texts->constEnd()) {
        reportMissingResource("text", key);
        return key;
    }
    // The language is read on each call, so setLanguage() needs no reload, but texts handed out
    // earlier stay as they were.
    return language() == Language::Chinese ? text->chinese : text->english;
}

void reportMissingResource(const QString& kind, const QString& name) {
    const QString description = QString("missing %1: %2").arg(kind, name);
    if (missingResourceHandler)
        missingResourceHandler(description);
    else
        Log::warning("Resources", description);
}

void setMissingResourceHandler(std::function<void(const QString&)> handler) {
    missingResourceHandler = std::move(handler);
}

} // namespace pelio
