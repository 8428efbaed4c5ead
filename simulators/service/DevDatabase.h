#ifndef VESKAR_DEVDATABASE_H
#define VESKAR_DEVDATABASE_H

#include "simulators/service/GroupCommit.h"
#include "simulators/service/LocalTimeText.h"
#include "simulators/service/SqliteStatement.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class SqliteStatement;

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <vector>

class SessionCache;
class WalCheckpointer;

// The service's state in one SQLite file. Requests arrive on a pool of threads and a QtSql
// connection may only be used by the thread that opened it, so every thread gets its own
// connection, on which each statement is prepared once and then run with bound values. Reads
// run side by side (write-ahead log); one mutex keeps writes in order, each write one
// transaction, except charges: those that come together share one (GroupCommit), written on a
// SQLite connection of their own by one thread at a time. Times are kept as local-time text,
// compared and shown as they are: converting them costs a look at the system's time zone each. A
// statement that fails (another process holding the write lock past the wait, a full disk) throws
// Failure: the write it belonged to is rolled back whole.
class DevDatabase
{
public:
    using Failure = SqliteStatement::Failure;
    // How long a write waits for the file's write lock while another process holds it.
    static constexpr int lockWaitMs = 2000;
    // How long a write waits behind this service's other writers: each takes milliseconds,
    // but a commit may end in a checkpoint that waits for a busy disk.
    static constexpr int queueWaitMs = 10000;

    struct Account
    {
        int id = 0;
        QString name;
        QString placeName;
        int points = 0;
        int curVersion = 0;
    };
    struct Session
    {
        int accountId = 0;
        QString machine;
        bool active = false;
        std::optional<Account> account; // none when the account is gone
        bool customerWaiting = false; // a customer of the account waits for delivery
    };
    enum class Activation { Activated, UnknownToken, WrongCode, TooManyWrongCodes, Expired };
    // Wrong SMS codes a pending token survives; the last of them removes it.
    static const int maxWrongCodes = 3;
    struct Customer
    {
        QString accountName;
        QString name;
        QString idNumber;
        QByteArray photo;
        QString checksum;
        QString queued; // "yyyy-MM-dd hh:mm:ss", local time
        bool delivered = false;
        bool used = false;
    };
    struct Record
    {
        QString accountName;
        QString created; // "yyyy-MM-dd hh:mm:ss", local time
        QString personId;
        int actualCost = 0;
        int balance = 0;
        QString path;
        bool passed = false;
    };
    struct Charge
    {
        enum Result { Charged, NoPoints, UnknownChecksum } result = NoPoints;
        int balance = 0;
        QString personId;
    };
    struct NewAccount
    {
        QString name;
        QByteArray passwordDigest; // the uppercase MD5 hex the client sends
        QString placeName;
        int points = 0;
        int curVersion = 0;
    };

    DevDatabase();
    ~DevDatabase();
    DevDatabase(const DevDatabase &) = delete;
    DevDatabase &operator=(const DevDatabase &) = delete;

    // Opens (creating when needed) the file and adds `seed` when the database has no account.
    bool open(const QString &path, const NewAccount &seed, QString *error);

    std::optional<Account> account(const QString &name);
    std::optional<Account> account(int id);
    QList<Account> accounts();
    std::optional<Account> checkPassword(const QString &name, const QByteArray &passwordDigest);
    bool setPoints(const QString &name, int points);

    // Adds a captcha, dropping `oldId` (may be empty or unknown) and captchas that lapsed.
    void replaceCaptcha(const QString &oldId, const QString &id, const QString &answer);
    // The answer of a captcha not yet checked, which is then used up.
    std::optional<QString> takeCaptchaAnswer(const QString &id);
    std::optional<QString> captchaAnswer(const QString &id);
    struct Captcha
    {
        QString id;
        QString answer;
    };
    // The captcha issued last and not yet checked.
    std::optional<Captcha> latestCaptcha();

    // Tokens and SMS codes are kept only as digests. A pending token ends with its code's
    // validity or its maxWrongCodes-th wrong code.
    void addPendingSession(const QByteArray &tokenDigest, int accountId,
        const QByteArray &codeDigest, const QDateTime &expires);
    Activation activateSession(
        const QByteArray &tokenDigest, const QByteArray &codeDigest, const QString &machine);
    void addActiveSession(const QByteArray &tokenDigest, int accountId, const QString &machine);
    // The session and its account, read together (or a copy of a recent read, SessionCache).
    std::optional<Session> session(const QByteArray &tokenDigest);

    QString qrText(int accountId);
    void setQrText(int accountId, const QString &text);

    void queueCustomer(int accountId, const Customer &customer);
    // The oldest customer not yet delivered, marked delivered. A write: worth it only where
    // the session says a customer waits.
    std::optional<Customer> takeCustomer(int accountId);
    QList<Customer> latestCustomers(int limit);
    // A delivered customer whose checksum was not yet used for a verification.
    std::optional<Customer> deliveredCustomer(int accountId, const QString &checksum);

    // Deducts one point and writes the record, for `personId` or, when `checksum` is given, for
    // the delivered customer who carries it (whose checksum is then used up). Charges that come
    // together are committed together (GroupCommit): each still returns only once its own is.
    Charge charge(int accountId, const QString &personId, const QString &checksum,
        const QString &path, bool passed);
    // A record as the client's list shows it; the texts are UTF-8, valid during the visit only.
    struct ListedRecord
    {
        qint64 actualCost = 0;
        qint64 balance = 0;
        std::string_view created; // "yyyy-MM-dd hh:mm:ss", local time
        std::string_view personId;
    };
    // The account's records between two times, both inclusive, as "yyyy-MM-dd hh:mm:ss",
    // oldest first.
    void forEachRecord(int accountId, const QString &from, const QString &to,
        const std::function<void(const ListedRecord &)> &visit);
    QList<Record> latestRecords(int limit);

private:
    struct Connection;
    class Statement;
    class WriteTransaction;

    // This thread's connection, opened on first use.
    Connection &connection();
    Connection &openConnection();
    // Runs `sql` (prepared on this thread's first use of it) with `values` bound in order.
    Statement run(const QString &sql, const QVariantList &values = {});
    // The first row of `sql` as `read` takes it from the query, or none when there is no row.
    template <typename Read>
    auto firstRow(const QString &sql, const QVariantList &values, Read read)
        -> std::optional<std::invoke_result_t<Read, const SqliteStatement &>>;
    // Every row of `sql`, in order, as `read` takes each from the query.
    template <typename Read>
    auto rows(const QString &sql, const QVariantList &values, Read read)
        -> QList<std::invoke_result_t<Read, const SqliteStatement &>>;
    void createSchema();
    void addColumnIfMissing(const QString &table, const QString &definition);
    void insertAccount(const NewAccount &account);
    Activation countWrongCode(const QByteArray &tokenDigest, int wrongCodes);
    std::optional<Session> readSession(const QByteArray &tokenDigest);
    static int walCommitted(void *database, sqlite3 *connection, const char *name, int frames);
    void checkpoint();
    Charge applyCharge(int accountId, const QString &personId, const QString &checksum,
        const QString &path, bool passed, const QString &created);
    void writeTogether(const std::vector<GroupCommit::Write *> &writes);

    const quint64 m_instance;
    const QString m_connectionPrefix;
    QString m_path;
    std::timed_mutex m_writeMutex;
    std::mutex m_connectionsMutex;
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::unique_ptr<SessionCache> m_sessions;
    std::unique_ptr<GroupCommit> m_charges;
    Connection *m_chargeConnection = nullptr; // used by the thread that writes charges
    QHash<int, int> m_chargedPoints; // by the charges of the transaction being written
    LocalTimeText m_localTime; // of new records and queued customers
    std::unique_ptr<WalCheckpointer> m_checkpointer;
};

#endif // VESKAR_DEVDATABASE_H
