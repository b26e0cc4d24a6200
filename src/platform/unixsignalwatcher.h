#ifndef UNIXSIGNALWATCHER_H
#define UNIXSIGNALWATCHER_H

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into an orderly quit of the event loop, so the files written
// at exit (history, cookies, settings) are written when the platform stops us with a signal.
class UnixSignalWatcher : public QObject {
    Q_OBJECT
public:
    // Catches the three signals from now until the process ends: a handler only notes them, so
    // none can end the process half-way, neither while it starts nor during its teardown. Call
    // first thing in main; a signal noted before a watcher exists reaches the first watcher.
    static void catchSignals();

    explicit UnixSignalWatcher(QObject* parent = nullptr);
    // Leaves the signals caught: one that comes after this is noted and dropped.
    ~UnixSignalWatcher() override;

signals:
    void signalReceived(int signalNumber);

private slots:
    void readSignal();

private:
    QSocketNotifier* notifier_ = nullptr;
};

#endif
