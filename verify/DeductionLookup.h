#ifndef VESKAR_DEDUCTIONLOOKUP_H
#define VESKAR_DEDUCTIONLOOKUP_H

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

class QNetworkAccessManager;
class QNetworkReply;

// After a verification whose answer never arrived: asks the service's record list whether it
// deducted a point for that identity number since the request went out. A record list that
// cannot be had is asked again a few times, never for longer than the schedule's whole time;
// everything runs on the event loop, so the window stays usable.
class DeductionLookup : public QObject
{
    Q_OBJECT

public:
    enum class Finding {
        Deducted, // the service took the verification: `time` and `balance` name its record
        NoRecord, // the list came and holds no deduction for the person: nothing was charged
        Unavailable, // no usable list within the schedule: the result stays unknown
    };

    struct Result
    {
        Finding finding = Finding::Unavailable;
        QString time; // "yyyy-MM-dd hh:mm:ss" of the deduction
        int balance = 0; // points left after it

        // The box for the operator, naming the customer.
        QString operatorText(const QString &name, const QString &idNumber) const;
    };

    struct Schedule
    {
        QVector<int> retryDelaysMs; // pause before each further try
        int tryTimeoutMs; // one try that has no answer by then is given up
        int wholeMs; // nothing is asked after this
    };
    static Schedule defaultSchedule();
    // Tests shorten it; applies to lookups started afterwards.
    static void setSchedule(const Schedule &schedule);

    DeductionLookup(const char *machineCode, QObject *parent);
    ~DeductionLookup() override;

    // Looks for a deduction for `personId` from `since` (to the second) until now.
    void start(const QString &personId, const QDateTime &since);
    // Ends a running lookup at once as Unavailable.
    void stop();
    bool isRunning() const { return running; }

signals:
    void finished(const DeductionLookup::Result &result);

private:
    void ask();
    void take(QNetworkReply *reply);
    void askAgainOrGiveUp();
    void finish(const Result &result);

    QNetworkAccessManager *networkManager;
    char machineCode[260] = {};
    Schedule schedule;
    QString personId;
    QDateTime since;
    QNetworkReply *pending = nullptr;
    int tries = 0;
    bool running = false;
    QTimer tryTimer; // the bound of the try in flight, then the pause before the next
    QTimer wholeTimer;
};

#endif // VESKAR_DEDUCTIONLOOKUP_H
