#include "records/VideoOutput.h"

#include "records/RawValue.h"

const std::array<VideoOutput, 2> VideoOutput::allCases{mp4, m4a};

std::optional<VideoOutput> VideoOutput::fromRawValue(QStringView text)
{
    return RawValue::find(allCases, text);
}

QString VideoOutput::rawValue() const
{
    switch (m_value) {
    case mp4:
        return QStringLiteral("mp4");
    case m4a:
        return QStringLiteral("m4a");
    }
    Q_UNREACHABLE();
}

QString VideoOutput::title() const
{
    switch (m_value) {
    case mp4:
        return QStringLiteral("Video \u00B7 MP4");
    case m4a:
        return QStringLiteral("Audio only \u00B7 M4A");
    }
    Q_UNREACHABLE();
}
