#include "reports/ReportLayout.h"


namespace Controls {

ReportControl label(qreal x, qreal y, qreal w, qreal h, const QString &caption)
{
    ReportControl c;
    c.kind = ReportControl::Label;
    c.rect = QRectF(x, y, w, h);
    c.caption = caption;
    return c;
}

ReportControl field(qreal x, qreal y, qreal w, qreal h, const QString &column)
{
    ReportControl c;
    c.kind = ReportControl::Field;
    c.rect = QRectF(x, y, w, h);
    c.column = column;
    c.name = column;
    return c;
}

ReportControl total(qreal x, qreal y, qreal w, qreal h, const QString &rowSet, const QString &column)
{
    ReportControl c;
    c.kind = ReportControl::Total;
    c.rect = QRectF(x, y, w, h);
    c.rowSet = rowSet;
    c.column = column;
    return c;
}

ReportControl hrule(qreal x, qreal y, qreal w)
{
    ReportControl c;
    c.kind = ReportControl::Rule;
    c.rect = QRectF(x, y, w, 0);
    return c;
}

ReportControl vrule(qreal x, qreal y, qreal h)
{
    ReportControl c;
    c.kind = ReportControl::Rule;
    c.rect = QRectF(x, y, 0, h);
    c.vertical = true;
    return c;
}

ReportControl box(qreal x, qreal y, qreal w, qreal h)
{
    ReportControl c;
    c.kind = ReportControl::Box;
    c.rect = QRectF(x, y, w, h);
    return c;
}

ReportControl image(qreal x, qreal y, qreal w, qreal h, const QByteArray &data)
{
    ReportControl c;
    c.kind = ReportControl::Image;
    c.rect = QRectF(x, y, w, h);
    c.image = data;
    return c;
}

} // namespace Controls

ReportSection *ReportLayout::section(const QString &sectionName)
{
    for (ReportSection *s : {&reportHeader, &pageHeader, &detail, &pageFooter, &reportFooter}) {
        if (s->name.compare(sectionName, Qt::CaseInsensitive) == 0)
            return s;
    }
    for (ReportGroup &g : groups) {
        if (g.header.name.compare(sectionName, Qt::CaseInsensitive) == 0)
            return &g.header;
        if (g.footer.name.compare(sectionName, Qt::CaseInsensitive) == 0)
            return &g.footer;
    }
    return nullptr;
}

bool ReportLayout::setLabelCaption(const QString &sectionName, const QString &labelName, const QString &caption)
{
    ReportSection *s = section(sectionName);
    if (!s)
        return false;
    for (ReportControl &c : s->controls) {
        if (c.kind == ReportControl::Label && c.name.compare(labelName, Qt::CaseInsensitive) == 0) {
            c.caption = caption;
            return true;
        }
    }
    return false;
}

namespace ReportLayouts {

ReportSection standardPageFooter(const QString &name)
{
    ReportSection s;
    s.name = name;
    s.height = 22;
    s.add(Controls::hrule(0, 2, 0));
    s.add(Controls::label(0, 6, 250, 12, QStringLiteral("%D")).grows().named(QStringLiteral("lblDate")));
    s.add(Controls::label(-200, 6, 200, 12, QStringLiteral("Page %p of %P")).grows().right().named(QStringLiteral("lblPage")));
    return s;
}

} // namespace ReportLayouts
