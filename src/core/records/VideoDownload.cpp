#include "records/VideoDownload.h"

#include "records/VideoInfo.h"

VideoDownload VideoDownload::from(const VideoInfo &info, const VideoQuality &quality, VideoOutput output)
{
    return {info.id, info.title, info.platform, info.thumbnail, info.duration, quality, output};
}
