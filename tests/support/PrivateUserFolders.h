#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

#include <array>
#include <cstddef>

/// The user's session folders, private to one test program while it lives: Qt's sockets
/// (XDG_RUNTIME_DIR, without which Qt warns on every start, as under a bare shell or CI), the
/// settings, the data and the cache. Test programs that run side by side then share none of
/// them, and none touches the user's own. A display is still reached through DISPLAY.
class PrivateUserFolders
{
public:
    PrivateUserFolders()
    {
        for (std::size_t index = 0; index < variables.size(); ++index)
            qputenv(variables[index], m_folders[index].path().toUtf8());
    }

private:
    static constexpr std::array variables{"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};
    // Each is made readable by its owner alone, as Qt wants the runtime folder.
    std::array<QTemporaryDir, variables.size()> m_folders;
};
