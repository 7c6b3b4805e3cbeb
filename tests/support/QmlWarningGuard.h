#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

/// Makes every fault the QML engine reports a failure: a warning or error from a QML file, a
/// binding loop, a TypeError or ReferenceError, a component or module that fails to load. It
/// is Qt's message handler while it lives; every message still reaches the handler before it.
class QmlWarningGuard
{
public:
    using Failure = std::function<void(const QString &message)>;

    /// `failure` runs once per fault, on the thread that reported it.
    explicit QmlWarningGuard(Failure failure = {});
    ~QmlWarningGuard();
    QmlWarningGuard(const QmlWarningGuard &) = delete;
    QmlWarningGuard &operator=(const QmlWarningGuard &) = delete;

    /// Fails the running test with the message: for the GUI test programs.
    [[nodiscard]] static Failure testFailure();
    /// Whether the message is one of the QML engine's faults.
    [[nodiscard]] static bool isQmlFault(QtMsgType type, const char *category, const QString &message);
    /// The number of faults reported so far.
    [[nodiscard]] int faults() const;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);
};
