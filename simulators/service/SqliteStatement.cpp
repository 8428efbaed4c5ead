/*
 * Runs one prepared statement again and again: exec() resets it, binds the values and takes the
 * first step, next() hands out the rows, and the column readers look at the row SQLite currently
 * stands on. Since exec() has already stepped, m_rowPending tells next() to hand over that row
 * instead of stepping past it. Errors of preparing, binding and stepping leave through fail() as
 * exceptions.
 */
#include "simulators/service/SqliteStatement.h"

#include <sqlite3.h>

SqliteStatement::SqliteStatement(sqlite3 *connection, const QString &sql)
    : m_connection(connection)
    , m_sql(sql)
{
    const QByteArray text = sql.toUtf8();
    // The length counts the terminating zero, which spares SQLite a copy of the text. PERSISTENT
    // tells it that the statement will be kept for long.
    if (sqlite3_prepare_v3(m_connection, text.constData(), text.size() + 1,
            SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr)
        != SQLITE_OK)
        fail("prepare");
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

void SqliteStatement::exec(const QVariantList &values)
{
    // SQLite refuses to bind to a statement that is under way. Clearing also makes a parameter
    // that gets no value this time NULL, not the value of the last run.
    finish();
    // SQLite counts parameters from 1, but columns from 0.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
    const int result = sqlite3_step(m_statement);
    if (result != SQLITE_ROW && result != SQLITE_DONE) {
        finish();
        fail("run");
    }
    m_rowPending = result == SQLITE_ROW;
    // Read at once, as the next write on the connection replaces the count. A SELECT leaves the
    // count of the write before it.
    m_changes = sqlite3_changes(m_connection);
}

bool SqliteStatement::next()
{
    if (m_rowPending) {
        m_rowPending = false;
        return true;
    }
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result != SQLITE_DONE)
        fail("read");
    return false;
}

QVariant SqliteStatement::value(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(m_statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, column);
    case SQLITE_TEXT: {
        const std::string_view utf8 = text(column);
        return QString::fromUtf8(utf8.data(), int(utf8.size()));
    }
    case SQLITE_BLOB: {
        const void *bytes = sqlite3_column_blob(m_statement, column);
        return QByteArray(
            static_cast<const char *>(bytes), sqlite3_column_bytes(m_statement, column));
    }
    default:
        return QVariant();
    }
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

std::string_view SqliteStatement::text(int column) const
{
    // Without a QByteArray of raw data, which allocates its header: a list reads 20,000 texts.
    const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    // The text is fetched before its length, so the length is that of the UTF-8 form. A NULL
    // column gives an empty view.
    return { utf8, std::size_t(sqlite3_column_bytes(m_statement, column)) };
}

void SqliteStatement::finish()
{
    m_rowPending = false;
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

void SqliteStatement::bind(int index, const QVariant &value)
{
    // A null QString binds NULL, as QtSql binds it.
    int result = SQLITE_OK;
    if (value.isNull()) {
        result = sqlite3_bind_null(m_statement, index);
    } else {
        switch (value.userType()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            result = sqlite3_bind_int64(m_statement, index, value.toLongLong());
            break;
        case QMetaType::Double:
            result = sqlite3_bind_double(m_statement, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // TRANSIENT makes SQLite take its own copy: `bytes` is gone before the statement runs.
            result = sqlite3_bind_blob64(m_statement, index, bytes.constData(),
                sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            result = sqlite3_bind_text64(m_statement, index, text.constData(),
                sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (result != SQLITE_OK)
        fail("bind");
}

void SqliteStatement::fail(const char *what) const
{
    // One arg() call fills all three places, so a "%2" within the SQL is not taken for a
    // placeholder.
    throw Failure(
        QStringLiteral("%1 (%2): %3")
            .arg(m_sql, QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(m_connection)))
            .toStdString());
}
