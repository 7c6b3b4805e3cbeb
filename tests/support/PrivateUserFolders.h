#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

/// Qt keeps its sockets in XDG_RUNTIME_DIR and warns on every start when the session has none,
/// as under a bare shell or CI. A test program without one gets a private folder for its run.
class PrivateRuntimeFolder
{
public:
    PrivateRuntimeFolder()
    {
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
            qputenv("XDG_RUNTIME_DIR", m_folder.path().toUtf8());
    }

private:
    QTemporaryDir m_folder;
};
