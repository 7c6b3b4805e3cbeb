/*
 * Installs a process-wide Qt message handler that first passes every message on to the previous
 * handler. It then counts the messages isQmlFault accepts and hands each one to the failure
 * callback. The callback, the previous handler and the count all live at file scope: the
 * constructor resets the count, and the destructor restores the previous handler.
 */
#include "QmlWarningGuard.h"

#include <QByteArrayView>
#include <gtest/gtest.h>

#include <atomic>

namespace {

QtMessageHandler previous = nullptr;
QmlWarningGuard::Failure failure;
// Atomic because Qt may call the handler from any thread that logs.
std::atomic_int faultCount = 0;

} // namespace

QmlWarningGuard::QmlWarningGuard(Failure onFailure)
{
    failure = std::move(onFailure);
    faultCount = 0;
    previous = qInstallMessageHandler(&QmlWarningGuard::handle);
}

QmlWarningGuard::~QmlWarningGuard()
{
    qInstallMessageHandler(previous);
    failure = nullptr;
}

bool QmlWarningGuard::isQmlFault(QtMsgType type, const char *category, const QString &message)
{
    // Debug and info messages never count, whatever their category.
    if (type == QtDebugMsg || type == QtInfoMsg)
        return false;
    // A null category is read as empty, so then only the message text can match.
    const QByteArrayView name(category ? category : "");
    if (name == "qml" || name == "js" || name.startsWith("qt.qml") || name.startsWith("qt.quick"))
        return true;
    // The engine's own warnings carry the QML file's address and line, or name the QML type.
    return message.contains(QLatin1String(".qml:")) || message.startsWith(QLatin1String("QML "))
        || message.contains(QLatin1String("Binding loop")) || message.contains(QLatin1String("TypeError"))
        || message.contains(QLatin1String("ReferenceError"));
}

QmlWarningGuard::Failure QmlWarningGuard::testFailure()
{
    return [](const QString &message) { ADD_FAILURE() << "QML reported: " << message.toStdString(); };
}

int QmlWarningGuard::faults() const
{
    return faultCount;
}

void QmlWarningGuard::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previous)
        previous(type, context, message);
    if (!isQmlFault(type, context.category, message))
        return;
    ++faultCount;
    if (failure)
        failure(message);
}
