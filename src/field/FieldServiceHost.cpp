/*
 * Holds at most one running service and replaces it on each start, passing its log lines to Qt's
 * log and its new entries on as a signal.
 */
#include "field/FieldServiceHost.h"

#include <QCoreApplication>
#include <QDebug>

FieldServiceHost::FieldServiceHost(QObject *parent) : QObject(parent) {}

FieldServiceHost *FieldServiceHost::instance()
{
    // Owned by the application, so that the service stops before the
    // program's other parts go.
    static FieldServiceHost *host = [] {
        auto *h = new FieldServiceHost(QCoreApplication::instance());
        return h;
    }();
    return host;
}

bool FieldServiceHost::start(const FieldService::Options &options, QString *problem)
{
    // The old service goes first, so that the new one can bind the same port.
    stop();
    auto service = std::make_unique<FieldService>(options);
    service->setLogger([](const QString &line) { qInfo().noquote() << "field logging:" << line; });
    // The hook runs on a service thread; the queued call emits the signal on this object's own
    // thread.
    service->setEntryStored([this] { QMetaObject::invokeMethod(this, &FieldServiceHost::entryArrived, Qt::QueuedConnection); });
    if (!service->start(problem))
        return false;
    // Kept only once it runs.
    m_service = std::move(service);
    m_listen = QStringLiteral("%1:%2").arg(options.host).arg(options.port);
    emit stateChanged();
    return true;
}

void FieldServiceHost::stop()
{
    if (!m_service)
        return;
    m_service.reset();
    emit stateChanged();
}
