#ifndef VESKAR_PLAINFLOOR_H
#define VESKAR_PLAINFLOOR_H

#include <string>

// The GUI-thread work of one card verification in plain C++ with libjpeg-turbo and nothing
// else: read photo.bmp, fit it to the panel label and write zp1.jpg, encode the card photo as
// JPEG base64, decode the live photo's base64 JPEG, fit it and write zp2.jpg, and build the
// percent-encoded body. What a program that knows only this one job would spend.
struct PlainVerification
{
    std::string name; // UTF-8
    std::string idNumber;
    std::string liveBase64; // JPEG, base64 without line breaks
    std::string token;
    std::string machine;
    int labelWidth = 0;
    int labelHeight = 0;
};

// The body; empty when photo.bmp or the live photo cannot be read.
std::string plainVerificationSteps(const PlainVerification &input);

#endif // VESKAR_PLAINFLOOR_H
