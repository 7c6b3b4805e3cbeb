#pragma once

#include <QObject>
#include <QSocketNotifier>

/// SIGTERM and SIGINT as an ordinary quit of the application, so that a logout or Ctrl+C
/// saves and stops the engine the way the Quit command does. The handler only writes a byte
/// to a pipe; the event loop reads it.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    /// Installs the handlers; one object at a time.
    explicit TerminationSignals(QObject *parent = nullptr);
    /// Puts the default handlers back.
    ~TerminationSignals() override;

signals:
    void received(int signal);

private:
    void read();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
};
