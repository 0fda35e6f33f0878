#pragma once

#include "field/FieldService.h"

#include <QObject>
#include <memory>

// The field service run inside the program (File > Field Logging...): one
// for the program's life, started and stopped from that screen, and
// stopped when the program ends.  Tells the main thread when an entry
// arrives.
class FieldServiceHost : public QObject
{
    Q_OBJECT

public:
    static FieldServiceHost *instance();

    bool start(const FieldService::Options &options, QString *problem);
    void stop();
    bool isRunning() const { return m_service && m_service->isRunning(); }
    // The running service, or null.
    const FieldService *service() const { return isRunning() ? m_service.get() : nullptr; }
    QString listen() const { return m_listen; }

signals:
    void stateChanged();
    void entryArrived();

private:
    explicit FieldServiceHost(QObject *parent = nullptr);
    std::unique_ptr<FieldService> m_service;
    QString m_listen;
};
