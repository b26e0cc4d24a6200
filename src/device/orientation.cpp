#include "device/orientation.h"

#include "device/orientthread.h"

#include <QLoggingCategory>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcOrientation, "lumora.device")

// At or above this along z the device lies (nearly) flat and tilt says nothing.
static constexpr int flatLimit = 851;

Orientation::Orientation(const QString& sensorRoot)
{
    thread_ = new OrientThread(nullptr, sensorRoot);
    connect(thread_, &OrientThread::deviceOrientation, this, &Orientation::newSensorsData);
    thread_->start(QThread::NormalPriority);
}

Orientation::~Orientation()
{
    // Waits for the loop to end, so no thread outlives its object at exit.
    delete thread_;
}

void Orientation::setSensitivity(int level)
{
    // -2 and -1 make the device less eager to turn (450 and 600); 2 the most (0).
    threshold_ = 300 - 150 * qBound(-2, level, 2);
}

void Orientation::setCurrent(int orientation)
{
    current_ = orientation;
    emit orientationChanged(orientation);
}

void Orientation::newSensorsData(QString x, QString y, QString z, QString strSlider)
{
    const int ix = int(x.toDouble());
    const int iy = int(y.toDouble());
    const int iz = int(z.toDouble());
    if (std::abs(iz) >= flatLimit)
        return;

    // An open keyboard holds landscape even when it was opened in landscape and never locked;
    // otherwise a portrait tilt would turn the screen and the keyboard rule turn it straight back.
    const bool keyboardOpen = strSlider.contains(QLatin1String("open"));
    if (!keyboardLock_) {
        const int ax = std::abs(ix);
        const int ay = std::abs(iy);
        if (ax < ay && ay - ax > threshold_ && iy < 0 && current_ != Landscape) {
            qCDebug(lcOrientation) << "OrientationHorizontal";
            setCurrent(Landscape);
        } else if (ax > ay && ax - ay > threshold_ && ix < 0 && current_ != Portrait
                   && !keyboardOpen) {
            qCDebug(lcOrientation) << "OrientationVertical";
            setCurrent(Portrait);
        }
    }

    if (keyboardOpen) {
        if (!keyboardLock_ && current_ != Landscape) {
            keyboardLock_ = true;
            setCurrent(Landscape);
        }
    } else if (strSlider.contains(QLatin1String("closed")) && keyboardLock_) {
        keyboardLock_ = false;
    }
}
