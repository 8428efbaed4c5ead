#ifndef VESKAR_SQLITESTATEMENT_H
#define VESKAR_SQLITESTATEMENT_H

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <stdexcept>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// One statement of a SQLite connection, prepared once and run again with new values, straight
// through SQLite's own interface: QSqlQuery costs as much again as SQLite itself on the short
// statements of every request (bound values by name, a record of fields per row, texts through
// UTF-16). Values are bound and read as QtSql would: QString as text, QByteArray as a blob,
// integers and bools as integers.
class SqliteStatement
{
public:
    class Failure : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    // Throws Failure when SQLite does not take `sql`.
    SqliteStatement(sqlite3 *connection, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Binds `values` in order and runs the statement up to its first row (or to its end).
    void exec(const QVariantList &values);
    // The next row, the first one after exec(); false past the last.
    bool next();
    QVariant value(int column) const;
    bool isNull(int column) const;
    qint64 integer(int column) const;
    // The text of a column as SQLite keeps it, UTF-8, valid until the next step.
    std::string_view text(int column) const;
    int numRowsAffected() const { return m_changes; }
    // Ends the run: no finished read keeps a snapshot of the write-ahead log open.
    void finish();

private:
    void bind(int index, const QVariant &value);
    [[noreturn]] void fail(const char *what) const;

    sqlite3 *m_connection;
    sqlite3_stmt *m_statement = nullptr;
    QString m_sql;
    bool m_rowPending = false;
    int m_changes = 0;
};

#endif // VESKAR_SQLITESTATEMENT_H
