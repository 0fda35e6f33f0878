#pragma once

// What the benchmarks that drive one screen share: its controls found by
// name, the screen opened on a master file, and the first screenful of its
// grid formatted as the grid formats it to show it.
#include "db/Settings.h"

#include <QAbstractItemModel>
#include <QString>
#include <QTableView>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <memory>

namespace ScreenBench {

// Rows of a first screenful.
constexpr int Screenful = 40;

// The screen's control of that name; the benchmark stops when it has none.
template<typename T>
T *control(QWidget *screen, const char *name)
{
    T *found = screen->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// The screen opened on the master file at path, as its menu item opens it
// (Screen::create()); the benchmark stops when it does not open.
template<typename Screen>
std::unique_ptr<Screen> open(const QString &path)
{
    Settings::setLocation(path);
    std::unique_ptr<Screen> screen(Screen::create());
    if (!screen)
        qFatal("the screen did not open on %s", qPrintable(path));
    return screen;
}

// What the grid formats to show rows first .. first + Screenful - 1.
inline void formatRows(QAbstractItemModel *model, int first)
{
    const int last = qMin(first + Screenful, model->rowCount());
    for (int r = qMax(0, first); r < last; ++r) {
        for (int c = 0; c < model->columnCount(); ++c)
            benchmark::DoNotOptimize(model->index(r, c).data());
    }
}

// What the screen's grid of that name formats to show its first screenful.
inline void formatScreenful(QWidget *screen, const char *grid)
{
    formatRows(control<QTableView>(screen, grid)->model(), 0);
}

} // namespace ScreenBench
