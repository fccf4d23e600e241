#pragma once

// The database the benchmarks read: CEPTARN_BENCH_DB when set, otherwise the demo data set built
// in a temporary folder at start. The UF is CEPTARN_BENCH_UF (default SP).

#include "addressdb/database/Connection.h"
#include "addressdb/database/RowFetch.h"
#include "dbbuild/DatabaseWriter.h"
#include "dbbuild/DemoData.h"

#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

struct BenchDatabase {
    BenchDatabase()
    {
        const char* given = std::getenv("CEPTARN_BENCH_DB");
        const char* uf = std::getenv("CEPTARN_BENCH_UF");
        ufLiteral = QStringLiteral(" WHERE (UF = '%1')").arg(QString::fromUtf8(uf ? uf : "SP"));
        if (given) {
            database = QString::fromUtf8(given);
        } else {
            database = dir.filePath(QStringLiteral("CEPTARN.FDB"));
            dbbuild::DemoData data;
            dbbuild::buildDatabase(database.toStdString(), {},
                                   [&](dbbuild::AddressRow& row) { return data.next(row); });
        }
        addressdb::ConnectionParams p;
        p.database = database;
        p.userName = QStringLiteral("SYSDBA");
        p.vendorLib = QStringLiteral("libfbclient.so.2");
        connection = std::make_unique<addressdb::Connection>(p);
        connection->open();
        transaction = std::make_unique<addressdb::Transaction>(*connection);
    }

    // The rows of the UF, as a load fetches them, into `spare`'s buffers.
    addressdb::RowStore fetchUf(addressdb::RowStore spare = {})
    {
        const QByteArray sql = (QStringLiteral("select * from CEPTARN \n") + ufLiteral).toUtf8();
        return addressdb::fetchRows(*connection, *transaction, sql, std::move(spare));
    }

    static BenchDatabase& instance()
    {
        static BenchDatabase db;
        return db;
    }

    QTemporaryDir dir;
    QString database;
    QString ufLiteral;
    std::unique_ptr<addressdb::Connection> connection;
    std::unique_ptr<addressdb::Transaction> transaction;
};
