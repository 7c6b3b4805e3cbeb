#pragma once

#include <QObject>
#include <QQmlIncubationController>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

/// Builds what the window's QML loads asynchronously in short slices, a few milliseconds
/// each, with the event loop turning between them. The window's own controller builds for
/// 10 ms or more at a time, which, beside a frame, kept input and frames waiting for over
/// a frame while several rows built their parts at once. Declared once in the window; it
/// is its engine's incubation controller while it lives.
class IncubationPacer : public QObject, public QQmlParserStatus, public QQmlIncubationController
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

public:
    explicit IncubationPacer(QObject *parent = nullptr);
    ~IncubationPacer() override;

    void classBegin() override {}
    void componentComplete() override;

protected:
    void incubatingObjectCountChanged(int count) override;

private:
    void slice();

    QTimer m_pace;
    QQmlIncubationController *m_replaced = nullptr;
};
