/*
 * Clicked links and a page's own resource requests are first made absolute by target() and then
 * split by scheme: qthelp data comes from the help engine, while other resources go to the base
 * class and other links to the desktop or nowhere.
 */
#include "app/HelpBrowser.h"

#include <QDesktopServices>
#include <QHelpEngineCore>

HelpBrowser::HelpBrowser(QWidget *parent) : QTextBrowser(parent)
{
    // QTextBrowser would hand a link relative to a qthelp:// page to the
    // desktop; every link is decided here instead.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::follow);
}

QVariant HelpBrowser::loadResource(int type, const QUrl &name)
{
    const QUrl url = target(name);
    if (isManualPage(url))
        return m_engine ? QVariant(m_engine->fileData(url)) : QVariant();
    return QTextBrowser::loadResource(type, name);
}

QUrl HelpBrowser::target(const QUrl &link) const
{
    // A link such as sales.html has no scheme until it takes that of the page shown, which
    // isManualPage needs.
    return link.isRelative() ? source().resolved(link) : link;
}

void HelpBrowser::follow(const QUrl &link)
{
    const QUrl url = target(link);
    if (isManualPage(url))
        setSource(url);
    else if (isExternal(url))
        QDesktopServices::openUrl(url);
}

bool HelpBrowser::isManualPage(const QUrl &url)
{
    return url.scheme() == QLatin1String("qthelp");
}

bool HelpBrowser::isExternal(const QUrl &url)
{
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")};
    return schemes.contains(url.scheme());
}
