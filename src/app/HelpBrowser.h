#pragma once

#include <QTextBrowser>

class QHelpEngineCore;

// Shows the manual's pages, which live inside the help collection.  A link
// to another page of the manual (a qthelp:// address, or one relative to
// the page shown) is followed here, in the browser's own history; a web or
// mail address goes to the desktop's handler.  Nothing else is opened.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit HelpBrowser(QWidget *parent = nullptr);

    // The collection the pages come from (null: none, nothing is shown).
    void setEngine(QHelpEngineCore *engine) { m_engine = engine; }

    QVariant loadResource(int type, const QUrl &name) override;

    // Where a link on the page shown leads: its absolute address.
    QUrl target(const QUrl &link) const;
    // Follows a link as a click on it does.
    void follow(const QUrl &link);

    static bool isManualPage(const QUrl &url);
    static bool isExternal(const QUrl &url);

private:
    QHelpEngineCore *m_engine = nullptr;
};
