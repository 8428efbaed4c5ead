#ifndef VESKAR_OPERATORMESSAGE_H
#define VESKAR_OPERATORMESSAGE_H

#include <QString>

// What the operator must see: a modal information box with no parent, the title "提示" and a
// single OK button. Returns when the operator has dismissed it.
void showOperatorMessage(const QString &text);

#endif // VESKAR_OPERATORMESSAGE_H
