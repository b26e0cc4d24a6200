#ifndef ORIENTTHREAD_H
#define ORIENTTHREAD_H

#include "platform/sensorsource.h"

#include <QString>
#include <QThread>

// Samples the tilt sensor and the keyboard slide every 50 ms on its own thread and reports the
// raw texts. The files are read on this thread, so a slow sensor never stalls the interface.
class OrientThread : public QThread {
    Q_OBJECT
public:
    static constexpr int sampleIntervalMs = 50;

    // An empty sensor root means the default one (see SensorSource).
    explicit OrientThread(QObject* parent = nullptr, const QString& sensorRoot = QString());
    // Stops the sampling loop and waits for it.
    ~OrientThread() override;

signals:
    void deviceOrientation(QString x, QString y, QString z, QString s);

public slots:
    // Reads one sample. Runs on the sampling thread once started.
    void updateCoords();
    void processCoords(const QString& accdata, const QString& slider);

protected:
    void run() override;

private:
    const SensorSource source_;
    QString x_, y_, z_, slider_;
};

#endif
