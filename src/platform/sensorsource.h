#ifndef SENSORSOURCE_H
#define SENSORSOURCE_H

#include <QString>

// Where tilt and keyboard-slide readings come from. On the handheld: its accelerometer's
// "coord" file and the keyboard slide switch. Elsewhere: the first Linux IIO accelerometer,
// scaled to the handheld's milli-g range, with no slide switch. Otherwise nothing.
// Every path lies under a root directory ("/" normally), so tests can feed fake files.
class SensorSource {
public:
    enum class Kind { None, Handheld, Iio };

    // An empty root means defaultRoot().
    explicit SensorSource(const QString& root = QString());

    Kind kind() const { return kind_; }

    // One sample: "x y z" as the handheld writes it, and the slide text ("open" or "closed";
    // empty without a slide switch). False when the sensor files cannot be read.
    bool read(QString* coordinates, QString* slide) const;

    // The root used when none is given; tests point it away from the machine's real sensors.
    static QString defaultRoot();
    static void setDefaultRoot(const QString& root);

    static constexpr const char* coordFile = "sys/class/i2c-adapter/i2c-3/3-001d/coord";
    static constexpr const char* slideFile = "sys/devices/platform/gpio-switch/slide/state";
    static constexpr const char* iioDevices = "sys/bus/iio/devices";

private:
    bool readIio(QString* coordinates) const;

    Kind kind_ = Kind::None;
    QString coordPath_;
    QString slidePath_;
    // IIO: the device directory and its scale to milli-g, per axis.
    QString iioDirectory_;
    double iioScale_[3] = { 1.0, 1.0, 1.0 };
};

#endif
