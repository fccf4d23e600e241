/*
 * Builds the address database's SQL as text, for the loads and for the plan table. ufPartStatement
 * extends ufStatement, so a part selects the same columns and UF as the whole load and differs
 * only in its CEP bounds. The values compared or stored as text pass through quotedSql, directly
 * or by way of literal.
 */
#include "addressdb/rows/AddressSql.h"

namespace addressdb {

namespace {

QString literal(const QString& text)
{
    return QString::fromStdString(quotedSql(text.toStdString()));
}

QString literal(const QByteArray& text)
{
    return QString::fromStdString(quotedSql(std::string_view(text.constData(), text.size())));
}

} // namespace

std::string quotedSql(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('\'');
    for (char c : text) {
        // D'OESTE becomes 'D''OESTE'; the reserve covers the outer quotes only, and the string
        // grows for inner ones.
        if (c == '\'') out.push_back('\'');
        out.push_back(c);
    }
    out.push_back('\'');
    return out;
}

QString ufStatement(const QString& uf)
{
    return QStringLiteral("select * from CEPTARN \n WHERE (UF = ") + literal(uf) + QStringLiteral(")");
}

QString ufPartStatement(const QString& uf, const QByteArray& from, const QByteArray& to)
{
    QString sql = ufStatement(uf);
    // Null, not empty, leaves a bound out: an empty but non-null array would still add a
    // comparison.
    if (!from.isNull()) sql += QStringLiteral(" AND (CEP >= ") + literal(from) + QLatin1Char(')');
    if (!to.isNull()) sql += QStringLiteral(" AND (CEP < ") + literal(to) + QLatin1Char(')');
    return sql;
}

namespace loadplan {

std::string createTable(const std::string& ufType, const std::string& cepType)
{
    return std::string("create table ") + kTable + " (UF " + ufType +
           ", SEQ integer, PART smallint, CEP_FROM " + cepType + ", ROWS_IN integer)";
}

std::string insertRun(const std::string& uf, std::size_t seq, std::size_t part, const std::string& from,
                      std::size_t rows)
{
    // Part 0 gets NULL whatever `from` holds.
    return std::string("insert into ") + kTable + " (UF, SEQ, PART, CEP_FROM, ROWS_IN) values (" +
           quotedSql(uf) + ", " + std::to_string(seq) + ", " + std::to_string(part) + ", " +
           (part == 0 ? std::string("NULL") : quotedSql(from)) + ", " + std::to_string(rows) + ")";
}

QByteArray query(const QString& uf)
{
    // ufParts reads these columns by position. The join leaves no row when the read-only test
    // fails, and the order by SEQ is what makes the rows usable as runs.
    return (QStringLiteral("select p.PART, p.CEP_FROM, p.ROWS_IN from ") + QLatin1String(kTable) +
            QStringLiteral(" p cross join MON$DATABASE d where d.MON$READ_ONLY = 1 and p.UF = ") +
            literal(uf) + QStringLiteral(" order by p.SEQ"))
        .toUtf8();
}

} // namespace loadplan

} // namespace addressdb
