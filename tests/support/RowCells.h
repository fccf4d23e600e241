#pragma once

#include "addressdb/rows/RowStore.h"

#include <QString>
#include <QStringList>

namespace testsupport {

// Every cell of the rows, column by column, NULLs told apart: the rows compared whole, order
// included.
inline QStringList cells(const addressdb::RowStore& rows)
{
    QStringList values;
    for (int c = 0; c < rows.columnCount(); ++c) {
        values << QString::fromStdString(rows.columnName(c));
        for (int r = 0; r < rows.rowCount(); ++r)
            values << (rows.isNull(r, c) ? QStringLiteral("<null>") : QString::fromUtf8(rows.text(r, c)));
    }
    return values;
}

} // namespace testsupport
