#include "records/VideoOutput.h"

const std::array<VideoOutput, 2> VideoOutput::allCases = RawValue::cases<VideoOutput>(rawValues);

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
