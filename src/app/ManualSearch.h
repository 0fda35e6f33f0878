#pragma once

#include <QList>
#include <QString>
#include <QUrl>

class QHelpEngineCore;

// Full-text search over the pages of the manual: every page's text is read
// from the help collection once, and a query finds the pages that contain
// all of its words (in any letter case), those with the most occurrences
// first.
class ManualSearch
{
public:
    struct Hit {
        QUrl url;
        QString title;
        int score = 0;
    };

    explicit ManualSearch(QHelpEngineCore &engine, const QString &namespaceName);

    QList<Hit> find(const QString &words) const;
    int pageCount() const { return int(m_pages.size()); }

private:
    struct Page {
        QUrl url;
        QString title;
        QString text;  // folded to lower case
    };
    QList<Page> m_pages;
};
