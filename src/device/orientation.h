#ifndef ORIENTATION_H
#define ORIENTATION_H

#include <QObject>
#include <QString>

class OrientThread;

// Turns sensor samples into portrait (0) or landscape (1), emitted only when it changes; an
// open hardware keyboard forces landscape.
class Orientation : public QObject {
    Q_OBJECT
public:
    enum { Portrait = 0, Landscape = 1 };

    // Starts sampling at once. An empty sensor root means the default one (see SensorSource).
    explicit Orientation(const QString& sensorRoot = QString());
    // Stops the sampling thread and waits for it.
    ~Orientation() override;

    // 0, 1 or 2: the tilt difference needed to turn is 300, 150 or 0 milli-g.
    void setSensitivity(int level);
    int threshold() const { return threshold_; }
    int current() const { return current_; }

signals:
    void orientationChanged(int orientation);

private slots:
    void newSensorsData(QString x, QString y, QString z, QString strSlider);

private:
    void setCurrent(int orientation);

    int threshold_ = 300;
    int current_ = Landscape;
    bool keyboardLock_ = false;
    OrientThread* thread_ = nullptr;
};

#endif
