#pragma once

#include "engine/DownloadManager.h"

#include <QtQml/qqml.h>

// Engine types reach QML without QML headers in the engine.
struct ForeignDownloadManager
{
    Q_GADGET
    QML_FOREIGN(DownloadManager)
    QML_NAMED_ELEMENT(DownloadManager)
    QML_UNCREATABLE("The application owns the one engine.")
};
