#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

/// The file URLs of the four helper programs that video work needs, and their search.
///
/// A packaged application (a folder named "*.app", the parent of the executable's folder)
/// looks only in its own `Contents/Helpers`. Any other run also looks, in this order, in the
/// folder named by `ORVELLA_TEST_HELPERS`, in `.build/video-tools/` of the source checkout it
/// was built from, in four fixed system folders and in the folders of `PATH`. Nothing is
/// cached: every call searches again.
struct VideoTools
{
    QUrl ytDLP;
    QUrl ffmpeg;
    QUrl ffprobe;
    /// node, the JavaScript runtime handed to yt-dlp.
    QUrl javascript;

    /// What the search depends on besides the files themselves.
    struct SearchContext
    {
        /// The application bundle, or the parent of the running program's folder.
        QUrl bundleUrl;
        /// The value of `ORVELLA_TEST_HELPERS`, none when it is not set.
        std::optional<QString> testHelpers;
        /// The value of `PATH`; empty when it is not set.
        QString path;
        /// The source checkout the program was built from.
        QString checkoutRoot;
        /// The fixed folders searched before those of `PATH`.
        QStringList systemFolders;

        /// Those of the running program.
        [[nodiscard]] static SearchContext current();
    };

    /// The names searched for, in search order and in the order of every report.
    [[nodiscard]] static const QStringList &toolNames();

    /// The four helpers of the running program; throws VideoError::missingTools otherwise.
    [[nodiscard]] static VideoTools discover();
    [[nodiscard]] static VideoTools discover(const SearchContext &context);

    /// The helpers found in `context`, by tool name; a missing one has no entry.
    [[nodiscard]] static QMap<QString, QUrl> locations(const SearchContext &context);

    /// The names of the running program's helpers that are not found; empty when video support is complete.
    [[nodiscard]] static QStringList missing();
    [[nodiscard]] static QStringList missing(const SearchContext &context);

    friend bool operator==(const VideoTools &, const VideoTools &) = default;
};
