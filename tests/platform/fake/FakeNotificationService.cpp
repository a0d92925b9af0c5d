// The desktop's notification service as a test needs it, on the test's own
// session bus: it owns org.freedesktop.Notifications, answers Notify, and
// appends each notification's summary and body to the file given as its
// argument. It prints "ready" once it owns the name.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>

class Notifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit Notifications(QString log) : log_(std::move(log)) { }

public slots:
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body, const QStringList&,
        const QVariantMap&, int)
    {
        QFile file(log_);
        if (file.open(QIODevice::Append))
            file.write((summary + "\n" + body + "\n").toUtf8());
        return ++count_;
    }

private:
    QString log_;
    uint count_ = 0;
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    Notifications service(QString::fromLocal8Bit(argv[1]));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject("/org/freedesktop/Notifications", &service, QDBusConnection::ExportAllSlots) ||
        !bus.registerService("org.freedesktop.Notifications"))
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    return application.exec();
}

#include "FakeNotificationService.moc"
