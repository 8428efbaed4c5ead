#ifndef VESKAR_TOKENKEYCHECK_H
#define VESKAR_TOKENKEYCHECK_H

// Run before the login dialog: makes sure the login will be able to store its token, so the
// operator does not spend an SMS code for nothing. A damaged key is moved aside and replaced (a
// line on standard output names where it went). A key that cannot be read or made is reported
// in the operator's information box naming the file, and the answer is false.
bool tokenKeyReady();

#endif // VESKAR_TOKENKEYCHECK_H
