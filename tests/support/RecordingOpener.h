#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

/// The desktop's opener, xdg-open, replaced by a script that writes down every address it is
/// given; first on PATH while it lives. It opens nothing, and either reports success or
/// refuses as xdg-open does where no program is set up for a folder or a page: status 3 and
/// its own words on stderr.
class RecordingOpener
{
public:
    enum class Answer { opens, refuses };

    explicit RecordingOpener(Answer answer = Answer::opens);
    ~RecordingOpener();
    RecordingOpener(const RecordingOpener &) = delete;
    RecordingOpener &operator=(const RecordingOpener &) = delete;

    /// The addresses it was given, oldest first.
    [[nodiscard]] QStringList addresses() const;

private:
    QTemporaryDir m_programs;
    QByteArray m_path;
};
