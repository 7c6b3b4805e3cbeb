#pragma once

#include <QColor>
#include <QPainterPath>
#include <QSizeF>

/// Our wordmark: "orvella" in Inter Bold, letters turned into outlines, the "v" (the mark's
/// arrow in letter form) in the brand's green. Drawn to fill the lockup's 103 by 18 frame.
class WordmarkArtwork
{
public:
    /// The page of the artwork, in points.
    static constexpr QSizeF pageSize{103, 18};

    /// The colours of one appearance.
    struct Colours
    {
        QColor ink;
        QColor accent;
    };
    static const Colours light;
    static const Colours dark;

    /// Lays the letters out; fails when the Inter face is not installed, so the artwork is
    /// never made with a stand-in face.
    static WordmarkArtwork make();

    /// Writes the artwork as a one-page PDF of `pageSize`.
    [[nodiscard]] bool writePdf(const QString &file, const Colours &colours) const;

private:
    WordmarkArtwork(QPainterPath ink, QPainterPath accent);

    QPainterPath m_ink;
    QPainterPath m_accent;
};
