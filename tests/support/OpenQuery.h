#pragma once

#include "addressdb/database/Connection.h"
#include "addressdb/database/RowFetch.h"
#include "addressdb/rows/FilteredRows.h"
#include "support/TestDatabase.h"

#include <QStringList>

#include <stdexcept>
#include <string_view>

namespace testsupport {

// The rows of a statement over a database file, fetched through an embedded connection and shown
// as the lookup shows them.
struct OpenQuery {
    explicit OpenQuery(const QString& database, const QString& sql = QStringLiteral("select * from CEPTARN"))
        : connection(embeddedParams(database)), transaction(connection)
    {
        connection.open();
        query.setRows(addressdb::fetchRows(connection, transaction, sql.toUtf8(), {}));
    }
    // The named column of every passing row, "NULL" for NULL.
    QStringList column(const QString& name) { return columnOf(query, name); }

    // Read from the rows' store: the current row stays where it is.
    static QStringList columnOf(const addressdb::FilteredRows& rows, const QString& name)
    {
        const addressdb::RowStore& store = rows.store();
        const int column = store.columnIndex(name.toStdString());
        if (column < 0) throw std::out_of_range("no column " + name.toStdString());
        QStringList values;
        for (int i = 0; i < rows.recordCount(); ++i) {
            const int row = rows.storeRow(i);
            if (store.isNull(row, column)) {
                values << QStringLiteral("NULL");
                continue;
            }
            const std::string_view text = store.text(row, column);
            values << QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        }
        return values;
    }

    addressdb::Connection connection;
    addressdb::Transaction transaction;
    addressdb::FilteredRows query;
};

} // namespace testsupport
