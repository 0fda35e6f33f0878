/*
 * Exercises the labour form from opening to printing: which controls are live, how the charge rate
 * is worked out, what is stored, and what is refused. init() opens the form on an empty Employee
 * table, a test enters values through the widgets, and the outcome is read back both from the form
 * and by SQL over the separate connection in db. Rows a test inserts itself reach the grid by
 * deleting the form and calling openScreen() again. A labour type has to be chosen before anything
 * can be typed, because the entry frame is disabled until then. Rates are stored as whole numbers
 * in ten-thousandths, so 25 is stored as 250000.
 */
#include "ScreenDriver.h"
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "db/Database.h"
#include "db/Settings.h"
#include "masters/FrmEmp.h"
#include "reports/ReportPreview.h"
#include "ui_FrmEmp.h"

#include <QHeaderView>
#include <QtTest>

// The Labour screen on a real master file, driven as a user would.
class TestLabour : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Takes the form's messages in place of a user: shown and last() tell what was said, and
    // answers holds the replies to coming questions.
    std::unique_ptr<ScriptedMessages> user;
    // The tests' own connection to the master file, used to seed rows and to see what was really
    // stored.
    std::shared_ptr<Database> db;
    // Turns null by itself when the form is deleted, so a test can tell a closed form from an open
    // one.
    QPointer<FrmEmp> screen;

    // Replaces the pointer without deleting an earlier form, so callers delete that first. Returns
    // null when create() refuses to open.
    FrmEmp *openScreen()
    {
        screen = FrmEmp::create();
        if (screen) {
            screen->setAttribute(Qt::WA_DeleteOnClose);
            screen->show();
        }
        return screen;
    }
    Ui::FrmEmp *ui() { return screen->ui(); }
    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return db->scalar(sql, params); }
    int rows() { return scalar(QStringLiteral("SELECT count(*) FROM Employee")).toInt(); }
    void chooseType(const QString &type) { ui()->cmbType->setCurrentText(type); }
    // Sends real key presses, which make QLineEdit emit textEdited as well as textChanged;
    // setText() emits only textChanged. The first key replaces the selected text. An empty text
    // has no keys to send, so Backspace removes the selection instead.
    void type(QLineEdit *field, const QString &text)
    {
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
    }
    // The type comes first because it enables the frame, and a disabled field ignores keys. The
    // charge rate is left alone so that the form works it out from cost and percentage.
    void enterEmployee(const QString &name, const QString &cost, const QString &percent)
    {
        chooseType(QStringLiteral("Employee"));
        type(ui()->txtEmp, name);
        type(ui()->txtCRate, cost);
        type(ui()->txtIncr, percent);
    }

private slots:
    void init()
    {
        // Fixes the form of money texts such as "$1,000.00" whatever the machine's own locale is.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        env = std::make_unique<TestEnvironment>();
        user = std::make_unique<ScriptedMessages>();
        const QString path = env->useMasterFile(QStringLiteral("labour.mdb"));
        DbError error;
        db = Database::open(path, Settings::databasePassword(), &error);
        QVERIFY(db);
        QVERIFY(openScreen());
    }
    // The form is deleted before the connection, the message script and the environment, so that
    // they are still there while it is destroyed.
    void cleanup()
    {
        delete screen;
        db.reset();
        user.reset();
        env.reset();
    }

    // isHidden() tells whether a widget itself was hidden, which is what separates the add buttons
    // from the edit buttons here.
    void opensWithItsControlsInTheirFirstState()
    {
        QCOMPARE(screen->windowTitle(), QStringLiteral("Labour"));
        QCOMPARE(ui()->Label12->text(), QStringLiteral("LABOUR"));
        QCOMPARE(ui()->cmbType->currentIndex(), -1);
        QVERIFY(!ui()->Frame1->isEnabled());
        QVERIFY(!ui()->cmdEAdd->isEnabled());
        QVERIFY(ui()->cmdSave->isHidden());
        QVERIFY(ui()->cmdEClose->isHidden());
        QCOMPARE(ui()->txtCRate->text(), QStringLiteral("0"));
        QCOMPARE(ui()->txtEmp->toolTip(), QStringLiteral("Enter your Employee Name"));
        QStringList headings;
        for (int c = 0; c < ui()->dbgEmp->model()->columnCount(); ++c)
            headings << ui()->dbgEmp->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headings, QStringList({"Labour Type", "Name", "Cost Rate", "Charge Rate"}));
        // Empty list: nothing to edit or delete.
        QVERIFY(!ui()->cmdEdit->isEnabled());
        QVERIFY(!ui()->cmdEDel->isEnabled());
    }

    // Contractor hides the cost rate; going back to Employee has to restore the captions and show
    // the percentage again.
    void typeSetsUpTheFrame()
    {
        chooseType(QStringLiteral("Contractor"));
        QVERIFY(ui()->Frame1->isEnabled());
        QCOMPARE(ui()->Frame1->title(), QStringLiteral("Enter a New Contractor"));
        QCOMPARE(ui()->Label1->text(), QStringLiteral("Contrators Name:"));
        QVERIFY(ui()->txtCRate->isHidden());
        QVERIFY(ui()->Label8->isHidden());
        chooseType(QStringLiteral("Employee"));
        QCOMPARE(ui()->Frame1->title(), QStringLiteral("Enter a New Employee"));
        QCOMPARE(ui()->Label1->text(), QStringLiteral("Employee Name:"));
        QVERIFY(!ui()->txtIncr->isHidden());
    }

    void addEnabling_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("both") << "Ann" << "$40.00" << true;
        QTest::newRow("no name") << "" << "$40.00" << false;
        QTest::newRow("no rate") << "Ann" << "" << false;
        QTest::newRow("neither") << "" << "" << false;
    }
    // The Contractor type has no visible cost or percentage, so the outcome depends on name and
    // charge rate alone. Save is hidden in this mode but must follow the same rule as Add.
    void addEnabling()
    {
        QFETCH(QString, name);
        QFETCH(QString, rate);
        QFETCH(bool, enabled);
        chooseType(QStringLiteral("Contractor"));
        ui()->txtEmp->setText(name);
        ui()->txtSRate->setText(rate);
        QCOMPARE(ui()->cmdEAdd->isEnabled(), enabled);
        QCOMPARE(ui()->cmdSave->isEnabled(), enabled);
    }

    // The charge is the cost plus the percentage, where the percentage is first rounded to a whole
    // number and a half goes to the even neighbour. 25 with 10 percent gives 25 × 1.10 = 27.50.
    void chargeRate_data()
    {
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("charge");
        QTest::newRow("25 and 10") << "25" << "10" << "$27.50";
        // 12.5 lies between 12 and 13 and goes to the even 12: 25 × 1.12 = 28.00. In the next row
        // 13.5 goes up to 14: 25 × 1.14 = 28.50.
        QTest::newRow("12.5 computes with 12") << "25" << "12.5" << "$28.00";
        QTest::newRow("13.5 computes with 14") << "25" << "13.5" << "$28.50";
        // An empty or unreadable number counts as 0 here, so a missing cost gives 0.00 and an
        // unreadable percentage leaves the cost of 25.00 unchanged.
        QTest::newRow("empty cost") << "" << "10" << "$0.00";
        QTest::newRow("letters as cost") << "abc" << "10" << "$0.00";
        QTest::newRow("letters as percent") << "25" << "abc" << "$25.00";
        // Text already formatted as money is read back as a number: 1000 × 1.05 = 1050.
        QTest::newRow("currency text as cost") << "$1,000.00" << "5" << "$1,050.00";
        // 0.05 × 1.50 = 0.075, halfway between 7 and 8 cents, and 8 is the even one.
        QTest::newRow("cents round half to even") << "0.05" << "50" << "$0.08";
    }
    void chargeRate()
    {
        QFETCH(QString, cost);
        QFETCH(QString, percent);
        QFETCH(QString, charge);
        enterEmployee(QStringLiteral("Ann"), cost, percent);
        QCOMPARE(ui()->txtSRate->text(), charge);
        // Add is enabled even when the percentage is letters, since a name and a charge are
        // present. Such an entry is turned down only on the press, as
        // refusedAddKeepsTheEntryAndStoresNothing() shows.
        QVERIFY(ui()->cmdEAdd->isEnabled());
        // A typed charge rate stays until cost or percent is changed again.
        ui()->txtSRate->setText(QStringLiteral("99"));
        // Typing a name changes the entry without touching cost or percentage, so it must not set
        // off the calculation again.
        QTest::keyClicks(ui()->txtEmp, QStringLiteral("x"));
        QCOMPARE(ui()->txtSRate->text(), QStringLiteral("99"));
    }

    // The percentage is stored as 12.5 although the charge was worked out with 12: 25 × 1.12 = 28,
    // stored as 280000. Recomputing from the stored percentage without that rounding would give
    // 28.125.
    void addStoresTheTypedValues()
    {
        enterEmployee(QStringLiteral("Alice Morgan"), QStringLiteral("25"), QStringLiteral("12.5"));
        ui()->txtCon->setText(QStringLiteral("0411 222 333"));
        QTest::mouseClick(ui()->cmdEAdd, Qt::LeftButton);
        QCOMPARE(rows(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT Emp_CRate FROM Employee")).toLongLong(), 250000LL);
        QCOMPARE(scalar(QStringLiteral("SELECT Emp_Incr FROM Employee")).toDouble(), 12.5);  // as typed
        QCOMPARE(scalar(QStringLiteral("SELECT Emp_SRate FROM Employee")).toLongLong(), 280000LL);
        QCOMPARE(scalar(QStringLiteral("SELECT Contact FROM Employee")).toString(), QStringLiteral("0411 222 333"));
        // Ready for the next entry of the same type.
        QCOMPARE(ui()->txtEmp->text(), QString());
        QCOMPARE(ui()->txtCRate->text(), QStringLiteral("0"));
        QCOMPARE(ui()->cmbType->currentText(), QStringLiteral("Employee"));
        QVERIFY(ui()->Frame1->isEnabled());
        QCOMPARE(ui()->dbgEmp->model()->rowCount(), 1);
        QVERIFY(ui()->cmdEDel->isEnabled());
        QVERIFY(ui()->cmdEdit->isEnabled());
        QVERIFY(user->shown.isEmpty());
    }

    // The cost rate and percentage are never typed here; the values they hold while hidden are
    // stored as 0. The charge of 85 becomes 850000.
    void contractorKeepsTheHiddenZeros()
    {
        chooseType(QStringLiteral("Contractor"));
        type(ui()->txtEmp, QStringLiteral("Sparks Electrical"));
        type(ui()->txtSRate, QStringLiteral("85"));
        QTest::mouseClick(ui()->cmdEAdd, Qt::LeftButton);
        QCOMPARE(scalar(QStringLiteral("SELECT Type FROM Employee")).toString(), QStringLiteral("Contractor"));
        QCOMPARE(scalar(QStringLiteral("SELECT Emp_CRate FROM Employee")).toLongLong(), 0LL);
        QCOMPARE(scalar(QStringLiteral("SELECT Emp_Incr FROM Employee")).toDouble(), 0.0);
        QCOMPARE(scalar(QStringLiteral("SELECT Emp_SRate FROM Employee")).toLongLong(), 850000LL);
    }

    // A contractor's cost rate and percentage are hidden: cleared before the
    // switch, they are stored as 0 rather than refused.
    void contractorWithClearedHiddenFieldsStoresZeros()
    {
        // The fields are cleared under Employee because Contractor hides them.
        chooseType(QStringLiteral("Employee"));
        type(ui()->txtCRate, QString());
        type(ui()->txtIncr, QString());
        chooseType(QStringLiteral("Contractor"));
        type(ui()->txtEmp, QStringLiteral("Sparks Electrical"));
        type(ui()->txtSRate, QStringLiteral("85"));
        QTest::mouseClick(ui()->cmdEAdd, Qt::LeftButton);
        QVERIFY(user->shown.isEmpty());
        // CASE turns a zero percentage into a fixed word, so the result does not depend on whether
        // the database writes it as 0 or 0.0. Any other percentage gives NULL, which makes the
        // whole joined text NULL and fails the comparison.
        QCOMPARE(scalar(QStringLiteral("SELECT Emp_CRate || '|' || CASE WHEN Emp_Incr = 0 THEN 'zero' END || '|' || Emp_SRate "
                                       "FROM Employee")).toString(),
                 QStringLiteral("0|zero|850000"));
    }

    // Names are compared without regard to case, so "ANN" clashes with the stored "Ann". The last
    // row has an unused name, which leaves the percentage as the only reason for the refusal.
    void refusedAddKeepsTheEntryAndStoresNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("same name") << "Ann" << "10" << " Duplicate Name" << "Duplicate Name used, please enter a unique name.";
        QTest::newRow("name in other case") << "ANN" << "10" << " Duplicate Name" << "Duplicate Name used, please enter a unique name.";
        QTest::newRow("letters as percent") << "Bob" << "ten" << " Invalid Data" << "Incorrect data type entered in a field, please correct.";
    }
    void refusedAddKeepsTheEntryAndStoresNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, percent);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // Inserted after the form was opened and without reopening it, so the clash is with a row
        // that was not there when the form first loaded its list.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type, Emp_SRate) VALUES ('Ann', 'Employee', 400000)")));
        enterEmployee(name, QStringLiteral("25"), percent);
        QTest::mouseClick(ui()->cmdEAdd, Qt::LeftButton);
        QCOMPARE(user->last().title, title);
        QCOMPARE(user->last().text, text);
        QCOMPARE(user->last().icon, Message::Icon::Information);
        QCOMPARE(rows(), 1);
        // The screen stays with the typed entry, for correction.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A closed form would have been waiting for its deferred deletion, which has just been
        // carried out; a live pointer therefore proves that the form stayed open.
        QVERIFY(screen);
        QCOMPARE(ui()->txtEmp->text(), name);
        QCOMPARE(ui()->txtIncr->text(), percent);
        QCOMPARE(ui()->cmbType->currentText(), QStringLiteral("Employee"));
    }

    void editThenSaveChangesTheRow()
    {
        // The stored charge deliberately differs from the calculated one: 25 plus 10 percent would
        // be 27.50, while the row holds 30.00. The field can show $30.00 only if it was loaded
        // from the row.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type, Contact, Emp_CRate, Emp_Incr, Emp_SRate) "
                                        "VALUES ('Ann', 'Employee', 'c', 250000, 10, 300000)")));
        delete screen;
        QVERIFY(openScreen());
        QTest::mouseClick(ui()->cmdEdit, Qt::LeftButton);
        QVERIFY(!ui()->cmdSave->isHidden());
        QVERIFY(ui()->cmdEAdd->isHidden());
        QVERIFY(!ui()->cmdEClose->isHidden());
        // The grid is locked during an edit, so the edited row cannot change before Save or Close.
        QVERIFY(!ui()->dbgEmp->isEnabled());
        QCOMPARE(ui()->Frame1->title(), QStringLiteral("Edit"));
        QCOMPARE(ui()->txtEmp->text(), QStringLiteral("Ann"));
        QCOMPARE(ui()->txtSRate->text(), QStringLiteral("$30.00"));  // stored, not recomputed
        QCOMPARE(ui()->cmbType->currentText(), QStringLiteral("Employee"));

        type(ui()->txtEmp, QStringLiteral("Ann Lee"));
        QTest::mouseClick(ui()->cmdSave, Qt::LeftButton);
        QCOMPARE(scalar(QStringLiteral("SELECT Emp_Name FROM Employee")).toString(), QStringLiteral("Ann Lee"));
        // Renaming must not bring in the calculated charge, which would be stored as 275000.
        QCOMPARE(scalar(QStringLiteral("SELECT Emp_SRate FROM Employee")).toLongLong(), 300000LL);
        // The screen starts afresh.
        QVERIFY(ui()->cmdSave->isHidden());
        QVERIFY(ui()->dbgEmp->isEnabled());
        QCOMPARE(ui()->cmbType->currentIndex(), -1);
        QVERIFY(!ui()->Frame1->isEnabled());
        QCOMPARE(ui()->txtEmp->text(), QString());
        // Read again after the fields have been emptied, to show that the emptying did not reach
        // the saved row.
        QCOMPARE(scalar(QStringLiteral("SELECT Emp_Name FROM Employee")).toString(), QStringLiteral("Ann Lee"));
    }

    // A refused Save leaves the form in edit mode with the wrong text still in the field.
    // Correcting it and pressing Save again must then work without reopening: 35 is stored as
    // 350000.
    void editSaveWithLettersKeepsTheEditAndTheRow()
    {
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type, Emp_SRate) VALUES ('Ann', 'Employee', 300000)")));
        delete screen;
        QVERIFY(openScreen());
        QTest::mouseClick(ui()->cmdEdit, Qt::LeftButton);
        type(ui()->txtSRate, QStringLiteral("lots"));
        QTest::mouseClick(ui()->cmdSave, Qt::LeftButton);
        QCOMPARE(user->last().title, QStringLiteral(" Invalid Data"));
        QCOMPARE(scalar(QStringLiteral("SELECT Emp_SRate FROM Employee")).toLongLong(), 300000LL);
        QVERIFY(screen);
        QVERIFY(!ui()->cmdSave->isHidden());
        QCOMPARE(ui()->txtSRate->text(), QStringLiteral("lots"));
        type(ui()->txtSRate, QStringLiteral("35"));
        QTest::mouseClick(ui()->cmdSave, Qt::LeftButton);
        QCOMPARE(scalar(QStringLiteral("SELECT Emp_SRate FROM Employee")).toLongLong(), 350000LL);
    }

    void editCloseDiscards()
    {
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type, Emp_SRate) VALUES ('Ann', 'Employee', 300000)")));
        delete screen;
        QVERIFY(openScreen());
        QTest::mouseClick(ui()->cmdEdit, Qt::LeftButton);
        type(ui()->txtEmp, QStringLiteral("Changed"));
        QTest::mouseClick(ui()->cmdEClose, Qt::LeftButton);
        // The closed form is deleted from the event loop, so this keeps running events until the
        // pointer turns null. Only then is the row checked for the discarded name.
        QTRY_VERIFY(screen.isNull());
        QCOMPARE(scalar(QStringLiteral("SELECT Emp_Name FROM Employee")).toString(), QStringLiteral("Ann"));
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    // The question names the row that is current when the form opens, here Ann, with her type in
    // brackets. No is the default answer, so accepting the default deletes nothing.
    void deleteAsksFirst()
    {
        QFETCH(bool, yes);
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type) VALUES ('Ann', 'Employee'), ('Bob', 'Employee')")));
        delete screen;
        QVERIFY(openScreen());
        // The reply has to be waiting before the click, which asks the question and acts on the
        // answer in one go.
        user->answers << (yes ? Message::Answer::Yes : Message::Answer::No);
        QTest::mouseClick(ui()->cmdEDel, Qt::LeftButton);
        QCOMPARE(user->last().text, QStringLiteral("Are you sure you want to delete this Item?\n\nAnn (Employee)"));
        QCOMPARE(user->last().defaultAnswer, Message::Answer::No);
        QCOMPARE(user->last().title, QStringLiteral("Delete Confirmation"));
        QCOMPARE(user->last().buttons, Message::Buttons::YesNo);
        QCOMPARE(user->last().icon, Message::Icon::Question);
        QCOMPARE(rows(), yes ? 1 : 2);
        QCOMPARE(ui()->dbgEmp->model()->rowCount(), yes ? 1 : 2);
    }

    // The usual order is by type, descending, which puts Employee before Contractor. Zed has the
    // lower rate, 10 against Amy's 90, so sorting by charge rate swaps the two.
    void headingSortThenAddReturnsToTypeOrder()
    {
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type, Emp_SRate) VALUES "
                                        "('Zed', 'Contractor', 100000), ('Amy', 'Employee', 900000)")));
        delete screen;
        QVERIFY(openScreen());
        // This pointer is used up to the end of the test, so it relies on the grid keeping the
        // same model through the sort and the add.
        auto *model = ui()->dbgEmp->model();
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Amy"));  // employees first
        emit ui()->dbgEmp->horizontalHeader()->sectionClicked(3);  // "Charge Rate"
        QCOMPARE(screen->list()->recordSource(), QStringLiteral("SELECT * FROM Employee ORDER by Emp_SRate"));
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Zed"));
        chooseType(QStringLiteral("Contractor"));
        type(ui()->txtEmp, QStringLiteral("Max"));
        type(ui()->txtSRate, QStringLiteral("50"));
        QTest::mouseClick(ui()->cmdEAdd, Qt::LeftButton);
        QCOMPARE(screen->list()->recordSource(), QStringLiteral("SELECT * FROM Employee ORDER BY Type DESC"));
        // In charge order the new rate of 50 would fall between 10 and 90 and leave Zed on top, so
        // Amy in the first row shows that the type order is back.
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Amy"));
        QCOMPARE(model->rowCount(), 3);
    }

    // The row is added while the form is already open and the form is not reopened, so the report
    // has to read the table at the time of printing.
    void printListingShowsTheLabourAsStoredNow()
    {
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type, Emp_SRate) VALUES ('Ann Printed', 'Employee', 300000)")));
        QTest::mouseClick(ui()->cmdPnt, Qt::LeftButton);
        ReportPreview *preview = ScreenDriver::openReportPreview();
        QVERIFY2(preview, "no preview window");
        QVERIFY(preview->document().text().contains(QStringLiteral("Ann Printed")));
        QVERIFY(user->shown.isEmpty());
        // Deleted here so that the preview is gone before cleanup() lets go of the database and
        // the environment.
        delete preview;
    }

    // The location names a file that was never created. create() must then return null and tell
    // the user why, and cleanup() finds the pointer already cleared by the delete.
    void missingMasterFileKeepsTheScreenShut()
    {
        delete screen;
        Settings::setLocation(env->scratchPath(QStringLiteral("gone.mdb")));
        QVERIFY(!FrmEmp::create());
        QCOMPARE(user->last().title, QStringLiteral(" Unable to find Database File"));
        QCOMPARE(user->last().text, QStringLiteral("The Database file is not available or your network connection may be broken! "
                                                   "Use the File Open tool to locate the Database and reconnect."));
    }
};

QTEST_MAIN(TestLabour)
#include "tst_masters_labour.moc"
