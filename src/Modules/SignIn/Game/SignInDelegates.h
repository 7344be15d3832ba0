#pragma once

#include <QImage>
#include <QString>

namespace pelio {

// What the game scene tells its owner: every tap of the scene.
class SignInDelegate {
public:
    virtual ~SignInDelegate() = default;
    virtual void rule() = 0;
    virtual void award() = 0;
    virtual void close() = 0;
    virtual void magic() = 0;
    virtual void pick() = 0;
    virtual void water() = 0;
    virtual void notice() = 0;
    virtual void showCalendarDay(int day) = 0; // -1 for the whole month
};

// What the loading scene tells its owner.
class SignInLoadingDelegate {
public:
    virtual ~SignInLoadingDelegate() = default;
    virtual void closeLoading() = 0;
};

// What the award page asks of its owner for the prize in the middle.
class SignInAwardDelegate {
public:
    virtual ~SignInAwardDelegate() = default;
    virtual void share(const QImage& image, const QString& url) = 0;
    virtual void join(const QString& url) = 0;
    virtual void detail(const QString& url) = 0;
    virtual void take() = 0;
};

// A tap on a day of the five-day strip.
class PLVCocosDayDelegate {
public:
    virtual ~PLVCocosDayDelegate() = default;
    virtual void clickCalendarDay(int day) = 0;
};

// Told when the tap area of a notice board text block is pressed.
class PLVBoardContentViewProtocol {
public:
    virtual ~PLVBoardContentViewProtocol() = default;
    virtual void pressOperationBoardContent() = 0;
};

} // namespace pelio
