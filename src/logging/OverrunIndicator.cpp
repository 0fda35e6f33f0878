/*
 * Keeps a label up to date that compares a task's hours and a project's costs with their estimates
 * while an entry is being typed. Work is split in two: reread() queries the stored figures when
 * the project or task key changes, and compare() combines them with the typed hours and rate
 * without refreshing any record set. reread() ends by calling compare(), so the label follows both
 * paths. The three record sets are the shared state between the two, and the label has to exist
 * before the first reread().
 */
#include "logging/OverrunIndicator.h"

#include "app/Contrast.h"
#include "app/RoleGate.h"
#include "db/Formatting.h"
#include "db/RecordSet.h"
#include "projects/ProjectBudgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Both keys must match, so a task key left over from another project finds no row.
const QString kTask = QStringLiteral("SELECT Task_ID, Task, Hours FROM Job_Task WHERE Task_ID = ? AND Job_ID = ?");
// Logged work is matched by the task's name, not its key. A sum without grouping gives one row
// even when nothing matches, and SumHrs is then null.
const QString kTaskLogged =
    QStringLiteral("SELECT Sum(Hours) AS SumHrs FROM Job_Log WHERE Job_ID = ? AND Task = ?");

// Turns a key field's text into a query parameter. Text that is no number becomes a null value,
// and since a comparison with NULL is not true in SQL, the query then finds no rows. A fraction is
// cut off: 12.7 becomes 12.
QVariant keyOf(const QLineEdit *field)
{
    const auto n = Formatting::parseNumber(field->text());
    return n ? QVariant(qlonglong(*n)) : QVariant();
}

QString hours(double h)
{
    return Formatting::generalNumber(h);
}

// An over-run in red, in the shade that reads on the label's background.
QString line(const QString &text, bool over, const QWidget *label)
{
    // The label shows rich text, so the text is escaped on both paths; a "<" in it would otherwise
    // be taken for markup.
    const QColor red = Contrast::readableOn(QColor(0xc0, 0, 0), Contrast::backgroundOf(label));
    return over ? QStringLiteral("<span style=\"color:%1\">%2</span>").arg(red.name(), text.toHtmlEscaped())
                : text.toHtmlEscaped();
}

QGridLayout *gridHolding(QWidget *screen, QWidget *field)
{
    // The search goes through nested widgets and layouts too. indexOf() is -1 for a grid that does
    // not hold the field directly, so an enclosing grid is passed over.
    for (QGridLayout *grid : screen->findChildren<QGridLayout *>()) {
        if (grid->indexOf(field) >= 0)
            return grid;
    }
    return nullptr;
}

} // namespace

// The screen owns this object, and this object owns its record sets. The field pointers must be
// valid, for they are connected and read here without a test.
OverrunIndicator::OverrunIndicator(QWidget *screen, std::shared_ptr<Database> db, const Fields &fields)
    : QObject(screen), m_db(std::move(db)), m_fields(fields)
{
    m_taskRow = new RecordSet(this);
    m_taskLogged = new RecordSet(this);
    m_projectRow = new RecordSet(this);
    for (RecordSet *rs : {m_taskRow, m_taskLogged, m_projectRow}) {
        rs->setReadOnly(true);
        rs->setDatabase(m_db);
    }
    // The label must be in place before reread(), which ends by writing to it.
    place(screen);
    // textChanged also fires when code sets the text, so a key filled in by the screen counts as
    // much as a typed one.
    connect(fields.projectNumber, &QLineEdit::textChanged, this, &OverrunIndicator::reread);
    connect(fields.taskId, &QLineEdit::textChanged, this, &OverrunIndicator::reread);
    connect(fields.hours, &QLineEdit::textChanged, this, &OverrunIndicator::compare);
    connect(fields.rate, &QLineEdit::textChanged, this, &OverrunIndicator::compare);
    // Fields may already hold values at this point, and no signal will come for those.
    reread();
}

OverrunIndicator::~OverrunIndicator() = default;

void OverrunIndicator::place(QWidget *screen)
{
    m_label = new QLabel(screen);
    m_label->setObjectName(QStringLiteral("lblOverrun"));
    m_label->setTextFormat(Qt::RichText);
    m_label->setWordWrap(true);
    if (QGridLayout *grid = gridHolding(screen, m_fields.taskId)) {
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(grid->indexOf(m_fields.taskId), &row, &column, &rowSpan, &columnSpan);
        // The label takes the key field's row from the first column to the last: in a grid of four
        // columns it spans 0 to 3. Without such a grid it stays a child of the screen in no
        // layout.
        grid->addWidget(m_label, row, 0, 1, grid->columnCount());
    }
}

void OverrunIndicator::reread()
{
    const QVariant project = keyOf(m_fields.projectNumber);
    const QVariant task = keyOf(m_fields.taskId);
    // The values follow the order of the placeholders: task then project here, project then task
    // name in the next query.
    m_taskRow->setRecordSource(kTask, {task, project});
    m_taskRow->refresh();
    // The name has to be read before the logged hours can be summed, as the log is searched by it.
    // Without a task row it stays null and matches no log rows.
    const QVariant taskName = m_taskRow->hasCurrent() ? m_taskRow->value(QStringLiteral("Task")) : QVariant();
    m_taskLogged->setRecordSource(kTaskLogged, {project, taskName});
    m_taskLogged->refresh();
    // The project's quote and costs are read only by a role that may read
    // them; a labourer is told of its task's hours alone.
    if (RoleGate::whyNot(m_db->loginRole(), {RoleGate::Use::SeeCosts, RoleGate::Use::SeeQuotes}).isEmpty()) {
        // The columns inserted for %1 must include SumLab and SumMat, which compare() reads by
        // name.
        m_projectRow->setRecordSource(
            QStringLiteral("SELECT Job_ID, Quoted_Amount, %1 FROM Job WHERE Job_ID = ?").arg(ProjectBudgets::sumColumns()),
            {project});
        m_projectRow->refresh();
    }
    compare();
}

void OverrunIndicator::compare()
{
    const double entryHours = Formatting::toDoubleOrZero(m_fields.hours->text());
    const QString rateText = m_fields.rate->text();
    // A blank rate means that no rate is known, which differs from a typed rate of 0: without one,
    // no cost is worked out for the entry.
    const std::optional<Money> rate =
        rateText.trimmed().isEmpty() ? std::nullopt : std::optional<Money>(Formatting::toMoneyOrZero(rateText));
    const bool hasTask = m_taskRow->hasCurrent();
    m_task = ProgressStatistics::taskOverrun(hasTask ? m_taskRow->value(QStringLiteral("Hours")) : QVariant(),
                                             m_taskLogged->hasCurrent() ? m_taskLogged->value(QStringLiteral("SumHrs")) : QVariant(),
                                             entryHours, rate);
    // The cost of this entry is rate times hours, so 3 hours at 50 add 150 to the project. A
    // missing rate or a product that Money cannot hold falls back to Money().
    const Money entryCost = rate ? rate->times(entryHours).value_or(Money()) : Money();
    const bool hasProject = m_projectRow->hasCurrent();
    m_project = hasProject ? ProgressStatistics::projectOverrun(m_projectRow->value(QStringLiteral("Quoted_Amount")),
                                                                m_projectRow->value(QStringLiteral("SumLab")),
                                                                m_projectRow->value(QStringLiteral("SumMat")), entryCost)
                           : ProjectOverrun();

    QStringList lines;
    if (hasTask && m_task.hasEstimate) {
        // With 10 hours estimated, 8 logged and a total of 11, the line reads "Task: estimated 10
        // h, logged 8 h, with this entry 11 h", followed by "over by 1 h".
        QString text = QStringLiteral("Task: estimated %1 h, logged %2 h, with this entry %3 h")
                           .arg(hours(m_task.estimatedHours), hours(m_task.loggedHours), hours(m_task.totalHours));
        if (m_task.over) {
            text += QStringLiteral(" \u2014 over by %1 h").arg(hours(m_task.overHours));
            // The money part is optional and may be dereferenced only when it is set.
            if (m_task.overCost)
                text += QStringLiteral(" (%1)").arg(Formatting::currency(*m_task.overCost));
        }
        lines << line(text, m_task.over, m_label);
    } else if (hasTask) {
        lines << line(QStringLiteral("Task: no estimated hours"), false, m_label);
    }
    if (hasProject && m_project.hasQuote) {
        QString text = QStringLiteral("Project: quoted %1, logged with this entry %2")
                           .arg(Formatting::currency(m_project.quoted), Formatting::currency(m_project.actual));
        if (m_project.over)
            text += QStringLiteral(" \u2014 over by %1").arg(Formatting::currency(m_project.overBy));
        lines << line(text, m_project.over, m_label);
    }
    // The callback may be unset, and calling an empty std::function throws, so it is tested first.
    // Clearing the lines affects the display alone: m_task and m_project keep the figures just
    // worked out.
    if (m_fields.correcting && m_fields.correcting())
        lines.clear();
    m_label->setText(lines.join(QStringLiteral("<br>")));
    // An empty label is hidden, so that it takes no room in the grid row.
    m_label->setVisible(!lines.isEmpty());
}
