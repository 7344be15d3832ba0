#include "CommonLibs/Settings/PLVReaderSetManager.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Models/PLVBookModel.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Platform/System/Clock.h"
#include "Platform/System/PropertyList.h"

#include <QDir>

#include <algorithm>

namespace pelio {
namespace {

const QString kAutoBuySwitch = "autoBuySwitch";
const QString kSetTime = "setTime";
const QString kAudioBookLanguage = "audioBookLanguage";
const QString kAudioBookPlaySpeed = "audioBookPlaySpeed";

bool isBoolean(const QVariant& value) {
    return value.typeId() == QMetaType::Bool;
}

bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

std::optional<QVariantMap> readDictionary(const QString& path) {
    const QVariant value = PropertyList::read(path);
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

} // namespace

PLVReaderSetManager& PLVReaderSetManager::sharedInstance() {
    static PLVReaderSetManager manager;
    return manager;
}

QString PLVReaderSetManager::getCurrentUserReadSetDir() const {
    const QString dir =
        PLVFileManager::sharedInstance().getLocalReaderSetDir() + "/" + PLVUserManager::sharedInstance().userId();
    QDir().mkpath(dir);
    return dir;
}

QString PLVReaderSetManager::getCurrentReadSetDir() const {
    return PLVFileManager::sharedInstance().getLocalReaderSetDir() + "/bookset.plist";
}

std::optional<QString> PLVReaderSetManager::bookFilePath(const QString& bookId) const {
    // Book ids come from the server, store pages and links: "../x" must not reach another file.
    if (!isPlainPathComponent(bookId) || !isPlainPathComponent(PLVUserManager::sharedInstance().userId()))
        return std::nullopt;
    return getCurrentUserReadSetDir() + "/" + bookId + ".plist";
}

BookAutoBuyStatus PLVReaderSetManager::getAutoBuyStatusByBookid(const QString& bookId) const {
    const std::optional<QString> path = bookFilePath(bookId);
    const std::optional<QVariantMap> settings = path ? readDictionary(*path) : std::nullopt;
    if (!settings)
        return BookAutoBuyStatus::NotSet;
    const QVariant value = settings->value(kAutoBuySwitch);
    if (!isBoolean(value))
        return BookAutoBuyStatus::NotSet;
    return value.toBool() ? BookAutoBuyStatus::On : BookAutoBuyStatus::Off;
}

bool PLVReaderSetManager::setAutoBuy(const QString& bookId, bool isAuto) {
    const std::optional<QString> path = bookFilePath(bookId);
    if (!path)
        return false;
    const QVariantMap settings{{kAutoBuySwitch, isAuto}, {kSetTime, Clock::secondsSinceEpoch()}};
    return PropertyList::write(*path, settings);
}

qint64 PLVReaderSetManager::getSetAutoBuyTime(const QString& bookId) const {
    const std::optional<QString> path = bookFilePath(bookId);
    const std::optional<QVariantMap> settings = path ? readDictionary(*path) : std::nullopt;
    if (!settings)
        return 0;
    const QVariant time = settings->value(kSetTime);
    return isNumber(time) ? time.toLongLong() : 0;
}

BookList PLVReaderSetManager::getAutoBuySetArray() {
    BookList list;
    for (const BookPtr& book : PLVBookMarkDataManager::sharedInstance().onlineBooksArray()) {
        if (book && getAutoBuyStatusByBookid(book->bookID) == BookAutoBuyStatus::On)
            list.append(book);
    }
    m_autoBuySetArray = list;

    QList<std::pair<qint64, BookPtr>> timed;
    for (const BookPtr& book : list)
        timed.append({getSetAutoBuyTime(book->bookID), book});
    std::ranges::stable_sort(timed, [](const auto& a, const auto& b) { return a.first > b.first; });
    BookList sorted;
    for (const auto& [time, book] : timed)
        sorted.append(book);
    return sorted;
}

void PLVReaderSetManager::analyzeBuyrecordListData(const QJsonObject& data) {
    if (!m_autoBuySetArray)
        return;
    for (const BookPtr& book : *m_autoBuySetArray) {
        const QJsonValue entry = data.value(book->bookID);
        if (!entry.isObject())
            continue;
        const QJsonObject figures = entry.toObject();
        // A figure that is not a number is left as it was.
        if (figures.value("sdou").isDouble())
            book->sdou = static_cast<float>(figures.value("sdou").toDouble());
        if (figures.value("sTicketDou").isDouble())
            book->sTicketDou = static_cast<float>(figures.value("sTicketDou").toDouble());
        if (figures.value("chapterBuyNum").isDouble())
            book->chapterBuyNum = figures.value("chapterBuyNum").toInteger();
        if (figures.value("type").isDouble())
            book->purchaseType = static_cast<int>(figures.value("type").toInteger());
    }
}

void PLVReaderSetManager::saveAudioBookValue(const QString& key, const QVariant& value) {
    const QString path = getCurrentReadSetDir();
    QVariantMap settings = readDictionary(path).value_or(QVariantMap());
    settings[key] = value;
    PropertyList::write(path, settings);
}

void PLVReaderSetManager::saveAudioBookLanguange(const QString& language) {
    saveAudioBookValue(kAudioBookLanguage, language);
}

void PLVReaderSetManager::saveAudioBookPlaySpeed(qint64 speed) {
    saveAudioBookValue(kAudioBookPlaySpeed, speed);
}

std::optional<QVariantMap> PLVReaderSetManager::getAudioBookSet() const {
    return readDictionary(getCurrentReadSetDir());
}

qint64 PLVReaderSetManager::getAudioBookPlaySpeed() const {
    const QVariant speed = getAudioBookSet().value_or(QVariantMap()).value(kAudioBookPlaySpeed);
    return isNumber(speed) ? speed.toLongLong() : kDefaultPlaySpeed;
}

QString PLVReaderSetManager::getAudioBookLanguange() const {
    const QVariant language = getAudioBookSet().value_or(QVariantMap()).value(kAudioBookLanguage);
    return language.typeId() == QMetaType::QString ? language.toString() : QString();
}

} // namespace pelio
