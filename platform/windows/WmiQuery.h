#ifndef VESKAR_WMIQUERY_H
#define VESKAR_WMIQUERY_H

#include <QStringList>

// Reads one property of every instance of a class in WMI's ROOT\CIMV2 namespace through its
// COM interface, as `wmic <alias> get <property>` shows them, in the order WMI gives them.
// False when WMI cannot be reached or the query fails; instances without the value are left out.
bool queryWmiProperty(const wchar_t *className, const wchar_t *property, QStringList *values);

#endif // VESKAR_WMIQUERY_H
