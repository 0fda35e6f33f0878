/*
 * Drives the materials screen through its own widgets and checks the outcome both on the screen
 * and by SQL on the Materials table. Each test starts in init(), which opens the database through
 * begin() and then creates the screen with reopen(). Tests that insert rows straight into the
 * table call reopen() again before looking at the screen. The scripted messages in user take
 * queued answers and record what was shown, so a test can check a question after it was answered.
 * Prices are held in ten-thousandths, so $3.75 is 37500.
 */
#include "ScreenTest.h"
#include "ScreenDriver.h"
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "db/Database.h"
#include "db/Settings.h"
#include "masters/FrmMat.h"
#include "ui_FrmMat.h"

#include <QtTest>

class TestMaterials : public ScreenTest
{
    Q_OBJECT

    QPointer<FrmMat> screen;

    // Replaces the current screen with a new one, so that rows inserted by SQL are there when it
    // opens. The result is false when create() gives null, and the caller's QVERIFY then ends the
    // test before ui() follows a null pointer.
    bool reopen()
    {
        delete screen;
        screen = FrmMat::create();
        if (screen) {
            // Closing now also destroys the widget, which clears the QPointer. A test can
            // therefore tell a closed screen from one that stayed open.
            screen->setAttribute(Qt::WA_DeleteOnClose);
            screen->show();
        }
        return screen;
    }
    Ui::FrmMat *ui() { return screen->ui(); }
    QVariant scalar(const QString &sql) { return db->scalar(sql); }
    // Sends real key events, since setText() does not emit textEdited. Selecting all and pressing
    // Backspace empties the field first, so an empty text leaves it empty.
    void type(QLineEdit *field, const QString &text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    // Goes past the screen, straight into the table, with a fixed sale price of 100000, which is
    // $10.00. A failing QVERIFY in here records the failure but returns only from this helper, not
    // from the test that called it.
    void addMaterial(const QString &code, const QString &name, const QString &supplier)
    {
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Materials (Code, Material, Unit_Sale_Price, Supplier) VALUES (?, ?, 100000, ?)"),
                         {code, name, supplier}));
    }
    QStringList supplierItems() { return ScreenDriver::listItems(ui()->dbcSupplier); }

private slots:
    void init()
    {
        // The expected texts, such as $12.50, are in en-US form, so the locale is set before the
        // screen is created.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(begin(QStringLiteral("materials.mdb")));
        QVERIFY(reopen());
    }
    void cleanup()
    {
        // The screen goes before the database and the messages, so that it never outlives them.
        // Deleting through the QPointer is harmless if the screen is already gone.
        delete screen;
        db.reset();
        user.reset();
        env.reset();
    }

    void emptyListDisablesEditPrintAndDelete()
    {
        QVERIFY(!ui()->cmdEdit->isEnabled());
        QVERIFY(!ui()->cmdPnt->isEnabled());
        QVERIFY(!ui()->cmdDel->isEnabled());
        addMaterial(QStringLiteral("C1"), QStringLiteral("Cable"), QStringLiteral("Sup"));
        QVERIFY(reopen());
        QVERIFY(ui()->cmdEdit->isEnabled());
        QVERIFY(ui()->cmdPnt->isEnabled());
        QVERIFY(ui()->cmdDel->isEnabled());
    }

    // Sale price is purchase price plus the percentage. Only the whole part of the percentage
    // counts: 10 at 12.5 gives 10 x 1.12 = $11.20, not $11.25. An empty purchase price and letters
    // in the percentage both count as zero here.
    void salePrice_data()
    {
        QTest::addColumn<QString>("purchase");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("sale");
        QTest::newRow("10 and 25") << "10" << "25" << "$12.50";
        QTest::newRow("percent 12.5 uses 12") << "10" << "12.5" << "$11.20";
        QTest::newRow("empty purchase") << "" << "25" << "$0.00";
        QTest::newRow("letters as percent") << "10" << "x" << "$10.00";
    }
    void salePrice()
    {
        QFETCH(QString, purchase);
        QFETCH(QString, percent);
        QFETCH(QString, sale);
        type(ui()->txtMatPercent, percent);
        type(ui()->txtMatPurchase, purchase);
        QCOMPARE(ui()->txtMatSale->text(), sale);
    }

    void addEnablingNeedsCodeMaterialAndSalePrice()
    {
        // Code and name alone are not enough. The sale price is still missing, so Add stays
        // disabled until typing a purchase price works one out.
        ui()->txtMatCode->setText(QStringLiteral("C"));
        ui()->txtMat->setText(QStringLiteral("Cable"));
        QVERIFY(!ui()->cmdAdd->isEnabled());
        type(ui()->txtMatPurchase, QStringLiteral("2"));  // fills the sale price
        QVERIFY(ui()->cmdAdd->isEnabled());
        ui()->txtMat->clear();
        QVERIFY(!ui()->cmdAdd->isEnabled());
    }

    void addWithoutPurchasePriceStoresZero()
    {
        ui()->txtMatCode->setText(QStringLiteral("C1"));
        ui()->txtMat->setText(QStringLiteral("Cable"));
        // The sale price is put in directly while the purchase price stays empty, so the stored
        // price cannot come from a calculation.
        ui()->txtMatSale->setText(QStringLiteral("$3.75"));
        ui()->dbcSupplier->setEditText(QStringLiteral("New Supplier"));
        ui()->txtLoc->setText(QStringLiteral("Shelf A"));
        QTest::mouseClick(ui()->cmdAdd, Qt::LeftButton);
        QCOMPARE(scalar(QStringLiteral("SELECT Unit_Purchase_Price FROM Materials")).toLongLong(), 0LL);
        QCOMPARE(scalar(QStringLiteral("SELECT Unit_Sale_Price FROM Materials")).toLongLong(), 37500LL);
        // One joined text checks both columns at once. In SQL a NULL on either side of || makes
        // the whole result NULL, so both must have been written.
        QCOMPARE(scalar(QStringLiteral("SELECT Supplier || '|' || Location FROM Materials")).toString(),
                 QStringLiteral("New Supplier|Shelf A"));
        const QVariant percent = scalar(QStringLiteral("SELECT Pcent FROM Materials"));
        QCOMPARE(percent.typeId(), QMetaType::Double);
        QCOMPARE(percent.toDouble(), 0.0);
        // After a successful add the entry is reset: the percentage goes back to 0 and the
        // supplier box is empty.
        QCOMPARE(ui()->txtMatPercent->text(), QStringLiteral("0"));
        QCOMPARE(ui()->dbcSupplier->currentText(), QString());
        // Editing it later shows the typed sale price, not 0.
        QTest::mouseClick(ui()->cmdEdit, Qt::LeftButton);
        QCOMPARE(ui()->txtMatSale->text(), QStringLiteral("$3.75"));
        QCOMPARE(ui()->Frame1->title(), QStringLiteral("Edit This Material"));
        // The grid is locked during an edit, so no other row can be picked until the edit ends.
        QVERIFY(!ui()->dbgMat->isEnabled());
    }

    void lettersInThePercentageStoreNothing()
    {
        ui()->txtMatCode->setText(QStringLiteral("C1"));
        ui()->txtMat->setText(QStringLiteral("Cable"));
        // Typing the purchase price first fills the sale price, so Add can be clicked. The letters
        // then count as zero for the shown price but are refused when the entry is to be stored.
        type(ui()->txtMatPurchase, QStringLiteral("10"));
        type(ui()->txtMatPercent, QStringLiteral("abc"));
        QTest::mouseClick(ui()->cmdAdd, Qt::LeftButton);
        QCOMPARE(user->last().title, QStringLiteral(" Invalid Data"));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM Materials")).toInt(), 0);
        // The screen stays with the typed entry, for correction.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A closed screen would be destroyed by the deferred deletes just sent, which would leave
        // this pointer null.
        QVERIFY(screen);
        QCOMPARE(ui()->txtMatPercent->text(), QStringLiteral("abc"));
        QCOMPARE(ui()->txtMat->text(), QStringLiteral("Cable"));
    }

    void suppliersOfferedOnceInReverseOrder()
    {
        addMaterial(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("Bolts Co"));
        addMaterial(QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("Acme Supply"));
        addMaterial(QStringLiteral("3"), QStringLiteral("C"), QStringLiteral("Bolts Co"));
        QVERIFY(reopen());
        // Bolts Co stands on two rows but is listed once, and the names run from Z to A.
        QCOMPARE(supplierItems(), QStringList({"Bolts Co", "Acme Supply"}));
        // A supplier added since opening shows after the next click on the list.
        addMaterial(QStringLiteral("4"), QStringLiteral("D"), QStringLiteral("Cogs Ltd"));
        QTest::mouseClick(ui()->dbcSupplier, Qt::LeftButton);
        QCOMPARE(supplierItems(), QStringList({"Cogs Ltd", "Bolts Co", "Acme Supply"}));
        // The box also takes a name that is not in its list, which is how a new supplier is
        // entered.
        ui()->dbcSupplier->setEditText(QStringLiteral("Brand New"));
        QCOMPARE(ui()->dbcSupplier->currentText(), QStringLiteral("Brand New"));
    }

    void editSaveWritesTheFields()
    {
        addMaterial(QStringLiteral("1"), QStringLiteral("Cable"), QStringLiteral("Bolts Co"));
        QVERIFY(reopen());
        QTest::mouseClick(ui()->cmdEdit, Qt::LeftButton);
        ui()->txtLoc->setText(QStringLiteral("Bin 4"));
        ui()->dbcSupplier->setEditText(QStringLiteral("Acme Supply"));
        QTest::mouseClick(ui()->cmdSave, Qt::LeftButton);
        QCOMPARE(scalar(QStringLiteral("SELECT Location || '|' || Supplier FROM Materials")).toString(), QStringLiteral("Bin 4|Acme Supply"));
        // A save ends the edit: the grid is usable again, Add is back and the fields are empty.
        QVERIFY(ui()->dbgMat->isEnabled());
        QVERIFY(!ui()->cmdAdd->isHidden());
        QCOMPARE(ui()->txtMat->text(), QString());
    }

    // Two workstations edit one material at once: different fields both
    // stay; the same field changed by the other first is refused with the
    // typed value kept, and saved when Save is pressed again.
    void twoWorkstationsEditingOneMaterial()
    {
        addMaterial(QStringLiteral("1"), QStringLiteral("Cable"), QStringLiteral("Bolts Co"));
        QVERIFY(reopen());
        QPointer<FrmMat> other = FrmMat::create();
        QVERIFY(other);
        other->setAttribute(Qt::WA_DeleteOnClose);
        // Both screens enter the edit before either saves, so each starts from the same stored
        // values.
        for (FrmMat *s : {screen.data(), other.data()})
            QTest::mouseClick(s->ui()->cmdEdit, Qt::LeftButton);

        type(ui()->txtLoc, QStringLiteral("Bin 4"));
        other->ui()->dbcSupplier->setEditText(QStringLiteral("Acme Supply"));
        QTest::mouseClick(ui()->cmdSave, Qt::LeftButton);
        QTest::mouseClick(other->ui()->cmdSave, Qt::LeftButton);
        // The first save changed only the location and the second only the supplier. Had the
        // second written back all its fields, the location would be lost here.
        QCOMPARE(scalar(QStringLiteral("SELECT Location || '|' || Supplier FROM Materials")).toString(), QStringLiteral("Bin 4|Acme Supply"));
        QVERIFY(user->shown.isEmpty());

        // Both edit the location now; the second Save finds it changed.
        for (FrmMat *s : {screen.data(), other.data()})
            QTest::mouseClick(s->ui()->cmdEdit, Qt::LeftButton);
        type(ui()->txtLoc, QStringLiteral("Shelf 1"));
        type(other->ui()->txtLoc, QStringLiteral("Shelf 2"));
        QTest::mouseClick(ui()->cmdSave, Qt::LeftButton);
        QTest::mouseClick(other->ui()->cmdSave, Qt::LeftButton);
        QCOMPARE(user->last().title, QStringLiteral(" Unable to Save"));
        QVERIFY(user->last().text.contains(QStringLiteral("Another user has changed this record")));
        QCOMPARE(scalar(QStringLiteral("SELECT Location FROM Materials")).toString(), QStringLiteral("Shelf 1"));
        // The refused screen stays in its edit with Shelf 2 still typed, so the user can decide to
        // save over the other's value.
        QVERIFY(other->isEditing());
        QCOMPARE(other->ui()->txtLoc->text(), QStringLiteral("Shelf 2"));
        QTest::mouseClick(other->ui()->cmdSave, Qt::LeftButton);
        // Pressing Save again stores Shelf 2 over Shelf 1, and the supplier from the earlier round
        // is untouched.
        QCOMPARE(scalar(QStringLiteral("SELECT Location || '|' || Supplier FROM Materials")).toString(), QStringLiteral("Shelf 2|Acme Supply"));
        QVERIFY(!other->isEditing());
        // cleanup() deletes only the fixture's own screen, so the second one is deleted here.
        delete other;
    }

    void deleteAnsweredNoKeepsTheRow()
    {
        addMaterial(QStringLiteral("1"), QStringLiteral("Cable"), QStringLiteral("Bolts Co"));
        QVERIFY(reopen());
        // One answer is queued for the first click only. The second click finds the queue used up
        // and is answered Yes.
        user->answers << Message::Answer::No;
        QTest::mouseClick(ui()->cmdDel, Qt::LeftButton);
        QCOMPARE(user->last().text, QStringLiteral("Are you sure you want to delete this Material?\n\n1 – Cable"));
        // The preselected button is No, so a stray Enter does not delete the material.
        QCOMPARE(user->last().defaultAnswer, Message::Answer::No);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM Materials")).toInt(), 1);
        QTest::mouseClick(ui()->cmdDel, Qt::LeftButton);  // Yes
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM Materials")).toInt(), 0);
        // With the last row gone the screen returns to its empty-list state without being
        // reopened.
        QVERIFY(!ui()->cmdEdit->isEnabled());
    }
};

QTEST_MAIN(TestMaterials)
#include "tst_masters_materials.moc"
