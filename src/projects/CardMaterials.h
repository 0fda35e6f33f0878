#pragma once

#include "db/Money.h"

#include <QObject>
#include <QString>
#include <functional>

struct DbError;
class GridBinding;
class QWidget;
class RecordSet;
namespace Ui { class FrmJobCard; }

// The materials half of the project card's estimate: the material list, the
// number, Add and Delete (both modes' twins), the grid of the card's
// materials in the order of the heading last clicked, and the materials
// total.  Rows carry the card's key: provisional until a new project is
// saved, the project's Job_ID in edit mode.
class CardMaterials : public QObject
{
    Q_OBJECT

public:
    // What the materials need to know of the card they are on.
    struct Card {
        std::function<qint64()> key;
        std::function<bool()> editMode;
        // Whether the card's totals can take one more materials amount.
        std::function<bool(Money)> totalsCanTake;
        // Shows a refused write's message and focuses the field it names.
        std::function<void(const DbError &, const QString &title, const QString &otherText)> reportRefusal;
    };
    CardMaterials(QWidget *card, Ui::FrmJobCard *ui, Card owner);

    QList<RecordSet *> recordSets() const;
    // A new card: no rows, the material list read.
    void open();
    // The card turned to a stored project: its rows in stored order, the
    // first selected.
    void showProject();
    void rereadTotal();

private:
    void reloadList();
    void entryChanged();
    void show();
    void add();
    void remove();
    void rowChanged();
    void refuse(QWidget *field);

    QWidget *m_card;
    Ui::FrmJobCard *m_ui;
    Card m_owner;
    RecordSet *m_list;   // the Materials list
    RecordSet *m_rows;   // the card's Job_Materials rows
    RecordSet *m_total;  // their sum
    GridBinding *m_grid = nullptr;
    QString m_order;  // field the grid is sorted by until the next Add
};
