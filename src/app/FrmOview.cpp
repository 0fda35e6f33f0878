#include "app/FrmOview.h"

#include "app/Contrast.h"

#include "app/MdiMain.h"
#include "app/ProgramFolder.h"
#include "app/ScreenManager.h"
#include "app/ScreenSupport.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// What each button does when clicked: the screen it opens, or (no screen)
// the log sheet.
struct Target {
    const char *button;
    const char *screen;
};
const Target kTargets[] = {
    {"fbtnMPro", "frmNewMast"},     {"fbtnJobs", "frmJobCard"},   {"fbtnJobList", "frmJobList"},
    {"FlatBttn2", "frmJobList"},    {"fbtnReports", "frmReport"}, {"FlatBttn1", "frmLEntry"},
    {"fbtnMLog", nullptr},          {"fbtnJLog", "frmJLog"},      {"fbtnEmp", "frmEmp"},
    {"fbtnSTask", "frmSTask"},      {"FlatMat", "frmMat"},        {"fbtnClients", "frmClnt"},
};

// Which hint labels the pointer over a button shows; a button listed with
// none hides them all, a button not listed leaves them as they are.
struct Hints {
    const char *button;
    QList<const char *> labels;
};
const Hints kHints[] = {
    {"FlatBttn1", {"Label17", "Label18"}},
    {"fbtnJLog", {"Label4", "Label11", "Label3", "Label13"}},
    {"fbtnJobList", {"Label9", "Label5", "Label8", "Label10"}},
    {"fbtnReports", {"Label19", "Label20", "Label21", "Label22"}},
    {"FlatBttn2", {"Label7"}},
    {"fbtnJobs", {}},
    {"fbtnMLog", {}},
    {"fbtnMPro", {}},
    {"fbtnEmp", {}},
    {"FlatMat", {}},
    {"fbtnClients", {}},
};

struct HintText {
    const char *label;
    const char *caption;
};
const HintText kHintTexts[] = {
    {"Label17", "View Project List"},
    {"Label18", "View Task Log"},
    {"Label4", "Filter Tasks"},
    {"Label11", "Delete Tasks"},
    {"Label3", "View Completed Tasks"},
    {"Label13", "View Tasks Not Completed"},
    {"Label9", "Print a Project Card"},
    {"Label5", "Print a Project List"},
    {"Label8", "Edit a Project Card"},
    {"Label10", "Delete a Project"},
    {"Label19", "Project List "},
    {"Label20", "Employee Report"},
    {"Label21", "Client Report"},
    {"Label22", "Go to Reports module for a list of all reports available. "},
    {"Label7", "Print Progress"},
};

const char *hintCaption(const char *label)
{
    for (const HintText &h : kHintTexts) {
        if (qstrcmp(h.label, label) == 0)
            return h.caption;
    }
    return "";
}

QPoint topCentre(const QWidget *w)
{
    return QPoint(w->geometry().center().x(), w->geometry().top());
}

QPoint bottomCentre(const QWidget *w)
{
    return QPoint(w->geometry().center().x(), w->geometry().bottom());
}

} // namespace

FrmOview::FrmOview(QWidget *parent) : QWidget(parent)
{
    ProgramFolder::loadResources();
    setObjectName(QStringLiteral("frmOview"));
    setWindowTitle(QStringLiteral("Tallyvane Overview"));
    buildChart();
}

FrmOview::~FrmOview() = default;

QToolButton *FrmOview::makeButton(const char *name, const char *caption, const char *toolTip, const char *icon)
{
    auto *b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(caption));
    b->setToolTip(QString::fromLatin1(toolTip));
    b->setAutoRaise(true);  // borderless until the pointer is over it
    b->setIcon(QIcon(QStringLiteral(":/images/%1.png").arg(QLatin1String(icon))));
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    b->setMouseTracking(true);  // pointer moves arrive without a button held
    b->installEventFilter(this);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    const QString buttonName = b->objectName();
    connect(b, &QToolButton::clicked, this, [this, buttonName] { buttonClicked(buttonName); });
    m_buttons.insert(buttonName, b);
    return b;
}

QLabel *FrmOview::makeBanner(const char *name, const char *text)
{
    auto *banner = new QLabel(QString::fromLatin1(text), this);
    banner->setObjectName(QString::fromLatin1(name));
    banner->setAlignment(Qt::AlignCenter);
    banner->setAutoFillBackground(true);
    banner->setBackgroundRole(QPalette::Highlight);
    banner->setForegroundRole(QPalette::HighlightedText);
    // The theme's highlight pair does not always read well enough for
    // text (Fusion's light one is 3.7:1): its text in the shade that does.
    QPalette p = banner->palette();
    p.setColor(QPalette::HighlightedText,
               Contrast::readableOn(p.color(QPalette::HighlightedText), p.color(QPalette::Highlight)));
    banner->setPalette(p);
    banner->setMargin(4);
    QFont f = banner->font();
    f.setBold(true);
    banner->setFont(f);
    return banner;
}

// The hint labels that stand beside one button, one under the other.  Hidden
// labels keep their room, so the chart does not move as they come and go.
QWidget *FrmOview::makeHintColumn(const QList<const char *> &labels)
{
    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (const char *name : labels) {
        auto *label = new QLabel(QString::fromLatin1(hintCaption(name)), column);
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        label->setAutoFillBackground(true);
        label->setMargin(3);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, QColor(0x60, 0x60, 0x60));
        p.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
        label->setPalette(p);
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        QSizePolicy policy = label->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        label->setSizePolicy(policy);
        label->hide();
        layout->addWidget(label);
        m_hints.insert(label->objectName(), label);
    }
    layout->addStretch();
    return column;
}

// The chart on a grid: columns 0-2 are project administration (hints, the
// buttons, hints), column 3 the middle with "Mobile Log", columns 4-6
// tracking; the master lists run along the bottom.
void FrmOview::buildChart()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *chart = new QGridLayout;
    const int gap = fontMetrics().height();
    chart->setContentsMargins(gap, gap / 2, gap, gap / 2);
    chart->setHorizontalSpacing(gap);
    chart->setVerticalSpacing(gap);

    chart->addWidget(makeBanner("lblAdmin", "PROJECT ADMIN"), 0, 0, 1, 3);
    chart->addWidget(makeBanner("lblTracking", "PROJECT TRACKING"), 0, 4, 1, 3);

    chart->addWidget(makeButton("fbtnMPro", "New Master Project File", "Make a New Master Project File", "tallyvane"),
                     1, 1);
    chart->addWidget(makeButton("fbtnJobs", "New Project Card", "New Project Card", "newproject"), 2, 1);
    QToolButton *list = makeButton("fbtnJobList", "Project List", "View a List of Projects", "projectlist");
    QPalette tip = list->palette();
    tip.setColor(QPalette::ButtonText, palette().color(QPalette::ToolTipText));
    list->setPalette(tip);
    chart->addWidget(list, 3, 1);
    chart->addWidget(makeHintColumn({"Label9", "Label5", "Label8", "Label10"}), 3, 0);
    chart->addWidget(makeButton("fbtnReports", "Reporting", "Reports Module", "reports"), 4, 1);
    chart->addWidget(makeHintColumn({"Label19", "Label20", "Label21", "Label22"}), 4, 0);
    chart->addWidget(makeButton("FlatBttn2", "View  Progress", "View a Projects Progress", "projectlist"), 4, 2);
    chart->addWidget(makeHintColumn({"Label7"}), 4, 3);

    chart->addWidget(makeButton("fbtnMLog", "Mobile Log", "Print an Out-of-Office Log Sheet", "mobilelog"), 2, 3, 2, 1);

    chart->addWidget(makeButton("FlatBttn1", "Task Entry", "Enter a Project Task", "taskentry"), 1, 5);
    chart->addWidget(makeHintColumn({"Label17", "Label18"}), 1, 6, 2, 1);
    chart->addWidget(makeButton("fbtnJLog", "View Task Log", "View Project Task Log", "logview"), 3, 5);
    chart->addWidget(makeHintColumn({"Label4", "Label11", "Label3", "Label13"}), 3, 6, 2, 1);

    // The bar where progress, the task log and reporting meet, and the end
    // of every project under it.
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("barComplete"));
    m_bar->setFixedHeight(gap);
    chart->addWidget(m_bar, 6, 0, 1, 7);
    m_complete = new QLabel(QStringLiteral("Complete Project"), this);
    m_complete->setObjectName(QStringLiteral("lblComplete"));
    m_complete->setAlignment(Qt::AlignCenter);
    QFont bold = m_complete->font();
    bold.setBold(true);
    m_complete->setFont(bold);
    chart->addWidget(m_complete, 7, 3);

    for (int column : {0, 2, 4, 6})
        chart->setColumnStretch(column, 2);
    for (int column : {1, 3, 5})
        chart->setColumnStretch(column, 1);
    outer->addLayout(chart, 1);

    // The master lists: a band across the whole window (it follows the
    // window's width) and the four buttons under it.
    outer->addWidget(makeBanner("lblMasters", "MASTER  LIST  MAINTAINANCE"));
    auto *masters = new QHBoxLayout;
    masters->setContentsMargins(gap, gap / 2, gap, gap / 2);
    masters->setSpacing(gap);
    masters->addWidget(makeButton("fbtnEmp", "Maintain Labour", "Maintain Labour List", "labour"));
    masters->addWidget(makeButton("fbtnSTask", "Maintain Standard Tasks", "Maintain Standard Tasks", "tip"));
    masters->addWidget(makeButton("FlatMat", "Maintain Materials", "Maintain Materials Master List", "materials"));
    masters->addWidget(makeButton("fbtnClients", "Maintain Clients", "Maintain Client Master List", "clients"));
    outer->addLayout(masters);

    // Long hint texts wrap rather than widen the chart without end.
    hintLabel(QStringLiteral("Label22"))->setMaximumWidth(fontMetrics().averageCharWidth() * 28);
    QFont underlined = hintLabel(QStringLiteral("Label22"))->font();
    underlined.setUnderline(true);
    hintLabel(QStringLiteral("Label22"))->setFont(underlined);
}

QStringList FrmOview::visibleHints() const
{
    QStringList shown;
    for (const HintText &h : kHintTexts) {
        if (!m_hints.value(QString::fromLatin1(h.label))->isHidden())
            shown << QString::fromLatin1(h.label);
    }
    return shown;
}

bool FrmOview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        if (auto *b = qobject_cast<QToolButton *>(watched))
            pointerOver(b->objectName());
    }
    return QWidget::eventFilter(watched, event);
}

void FrmOview::pointerOver(const QString &button)
{
    for (const Hints &h : kHints) {
        if (button != QLatin1String(h.button))
            continue;
        for (auto it = m_hints.cbegin(); it != m_hints.cend(); ++it) {
            bool show = false;
            for (const char *label : h.labels)
                show = show || it.key() == QLatin1String(label);
            it.value()->setVisible(show);
        }
        return;
    }
}

void FrmOview::buttonClicked(const QString &button)
{
    // What to do is taken before the Overview closes: closing it may delete it.
    QPointer<ScreenManager> screens = ScreenManager::instance();
    QPointer<QAction> logSheet;
    if (auto *main = qobject_cast<MdiMain *>(window()))
        logSheet = main->logSheetAction();
    const char *screen = nullptr;
    for (const Target &t : kTargets) {
        if (button == QLatin1String(t.button))
            screen = t.screen;
    }

    closeScreen(this);
    if (!screen) {
        if (logSheet)
            logSheet->trigger();
        return;
    }
    if (!screens)
        return;
    if (QWidget *opened = screens->open(QString::fromLatin1(screen)))
        opened->setFocus();
}

void FrmOview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        placeNearTopCentre(this, 0);
    }
}

// The connector lines, drawn between the buttons where the layout put them.
void FrmOview::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::WindowText), qMax(3, fontMetrics().height() / 5));
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    auto b = [this](const char *name) { return button(QString::fromLatin1(name)); };

    // The administration steps, one under the other.
    painter.drawLine(bottomCentre(b("fbtnMPro")), topCentre(b("fbtnJobs")));
    painter.drawLine(bottomCentre(b("fbtnJobs")), topCentre(b("fbtnJobList")));
    painter.drawLine(bottomCentre(b("fbtnJobList")), topCentre(b("fbtnReports")));
    // Project List across and down to its progress.
    const QRect list = b("fbtnJobList")->geometry();
    const QPoint progressTop = topCentre(b("FlatBttn2"));
    const QPoint corner(progressTop.x(), list.center().y());
    painter.drawPolyline(QPolygon({QPoint(list.right(), list.center().y()), corner, progressTop}));
    // Tracking: the entry to its log.
    painter.drawLine(bottomCentre(b("FlatBttn1")), topCentre(b("fbtnJLog")));

    // Progress, the task log and reporting meet on the bar over "Complete
    // Project".
    const int barY = m_bar->geometry().center().y();
    int left = m_complete->geometry().center().x();
    int right = left;
    for (const char *name : {"fbtnReports", "FlatBttn2", "fbtnJLog"}) {
        const QPoint from = bottomCentre(b(name));
        painter.drawLine(from, QPoint(from.x(), barY));
        left = qMin(left, from.x());
        right = qMax(right, from.x());
    }
    painter.drawLine(QPoint(left, barY), QPoint(right, barY));
    painter.drawLine(QPoint(m_complete->geometry().center().x(), barY), topCentre(m_complete));
}
