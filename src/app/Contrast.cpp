#include "app/Contrast.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cmath>

namespace Contrast {

namespace {

// What is added to a screen's style sheet to show the readable shade; the
// screen's own sheet is what comes before it.
const QString kMarker = QStringLiteral("/* readable shade */");
const char *const kWanted = "contrastWanted";  // the colour the screen chose
const char *const kShown = "contrastShown";    // the shade drawn for it

double channel(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

bool isTextControl(const QWidget *w)
{
    return qobject_cast<const QLabel *>(w) || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QGroupBox *>(w)
        || qobject_cast<const QAbstractButton *>(w);
}

QPalette::ColorRole textRole(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) ? QPalette::Text : w->foregroundRole();
}

// Guards against the events that changing a colour sends back.
bool g_adjusting = false;

// The screen's own style sheet, without the shade added here.
QString screenSheetOf(const QWidget *w)
{
    const QString sheet = w->styleSheet();
    const qsizetype at = sheet.indexOf(kMarker);
    return at >= 0 ? sheet.left(at) : sheet;
}

// Draws a fixed text colour of w in its readable shade.
void adjust(QWidget *w)
{
    if (g_adjusting || !isTextControl(w) || w->property("tallyvaneBanner").toBool())
        return;
    const bool bySheet = !w->styleSheet().isEmpty();
    if (!bySheet && !w->testAttribute(Qt::WA_SetPalette))
        return;
    g_adjusting = true;
    w->ensurePolished();
    const QColor now = textOf(w);
    QColor wanted = now;
    const QVariant stored = w->property(kWanted);
    if (bySheet) {
        // A sheet that still carries the shade added here is unchanged since.
        if (w->styleSheet().contains(kMarker) && stored.isValid())
            wanted = stored.value<QColor>();
    } else if (stored.isValid() && w->property(kShown).value<QColor>() == now) {
        wanted = stored.value<QColor>();
    }
    w->setProperty(kWanted, wanted);
    const QColor shade = readableOn(wanted, backgroundOf(w));
    w->setProperty(kShown, shade);
    if (bySheet) {
        const QString own = screenSheetOf(w);
        const QString sheet = shade == wanted
            ? own
            : own + kMarker + QStringLiteral(" %1 { color: %2; }")
                                  .arg(QString::fromLatin1(w->metaObject()->className()), shade.name());
        if (sheet != w->styleSheet())
            w->setStyleSheet(sheet);
    } else if (shade != now) {
        QPalette p = w->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            p.setColor(group, textRole(w), shade);
        w->setPalette(p);
    }
    g_adjusting = false;
}

// After the theme changed: a style sheet is applied afresh over the new
// palette, and its colour drawn in the shade that reads there.
void adjustAfterThemeChange(QWidget *w)
{
    if (!w->styleSheet().isEmpty()) {
        const QString own = screenSheetOf(w);
        g_adjusting = true;
        // The sheet's palette was worked out from the old theme's.
        w->setStyleSheet(QString());
        w->setPalette(QPalette());
        w->setStyleSheet(own);
        g_adjusting = false;
    }
    adjust(w);
}

// Watches the controls of one screen for colours set, styles changed and
// theme changes.
class ColourKeeper : public QObject
{
public:
    explicit ColourKeeper(QWidget *screen) : QObject(screen)
    {
        setObjectName(QStringLiteral("contrastKeeper"));
        watch(screen);
    }

    void watch(QWidget *root)
    {
        root->installEventFilter(this);
        for (QWidget *w : root->findChildren<QWidget *>())
            w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w)
            return false;
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
                watch(child);
            break;
        case QEvent::Polish:
        case QEvent::StyleChange:
            adjust(w);
            break;
        case QEvent::PaletteChange:
            if (w->styleSheet().isEmpty())
                adjust(w);
            break;
        case QEvent::ApplicationPaletteChange:
            // The control takes the new palette after this event.
            if (!g_adjusting && isTextControl(w) && w->property(kWanted).isValid()) {
                QTimer::singleShot(0, w, [guarded = QPointer<QWidget>(w)] {
                    if (guarded)
                        adjustAfterThemeChange(guarded);
                });
            }
            break;
        default:
            break;
        }
        return false;
    }
};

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
    return w->palette().color(textRole(w));
}

double ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &wanted, const QColor &background, double least)
{
    if (ratio(wanted, background) >= least)
        return wanted;
    // Towards black on a background that black reads better on, else white.
    const bool darker = ratio(Qt::black, background) >= ratio(Qt::white, background);
    const QColor hsl = wanted.toHsl();
    const int step = darker ? -1 : 1;
    for (int lightness = hsl.lightness() + step; lightness >= 0 && lightness <= 255; lightness += step) {
        const QColor shade = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness).toRgb();
        if (ratio(shade, background) >= least)
            return shade;
    }
    return darker ? QColor(Qt::black) : QColor(Qt::white);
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
    if (!screen || screen->findChild<QObject *>(QStringLiteral("contrastKeeper"), Qt::FindDirectChildrenOnly))
        return;
    new ColourKeeper(screen);
    for (QWidget *w : screen->findChildren<QWidget *>())
        adjust(w);
}

} // namespace Contrast
