#pragma once

#include "addressdb/database/Connection.h"
#include "addressdb/database/RowFetch.h"
#include "addressdb/rows/FilteredRows.h"
#include "support/TestDatabase.h"

#include <QStringList>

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

    static QStringList columnOf(addressdb::FilteredRows& rows, const QString& name)
    {
        QStringList values;
        for (int i = 0; i < rows.recordCount(); ++i) {
            rows.setCurrentRow(i);
            values << rows.fieldValue(name).value_or(QStringLiteral("NULL"));
        }
        return values;
    }

    addressdb::Connection connection;
    addressdb::Transaction transaction;
    addressdb::FilteredRows query;
};

} // namespace testsupport
