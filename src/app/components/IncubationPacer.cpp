#include "IncubationPacer.h"

#include <QQmlEngine>

namespace {

// A slice and the pause after it: long enough for a cell or two, short enough that a slice
// and a frame together stay within one frame.
constexpr int sliceMilliseconds = 3;
constexpr int pauseMilliseconds = 2;

} // namespace

IncubationPacer::IncubationPacer(QObject *parent)
    : QObject(parent)
{
    m_pace.setTimerType(Qt::PreciseTimer);
    m_pace.setInterval(pauseMilliseconds);
    connect(&m_pace, &QTimer::timeout, this, &IncubationPacer::slice);
}

IncubationPacer::~IncubationPacer()
{
    if (QQmlEngine *owner = engine(); owner && owner->incubationController() == this)
        owner->setIncubationController(m_replaced);
}

void IncubationPacer::componentComplete()
{
    if (QQmlEngine *owner = qmlEngine(this)) {
        m_replaced = owner->incubationController();
        owner->setIncubationController(this);
        // What began to load before this took over is built too.
        incubatingObjectCountChanged(incubatingObjectCount());
    }
}

void IncubationPacer::incubatingObjectCountChanged(int count)
{
    if (count > 0 && !m_pace.isActive())
        m_pace.start();
    else if (count == 0)
        m_pace.stop();
}

void IncubationPacer::slice()
{
    incubateFor(sliceMilliseconds);
}
