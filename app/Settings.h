#ifndef VESKAR_SETTINGS_H
#define VESKAR_SETTINGS_H

// Reads user.ini (token, title, app link) and conf.ini (the three switches) from the working
// directory into the process values. Returns -1 when no usable token is stored, else 1.
int loadSettings();

// Reads conf.ini groups [service] into serverBaseUrl, appDownloadHost and paymentPageUrl.
// Separate from loadSettings, which stops early when no token is stored, yet the login needs
// the service address.
void loadServiceSettings();

#endif // VESKAR_SETTINGS_H
