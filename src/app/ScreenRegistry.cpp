/*
 * Maps screen names to the factories that build them.
 */
#include "app/ScreenRegistry.h"

#include <QHash>

namespace ScreenRegistry {

namespace {
QHash<QString, Factory> &factories()
{
    static QHash<QString, Factory> all;
    return all;
}
} // namespace

void add(const QString &name, Factory factory)
{
    // Adding a name again replaces its factory.
    factories().insert(name, std::move(factory));
}

Factory find(const QString &name)
{
    return factories().value(name);
}

QStringList names()
{
    QStringList all = factories().keys();
    // QHash keeps no order of its own.
    all.sort();
    return all;
}

} // namespace ScreenRegistry
