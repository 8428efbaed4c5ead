#ifndef VESKAR_SETTINGS_H
#define VESKAR_SETTINGS_H

// Reads user.ini (token, title, app link) and conf.ini (the three switches) from the working
// directory into the process values. Returns -1 when no usable token is stored, else 1.
int loadSettings();

// Removes the stored operator token from user.ini and from netbarToken, so the next start of
// the login runs as at a first start. False when user.ini could not be written.
bool forgetToken();

// Reads conf.ini groups [service] into serverBaseUrl, appDownloadHost and paymentPageUrl.
// Separate from loadSettings, which stops early when no token is stored, yet the login needs
// the service address.
void loadServiceSettings();

#endif // VESKAR_SETTINGS_H
