#ifndef VESKAR_ADMINPAGE_H
#define VESKAR_ADMINPAGE_H

#include "simulators/service/DevDatabase.h"

#include <QList>
#include <QString>

// The HTML of /dev/: accounts, the latest records and QR customers, and the form with which a
// customer opens an account as the phone would after scanning the café's QR code.
class AdminPage
{
public:
    static const int rows = 50;

    static QString state(const QList<DevDatabase::Account> &accounts,
        const QList<DevDatabase::Record> &records, const QList<DevDatabase::Customer> &customers);
    static QString message(const QString &title, const QString &text);

private:
    static QString document(const QString &title, const QString &body);
    static QString table(const QStringList &headings, const QList<QStringList> &rows);
};

#endif // VESKAR_ADMINPAGE_H
