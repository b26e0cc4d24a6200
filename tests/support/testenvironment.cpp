#include "testenvironment.h"

#include "app/paths.h"
#include "platform/sensorsource.h"

#include <QDir>

static TestEnvironment* currentEnvironment = nullptr;

TestEnvironment::TestEnvironment()
{
    originalDirectory_ = QDir::currentPath();
    currentEnvironment = this;
    reset();
}

TestEnvironment::~TestEnvironment()
{
    QDir::setCurrent(originalDirectory_);
    Paths::setInstallDirectory(QString());
    currentEnvironment = nullptr;
}

void TestEnvironment::reset()
{
    dir_
        = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lumora-test-XXXXXX"));
    QDir(dir_->path()).mkpath(QStringLiteral("home"));
    QDir(dir_->path()).mkpath(QStringLiteral("work"));
    qputenv("HOME", home().toLocal8Bit());
    // No test reads the machine's real accelerometer; tests that want one put files here.
    SensorSource::setDefaultRoot(sensorRoot());
    // Nor the real install tree; tests that want a certificate directory make it here.
    Paths::setInstallDirectory(installDirectory());
    QDir::setCurrent(workingDirectory());
}

QString TestEnvironment::home() const
{
    return dir_->path() + QStringLiteral("/home");
}

QString TestEnvironment::sensorRoot() const
{
    return dir_->path() + QStringLiteral("/sensors");
}

QString TestEnvironment::installDirectory() const
{
    return dir_->path() + QStringLiteral("/install");
}

QString TestEnvironment::workingDirectory() const
{
    return dir_->path() + QStringLiteral("/work");
}

TestEnvironment* TestEnvironment::current()
{
    return currentEnvironment;
}
