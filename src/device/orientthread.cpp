#include "device/orientthread.h"

#include <QTimer>

OrientThread::OrientThread(QObject* parent, const QString& sensorRoot)
    : QThread(parent), source_(sensorRoot)
{
    updateCoords();
}

OrientThread::~OrientThread()
{
    quit();
    wait();
}

void OrientThread::run()
{
    QTimer timer;
    // Direct: the sample is taken here, on the sampling thread; the decision is queued to the
    // receiver's thread by deviceOrientation.
    connect(&timer, &QTimer::timeout, this, &OrientThread::updateCoords, Qt::DirectConnection);
    timer.start(sampleIntervalMs);
    exec();
}

void OrientThread::updateCoords()
{
    QString coordinates;
    QString slide;
    if (source_.read(&coordinates, &slide))
        processCoords(coordinates, slide);
}

void OrientThread::processCoords(const QString& accdata, const QString& slider)
{
    const QStringList parts = accdata.split(QLatin1Char(' '));
    x_ = parts.value(0);
    y_ = parts.value(1);
    z_ = parts.value(2);
    slider_ = slider;
    emit deviceOrientation(x_, y_, z_, slider_);
}
