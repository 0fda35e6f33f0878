#include "app/TypeAhead.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>

namespace TypeAhead {

void applyTo(QWidget *screen)
{
    if (!screen)
        return;
    for (QComboBox *box : screen->findChildren<QComboBox *>()) {
        if (!box->isEditable() || !box->lineEdit())
            continue;
        if (box->completer() && box->completer()->objectName() == QLatin1String("typeAhead"))
            continue;
        // Over the list's own items, so the completion follows every refill.
        // Inline, not a pop-up: Enter then still reaches the screen's default
        // button and Alt+Down still opens the list.
        auto *completer = new QCompleter(box->model(), box);
        completer->setObjectName(QStringLiteral("typeAhead"));
        completer->setCompletionColumn(box->modelColumn());
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setFilterMode(Qt::MatchStartsWith);
        completer->setCompletionMode(QCompleter::InlineCompletion);
        box->setCompleter(completer);
    }
}

} // namespace TypeAhead
