#include "app/Contrast.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>
#include <cmath>

namespace Contrast {

namespace {

double channel(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

bool fixesItsColour(const QWidget *w)
{
    return w->testAttribute(Qt::WA_SetPalette) || !w->styleSheet().isEmpty();
}

} // namespace

// The background a widget's text is drawn on: its own when it fills it,
// else that of the nearest ancestor that does (or the window's).
QColor backgroundOf(const QWidget *w)
{
    if (qobject_cast<const QLineEdit *>(w))
        return w->palette().color(QPalette::Base);
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        if (p->autoFillBackground() || p->isWindow() || p->testAttribute(Qt::WA_StyledBackground))
            return p->palette().color(p->backgroundRole());
    }
    return w->palette().color(QPalette::Window);
}

QColor textOf(const QWidget *w)
{
    if (qobject_cast<const QLineEdit *>(w))
        return w->palette().color(QPalette::Text);
    return w->palette().color(w->foregroundRole());
}

double ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void makeWhitePanel(QWidget *panel)
{
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Link, QColor(0, 0, 192));
    panel->setPalette(p);
    panel->setAutoFillBackground(true);
}

void keepFixedColoursReadable(QWidget *screen)
{
    if (!screen)
        return;
    const QColor white(Qt::white);
    for (QWidget *w : screen->findChildren<QWidget *>()) {
        if (!fixesItsColour(w) || w->property("tallyvaneBanner").toBool())
            continue;
        if (!qobject_cast<QLabel *>(w) && !qobject_cast<QLineEdit *>(w) && !qobject_cast<QGroupBox *>(w)
            && !qobject_cast<QAbstractButton *>(w))
            continue;
        w->ensurePolished();
        const QColor text = textOf(w);
        const double now = ratio(text, backgroundOf(w));
        if (now >= kReadable || ratio(text, white) <= now)
            continue;
        if (!w->styleSheet().isEmpty()) {
            w->setStyleSheet(w->styleSheet() + QStringLiteral(" %1 { background-color: #ffffff; }")
                                                   .arg(QString::fromLatin1(w->metaObject()->className())));
        } else {
            QPalette p = w->palette();
            p.setColor(QPalette::Window, white);
            p.setColor(QPalette::Base, white);
            w->setPalette(p);
            w->setAutoFillBackground(true);
        }
    }
}

} // namespace Contrast
