#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

namespace pelio {

// Which theme change a view follows, and so where its colour and picture names are looked up.
enum class ObserveMode { None = 0, Night = 1, Darken = 2, Style = 3 };

// The reading theme: one of eleven page styles, and the colours and pictures of the reader's controls that go with it.
// The style may be read on any thread; it is changed on the main thread, where the observers hear of it, and saved on a
// worker.
//
// Control colours are in resources/readerSkin/iphone/color_table.plist, by day or night, control class and name.
// Pictures are the entries of any pictures.json whose names begin with "common/", "day/day_", "night/night_" or
// "theme/theme<style>_".
class EKOThemeManager : public QObject {
    Q_OBJECT

public:
    static constexpr int kStyleCount = 11;
    static constexpr int kNightStyle = 4;
    static constexpr int kNoStyle = -1;

    explicit EKOThemeManager(const QString& basePath);
    ~EKOThemeManager() override;

    // The reader's manager, for code that was not handed it. Null until the first book has been opened.
    static EKOThemeManager* currentThemeManager();
    static void updateCurrentThemeManager(EKOThemeManager* manager);

    void loadThemeStyleConfig();
    // Tells the observers and saves the choice. The style shown already changes nothing.
    void setThemeStyle(int style);

    int getThemeStyle() const { return m_style; }
    int getLastDayThemeStyle() const { return m_lastDayStyle; }
    bool isNightMode() const { return m_style == kNightStyle; }
    // The night style and the three dark day styles.
    bool isDarkenMode() const;
    bool useNightOrDarkenTarget(ObserveMode mode) const;

    // Calls `changed` after every change of what the mode follows, for as long as the owner lives.
    void observe(ObserveMode mode, const QObject* owner, std::function<void()> changed) const;

    QColor readPageTextColor() const;
    QColor readPageBackgroundColor() const;
    QColor getReadPageSelectedTextThemeColor() const;
    QColor getReadPageAudioPanLineThemeColor() const;

    // The class name is given whole, such as "EKOLabel". In the Style mode "Background" is the page's colour and any
    // other name the text's. A name that the table lacks is reported as a missing resource and gives an invalid colour.
    QColor colorWithName(const QString& name, ObserveMode mode, const QString& className) const;
    // An empty name gives a null image; an unknown one is also reported as a missing resource.
    QImage imageWithName(const QString& name, ObserveMode mode) const;
    bool hasImageWithName(const QString& name, ObserveMode mode) const;

signals:
    void styleChanged();
    void darkenModeChanged();
    void nightModeChanged();

private:
    QVariantMap colorDictionaryForControlName(const QString& className, ObserveMode mode) const;
    QString styledName(const QString& name, ObserveMode mode) const;
    void updateThemeStyleConfig() const;

    struct SavedStyle;

    QString m_basePath;
    std::atomic<int> m_style = kNoStyle;
    std::atomic<int> m_lastDayStyle = kNoStyle;
    std::shared_ptr<SavedStyle> m_saved;
};

} // namespace pelio
