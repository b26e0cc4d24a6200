#ifndef TESTENVIRONMENT_H
#define TESTENVIRONMENT_H

#include <QString>
#include <QTemporaryDir>

#include <memory>

// Gives a test process a fresh, empty HOME and working directory, so no test touches the real
// home directory or leaves files behind.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();

    // Switches to another fresh HOME and working directory (for tests that need a clean start).
    void reset();

    QString home() const;
    QString workingDirectory() const;
    // Root of the fake sensor files (SensorSource's default root while the environment lives).
    QString sensorRoot() const;
    // Stands for the install tree ("/usr/share/Lumora"); not created.
    QString installDirectory() const;

    static TestEnvironment* current();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString originalDirectory_;
};

#endif
