/*
 * Holds the fixed descriptions of the lists that can be imported and answers questions about them
 * by name. The descriptions are built once, on first use, and then shared by reference. Headings,
 * captions and list names are compared after passing through normalisedHeading, so both sides of a
 * comparison have the same form. An import first picks its list with find and then asks that list
 * which column each heading of the file names.
 */
#include "masters/ImportLists.h"

#include <QRegularExpression>

namespace {

QList<ImportList> buildLists()
{
    using K = ImportList::Kind;
    // Builds one column from its table name and its captions. The order of the captions matters:
    // captionOf shows the first one to the user, and the others serve for recognition.
    auto column = [](const char *name, std::initializer_list<const char *> captions) {
        ImportColumn c{QString::fromLatin1(name), {}};
        for (const char *caption : captions)
            c.headings << QString::fromUtf8(caption);
        return c;
    };
    // The values are positional and must follow the member order of ImportList: kind, table,
    // title, match column, match caption, columns, ignored columns, columns required to add, and
    // the price rule as cost, percent and price. Several neighbours have the same type, so a
    // swapped pair would still compile.
    return {
        {K::Clients, QStringLiteral("Client"), QStringLiteral("Clients"), QStringLiteral("Client"), QStringLiteral("name"),
         {column("Code", {"Client Code", "Code"}),
          column("Client", {"Client Name", "Name"}),
          column("Client_Contact", {"Contact", "Contact Name"}),
          column("Client_Address", {"Address"}),
          column("Client_Suburb", {"Suburb"}),
          column("Client_State", {"State"}),
          column("Client_PostCode", {"Postcode", "Post Code"}),
          column("Client_Mob_Phone", {"Mobile", "Mobile Number"}),
          column("Client_Phone", {"Phone", "Phone Number"}),
          column("Client_Fax", {"Fax", "Fax Number"}),
          column("Client_Email", {"Email", "E-mail"})},
         {QStringLiteral("Client_ID")},
         {QStringLiteral("Client"), QStringLiteral("Code")},
         {}},
        {K::Labour, QStringLiteral("Employee"), QStringLiteral("Labour"), QStringLiteral("Emp_Name"), QStringLiteral("name"),
         {column("Type", {"Labour Type", "Type"}),
          column("Emp_Name", {"Name", "Employee Name", "Contractor Name", "Contrators Name"}),
          column("Contact", {"Contact"}),
          column("Emp_CRate", {"Cost Rate", "Hourly Cost Rate"}),
          column("Emp_Incr", {"Percentage Increase", "Percentage", "Mark-up"}),
          column("Emp_SRate", {"Charge Rate", "Hourly Charge Rate"})},
         {QStringLiteral("ID")},
         {QStringLiteral("Emp_Name"), QStringLiteral("Type"), QStringLiteral("Emp_SRate")},
         {QStringLiteral("Emp_CRate"), QStringLiteral("Emp_Incr"), QStringLiteral("Emp_SRate")}},
        {K::Materials, QStringLiteral("Materials"), QStringLiteral("Materials"), QStringLiteral("Code"), QStringLiteral("code"),
         {column("Code", {"Code / Part No", "Code", "Part No"}),
          column("Material", {"Material Description", "Material", "Description"}),
          column("Unit_Purchase_Price", {"Purchase Price", "Unit Purchase Price"}),
          column("Pcent", {"Percentage", "Add a percentage to Increase the Sale Price", "Mark-up"}),
          column("Unit_Sale_Price", {"Sell Price", "Unit Sale Price", "Sale Price"}),
          column("Location", {"Location"}),
          column("Supplier", {"Supplier"})},
         {},
         {QStringLiteral("Code"), QStringLiteral("Material"), QStringLiteral("Unit_Sale_Price")},
         {QStringLiteral("Unit_Purchase_Price"), QStringLiteral("Pcent"), QStringLiteral("Unit_Sale_Price")}},
        {K::StandardTasks, QStringLiteral("Standard_Task"), QStringLiteral("Standard Tasks"), QStringLiteral("Standard_Task"),
         QStringLiteral("name"),
         {column("Standard_Task", {"Standard Task", "Task"})},
         {QStringLiteral("ST_ID")},
         {QStringLiteral("Standard_Task")},
         {}},
    };
}

} // namespace

// The pointer leads into this list's own columns and stays valid as long as the list is unchanged.
const ImportColumn *ImportList::column(const QString &name) const
{
    for (const ImportColumn &c : columns) {
        if (c.column.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// Goes through the columns twice, first by column name and then by caption. In the clients list
// "Client_Suburb:" becomes "client suburb" and is found in the first pass, while "Post Code" is
// found in the second as a caption of Client_PostCode.
QString ImportList::columnForHeading(const QString &heading) const
{
    const QString wanted = ImportLists::normalisedHeading(heading);
    // A blank heading, or one made only of dots or colons, names no column.
    if (wanted.isEmpty())
        return QString();
    // A column's own name wins over another column's caption.
    for (const ImportColumn &c : columns) {
        if (ImportLists::normalisedHeading(c.column) == wanted)
            return c.column;
    }
    for (const ImportColumn &c : columns) {
        for (const QString &caption : c.headings) {
            if (ImportLists::normalisedHeading(caption) == wanted)
                return c.column;
        }
    }
    return QString();
}

QString ImportList::captionOf(const QString &name) const
{
    const ImportColumn *c = column(name);
    // A name the list does not know, or a column without captions, comes back as it was given, so
    // messages have something to show.
    return c && !c->headings.isEmpty() ? c->headings.front() : name;
}

bool ImportList::ignoresHeading(const QString &heading) const
{
    // Both sides are normalised, so "Client ID" in a file matches the ignored column Client_ID.
    const QString wanted = ImportLists::normalisedHeading(heading);
    for (const QString &ignored : ignoredColumns) {
        if (ImportLists::normalisedHeading(ignored) == wanted)
            return true;
    }
    return false;
}

namespace ImportLists {

const QList<ImportList> &all()
{
    // Built on the first call and constant afterwards, which is why find can hand out pointers
    // into it that callers may keep.
    static const QList<ImportList> lists = buildLists();
    return lists;
}

const ImportList *find(const QString &name)
{
    // Blanks are removed after normalising, so "Standard_Task", "standard task" and "StandardTask"
    // all become "standardtask".
    const QString wanted = normalisedHeading(name).remove(QLatin1Char(' '));
    struct Alias { const char *alias; ImportList::Kind kind; };
    // Aliases must be written in lower case without blanks or underscores, because the name is
    // brought to that form before it is compared.
    static const Alias aliases[] = {
        {"client", ImportList::Kind::Clients},          {"clients", ImportList::Kind::Clients},
        {"labour", ImportList::Kind::Labour},           {"employee", ImportList::Kind::Labour},
        {"employees", ImportList::Kind::Labour},        {"material", ImportList::Kind::Materials},
        {"materials", ImportList::Kind::Materials},     {"standardtask", ImportList::Kind::StandardTasks},
        {"standardtasks", ImportList::Kind::StandardTasks}, {"tasks", ImportList::Kind::StandardTasks},
    };
    for (const Alias &a : aliases) {
        if (wanted == QLatin1String(a.alias)) {
            for (const ImportList &list : all()) {
                if (list.kind == a.kind)
                    return &list;
            }
        }
    }
    return nullptr;
}

QString normalisedHeading(const QString &heading)
{
    static const QRegularExpression spaces(QStringLiteral("[\\s_]+"));
    // The outer blanks go first, so that a colon or dot before them is really at the end when the
    // loop looks for it.
    QString text = heading.trimmed().toLower();
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char('.')))
        text.chop(1);
    text.replace(spaces, QStringLiteral(" "));
    // Trimmed again because the steps above can leave a blank at either end: "Name :" loses its
    // colon and becomes "name " before this.
    return text.trimmed();
}

} // namespace ImportLists
