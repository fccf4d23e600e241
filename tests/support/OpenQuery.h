#pragma once

#include "Connection.h"
#include "Query.h"
#include "TestDatabase.h"

#include <QStringList>

namespace testsupport {

// An open embedded connection with a query over a database file, every row fetched.
struct OpenQuery {
    explicit OpenQuery(const QString& database, const QString& sql = QStringLiteral("select * from CEPTARN"))
        : connection(embeddedParams(database)), transaction(connection), query(connection, transaction)
    {
        connection.open();
        query.addSql(sql);
        query.open();
    }
    // The named column of every passing row, "NULL" for NULL.
    QStringList column(const QString& name)
    {
        QStringList values;
        for (int i = 0; i < query.recordCount(); ++i) {
            query.setCurrentRow(i);
            values << query.fieldValue(name).value_or(QStringLiteral("NULL"));
        }
        return values;
    }
    addressdb::Connection connection;
    addressdb::Transaction transaction;
    addressdb::Query query;
};

} // namespace testsupport
