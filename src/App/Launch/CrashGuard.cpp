#include "App/Launch/CrashGuard.h"

#include "App/Update/PLVUpgrateManager.h"

#include "Platform/Services/Analytics.h"
#include "Platform/System/Queues.h"

#include <QEventLoop>
#include <QTimer>

#include <array>
#include <atomic>
#include <csignal>
#include <cxxabi.h>
#include <exception>
#include <thread>

namespace pelio {
namespace {

constexpr std::array kFatalSignals{SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV};
constexpr size_t kAlternateStackSize = 0x20000;
constexpr Duration kReportWait = 500ms;

std::atomic<bool> signalsGuarded = false;
std::atomic<bool> exceptionsGuarded = false;
std::array<struct sigaction, kFatalSignals.size()> savedActions;
std::terminate_handler handlerBeforeGuard = nullptr;
std::terminate_handler handlerBeforeReporter = nullptr;

void restoreAction(size_t index) {
    sigaction(kFatalSignals[index], &savedActions[index], nullptr);
}

void guardSignal(int number, siginfo_t*, void*) {
    removeCrashGuard();
    std::raise(number);
}

[[noreturn]] void handOn(std::terminate_handler handler) {
    if (handler)
        handler();
    std::abort();
}

void guardException() {
    removeCrashGuard();
    handOn(handlerBeforeGuard);
}

bool guardSignals() {
    static std::array<char, kAlternateStackSize> memory;
    const stack_t stack{.ss_sp = memory.data(), .ss_flags = 0, .ss_size = memory.size()};
    if (sigaltstack(&stack, nullptr) != 0)
        return false;

    struct sigaction action {};
    action.sa_sigaction = guardSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t index = 0; index < kFatalSignals.size(); ++index) {
        if (sigaction(kFatalSignals[index], &action, &savedActions[index]) != 0) {
            // Undone newest first, so that each signal gets back exactly what it had.
            while (index > 0)
                restoreAction(--index);
            return false;
        }
    }
    return true;
}

// "name:<type>||reason:<text>", leaving out what is not known.
QString describeCurrentException() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type)
        return {};
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, nullptr),
                                                           std::free);
    QString description = QString("name:%1||").arg(name ? name.get() : type->name());
    try {
        throw;
    } catch (const std::exception& exception) {
        if (*exception.what())
            description += "reason:" + QString::fromUtf8(exception.what());
    } catch (...) {
    }
    return description;
}

void reportUncaughtException() {
    // The service belongs to the main thread, and needs a moment of its loop to get the report out.
    if (Analytics::isAvailable()) {
        QMap<QString, QString> attributes;
        if (const QString description = describeCurrentException(); !description.isEmpty())
            attributes["exception"] = description;
        if (isMainThread()) {
            Analytics::event("999999", attributes);
            QEventLoop loop;
            QTimer::singleShot(kReportWait, &loop, &QEventLoop::quit);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        } else {
            // A worker hands the report to the main thread and gives it the same moment, unless that is stuck.
            onMain(processOwner(), [attributes] { Analytics::event("999999", attributes); });
            std::this_thread::sleep_for(kReportWait);
        }
    }
    handOn(handlerBeforeReporter);
}

} // namespace

void installCrashGuard() {
    if (!signalsGuarded.exchange(true))
        signalsGuarded = guardSignals();
    if (!exceptionsGuarded.exchange(true))
        handlerBeforeGuard = std::set_terminate(guardException);
}

void removeCrashGuard() {
    if (signalsGuarded.exchange(false)) {
        for (size_t index = 0; index < kFatalSignals.size(); ++index)
            restoreAction(index);
    }
    if (exceptionsGuarded.exchange(false))
        std::set_terminate(handlerBeforeGuard);
}

void crashGuardReleaseCheck() {
    if (PLVUpgrateManager::sharedInstance().isJustReleased())
        removeCrashGuard();
}

void installUncaughtExceptionReporter() {
    handlerBeforeReporter = std::set_terminate(reportUncaughtException);
}

} // namespace pelio
