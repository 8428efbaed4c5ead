#ifndef VESKAR_SESSIONCHECK_H
#define VESKAR_SESSIONCHECK_H

#include "simulators/service/DevDatabase.h"

#include <optional>

class FormFields;
class HttpExchange;

// The gate of every endpoint outside the login: an active token, used from the machine it was
// activated for. A refused request has been answered when this returns nothing.
class SessionCheck
{
public:
    // `customerWaiting`, when given, tells whether a customer of the account waits.
    static std::optional<DevDatabase::Account> account(DevDatabase &database,
        HttpExchange &exchange, const FormFields &fields, bool *customerWaiting = nullptr);
    static bool isMachineCode(const QString &text);
};

#endif // VESKAR_SESSIONCHECK_H
