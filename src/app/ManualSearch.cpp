/*
 * Flattens each HTML page to case-folded plain text in the constructor, so that find() only counts
 * words in memory and no longer needs the engine.
 */
#include "app/ManualSearch.h"

#include <QHelpEngineCore>
#include <QRegularExpression>
#include <QTextDocument>
#include <algorithm>

ManualSearch::ManualSearch(QHelpEngineCore &engine, const QString &namespaceName)
{
    for (const QUrl &url : engine.files(namespaceName, QString(), QStringLiteral("html"))) {
        QTextDocument doc;
        doc.setHtml(QString::fromUtf8(engine.fileData(url)));
        QString title = doc.metaInformation(QTextDocument::DocumentTitle);
        if (title.isEmpty())
            title = url.fileName();
        m_pages.append(Page{url, title, doc.toPlainText().toCaseFolded()});
    }
}

QList<ManualSearch::Hit> ManualSearch::find(const QString &words) const
{
    static const QRegularExpression separators(QStringLiteral("\\s+"));
    const QStringList wanted = words.toCaseFolded().split(separators, Qt::SkipEmptyParts);
    QList<Hit> hits;
    // Without this, a blank query would leave all true and match every page with score 0.
    if (wanted.isEmpty())
        return hits;
    for (const Page &page : m_pages) {
        int score = 0;
        bool all = true;
        for (const QString &word : wanted) {
            // Counts substrings, so "log" also scores inside "catalog"; two words found 3 and 1
            // times give 4, while 5 and 0 drop the page.
            const int n = int(page.text.count(word));
            all = all && n > 0;
            score += n;
        }
        if (all)
            hits.append(Hit{page.url, page.title, score});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) { return a.score > b.score; });
    return hits;
}
