/*
 * Shows what an import would do and lets the user adjust it before anything is written. A changed
 * heading or option runs replan, which calls the planner with the current options, keeps the
 * resulting plan and redraws the rows, the summary and the Import button from it. Heading choices
 * are written straight into the caller's ListImport, while the options are handed back only when
 * the dialog is accepted. The dialog refers to that ListImport without copying it, so it must
 * outlive the dialog.
 */
#include "masters/ImportPreview.h"

#include "app/ScreenSupport.h"
#include "db/Csv.h"
#include "ui_ImportPreview.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

QString actionText(ImportRow::Action action)
{
    switch (action) {
    case ImportRow::Action::Add: return QStringLiteral("add");
    case ImportRow::Action::Update: return QStringLiteral("update");
    case ImportRow::Action::Unchanged: return QStringLiteral("unchanged");
    case ImportRow::Action::Refused: return QStringLiteral("refused");
    }
    // Reached only by a value outside the enumeration.
    return QString();
}

QString detailText(const ImportRow &row)
{
    QStringList changes;
    // The three values go in with one arg call, so a "%1" inside a stored or imported text is not
    // taken for a place marker.
    for (const ImportChange &c : row.changes)
        changes << QStringLiteral("%1 %2 \u2192 %3").arg(c.column, c.before, c.after);
    // A refused row can carry changes as well, when it names a stored row with other values and
    // updating is off. The reason then comes first and the differences follow in brackets. Rows to
    // add have no changes and give an empty text.
    if (row.action == ImportRow::Action::Refused)
        return changes.isEmpty() ? row.reason : QStringLiteral("%1 (%2)").arg(row.reason, changes.join(QStringLiteral(", ")));
    return changes.join(QStringLiteral(", "));
}

} // namespace

ImportPreview::ImportPreview(QWidget *parent, ListImport &import, const ImportPlanner &plan)
    : QDialog(parent), m_ui(new Ui::ImportPreview), m_importFile(import), m_planner(plan)
{
    m_ui->setupUi(this);
    setWindowTitle(QStringLiteral("Import into %1").arg(import.list().title));
    // The accept role makes a click on this button fire the button box's accepted signal. The
    // button must exist before replan, which enables or disables it.
    m_import = m_ui->buttonBox->addButton(QStringLiteral("&Import"), QDialogButtonBox::AcceptRole);
    m_import->setObjectName(QStringLiteral("cmdImport"));
    m_ui->lblFile->setText(QStringLiteral("%1 rows read (%2). Rows are matched to the %3 by %4.")
                               .arg(import.rowCount())
                               .arg(Csv::encodingName(import.encoding()), import.list().title, import.list().matchCaption));
    m_ui->tblRows->setColumnCount(4);
    m_ui->tblRows->setHorizontalHeaderLabels({QStringLiteral("Line"), QStringLiteral("Action"), QStringLiteral("Name"),
                                              QStringLiteral("Changes or reason")});
    m_ui->tblRows->verticalHeader()->hide();
    m_ui->tblRows->horizontalHeader()->setStretchLastSection(true);
    fillColumns();
    connect(m_ui->chkUpdate, &QCheckBox::toggled, this, &ImportPreview::replan);
    connect(m_ui->chkSkip, &QCheckBox::toggled, this, &ImportPreview::replan);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The first plan is made last, once the columns, the tables and the button it fills are in
    // place.
    replan();
}

ImportPreview::~ImportPreview()
{
    delete m_ui;
}

bool ImportPreview::exec(QWidget *parent, ListImport &import, const ImportPlanner &plan, ImportOptions *options)
{
    ImportPreview preview(parent, import, plan);
    // The static exec declared here hides the one of QDialog, so the base class has to be named.
    // On cancel the caller's options stay untouched.
    if (preview.QDialog::exec() != QDialog::Accepted)
        return false;
    *options = preview.options();
    return true;
}

ImportOptions ImportPreview::options() const
{
    ImportOptions options;
    options.update = m_ui->chkUpdate->isChecked();
    options.skipRefused = m_ui->chkSkip->isChecked();
    return options;
}

// One row per heading of the file, with the field it goes to.
void ImportPreview::fillColumns()
{
    QTableWidget *table = m_ui->tblColumns;
    const QStringList headings = m_importFile.headings();
    table->setColumnCount(2);
    table->setRowCount(int(headings.size()));
    table->setHorizontalHeaderLabels({QStringLiteral("Heading in the file"), QStringLiteral("Imported into")});
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < headings.size(); ++i) {
        auto *heading = new QTableWidgetItem(headings[i]);
        heading->setFlags(Qt::ItemIsEnabled);
        table->setItem(i, 0, heading);
        auto *field = new QComboBox(table);
        field->setObjectName(QStringLiteral("cboColumn%1").arg(i));
        // The first entry carries an empty column name, which mapHeading takes as leaving the
        // heading out. It must stay at index 0, because showMapping falls back to that index.
        field->addItem(QStringLiteral("(left out)"), QString());
        for (const ImportColumn &c : m_importFile.list().columns)
            field->addItem(QStringLiteral("%1 (%2)").arg(c.headings.value(0, c.column), c.column), c.column);
        table->setCellWidget(i, 1, field);
        // Connected after the entries are added, since adding the first one already changes the
        // current index and would start a plan for a half-built table.
        connect(field, &QComboBox::currentIndexChanged, this, [this, i, field] {
            m_importFile.mapHeading(i, field->currentData().toString());
            // The other drop-downs are redrawn before planning because choosing a column may have
            // taken it from another heading.
            showMapping();
            replan();
        });
    }
    showMapping();
    table->resizeColumnToContents(0);
}

// The mapping as it stands: a column taken by a later choice is left out
// where it was before.
void ImportPreview::showMapping()
{
    QTableWidget *table = m_ui->tblColumns;
    for (int i = 0; i < table->rowCount(); ++i) {
        auto *field = static_cast<QComboBox *>(table->cellWidget(i, 1));
        // Without the blocker, setting the index would run the change handler, which would map and
        // plan again for each drop-down.
        const QSignalBlocker quiet(field);
        // findData gives -1 for a column that is not offered; qMax turns that into 0, the left-out
        // entry.
        field->setCurrentIndex(qMax(0, field->findData(m_importFile.columnOf(i))));
    }
}

void ImportPreview::replan()
{
    {
        // The inner block ends the busy cursor's life as soon as the plan is ready.
        WaitCursor busy;
        m_plan = m_planner(options());
    }
    showRows();
    // A plan can be writable and still have nothing to write, so both are checked. With three rows
    // to add and one refused, Import stays disabled until skipping is ticked; with unchanged rows
    // alone it stays disabled either way.
    const bool writes = m_plan.count(ImportRow::Action::Add) + m_plan.count(ImportRow::Action::Update) > 0;
    m_import->setEnabled(writes && m_plan.canWrite(options()));
    QString summary = m_plan.summary();
    if (m_plan.problem.isEmpty() && m_plan.hasRefused() && !options().skipRefused)
        summary += QStringLiteral(". Nothing is imported while rows are refused: correct the file, or skip them.");
    else if (m_plan.problem.isEmpty() && !writes)
        summary += QStringLiteral(". There is nothing to import.");
    m_ui->lblSummary->setText(summary);
}

void ImportPreview::showRows()
{
    QTableWidget *table = m_ui->tblRows;
    // Going to zero rows first discards the cells of the previous plan, so none can linger in the
    // new one.
    table->setRowCount(0);
    table->setRowCount(int(m_plan.rows.size()));
    for (int r = 0; r < m_plan.rows.size(); ++r) {
        const ImportRow &row = m_plan.rows[r];
        const QStringList cells{QString::number(row.line), actionText(row.action), row.name, detailText(row)};
        for (int c = 0; c < cells.size(); ++c)
            table->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    table->resizeColumnsToContents();
}
